// The one thing each platform file provides to the formatter: writing a
// finished line to standard output.
#pragma once

#include <cstddef>
#include <span>

namespace platform {

struct write_result {
    std::size_t bytes = 0; // bytes of the line that reached standard output
    bool failed = false;   // the write failed or fell short
};

// Writes `line` to standard output in one call, without retrying. The
// platform remembers the first write that fails or falls short, and once
// main has returned it names that failure on standard error and ends the
// run with status 1.
write_result write_stdout(std::span<const char> line) noexcept;

} // namespace platform
