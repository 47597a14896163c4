// printf-style output: each call formats one whole line in memory and hands
// it to standard output in a single write.
#pragma once

#include "platform/format.h"
#include "platform/output.h"

#include <array>
#include <type_traits>

namespace platform {

template <typename... Args>
write_result print(format_string<std::type_identity_t<Args>...> text, Args... args) noexcept
{
    std::array<char, line_capacity> line;
    const std::size_t size = format_to(line, text, args...);
    return write_stdout({line.data(), size});
}

} // namespace platform
