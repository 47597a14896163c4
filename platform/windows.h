// The parts of the Windows start-up and console output that depend on no
// handle, kept apart so that the tests can check them.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <span>

namespace platform::windows {

// Whether a console control event ends the run: Ctrl+C and Ctrl+Break do;
// closing the console, logging off and shutting down go on to the default
// handler.
bool ends_run(DWORD control_event) noexcept;

// `utf8` converted to UTF-16 in `out`, as the number of code units, or
// nothing if it is not valid UTF-8 or does not fit.
std::optional<std::size_t> to_utf16(std::span<const char> utf8, std::span<wchar_t> out) noexcept;

} // namespace platform::windows
