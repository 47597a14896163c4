// The one-line diagnostic that both platforms write to standard error when
// the run-time library terminates the program.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <exception>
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

// "triangle_report: fatal error: <reason>\n", the reason cut short if the
// line would not fit in `buffer`.
inline std::string_view fatal_diagnostic(std::span<char> buffer) noexcept
{
    constexpr std::string_view prefix = "triangle_report: fatal error: ";
    const char* reason = termination_reason();
    const std::size_t room = buffer.size() - prefix.size() - 1;
    const std::size_t length = std::min(std::strlen(reason), room);
    std::memcpy(buffer.data(), prefix.data(), prefix.size());
    std::memcpy(buffer.data() + prefix.size(), reason, length);
    buffer[prefix.size() + length] = '\n';
    return {buffer.data(), prefix.size() + length + 1};
}

} // namespace platform
