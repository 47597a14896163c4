// The one-line diagnostics that the platform files write to standard error:
// when the run-time library terminates the program, and when standard output
// could not take the report.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <initializer_list>
#include <span>
#include <string_view>

namespace platform {

// What std::terminate was called for, as far as it can be told.
inline const char* termination_reason() noexcept
{
    const std::exception_ptr pending = std::current_exception();
    if (!pending) {
        return "terminate called without an active exception";
    }
    try {
        std::rethrow_exception(pending);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// "triangle_report: <subject>: <reason>\n" in `buffer` (which must not be
// empty), cut short before the line feed if it would not fit.
inline std::string_view diagnostic_line(std::span<char> buffer, std::string_view subject,
                                        std::string_view reason) noexcept
{
    const std::size_t room = buffer.size() - 1;
    std::size_t size = 0;
    for (const std::string_view part :
         {std::string_view("triangle_report: "), subject, std::string_view(": "), reason}) {
        const std::size_t length = std::min(part.size(), room - size);
        std::copy_n(part.data(), length, buffer.data() + size);
        size += length;
    }
    buffer[size++] = '\n';
    return {buffer.data(), size};
}

// The diagnostic for std::terminate.
inline std::string_view fatal_diagnostic(std::span<char> buffer) noexcept
{
    return diagnostic_line(buffer, "fatal error", termination_reason());
}

} // namespace platform
