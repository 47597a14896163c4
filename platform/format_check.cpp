// Format texts that must not compile: each case is built on its own by the
// test, which expects the compiler to name the failed check.
#include "platform/format.h"

#include <array>
#include <cstdint>

void attempt()
{
    std::array<char, platform::line_capacity> line;
    const std::int32_t side = 3;
    const double area = 6.0;
#if CASE == 0 // the control: a text that matches
    platform::format_to(line, "a == %d, %10f\n", side, area);
#elif CASE == 1 // a double for "%d"
    platform::format_to(line, "a == %d\n", area);
#elif CASE == 2 // an integer for "%f"
    platform::format_to(line, "%10f\n", side);
#elif CASE == 3 // more arguments than directives
    platform::format_to(line, "a == %d\n", side, side);
#elif CASE == 4 // fewer arguments than directives
    platform::format_to(line, "a == %d b == %d\n", side);
#elif CASE == 5 // a directive the formatter does not know
    platform::format_to(line, "%s\n", side);
#elif CASE == 6 // a zero-fill flag it would silently drop
    platform::format_to(line, "%05d\n", side);
#elif CASE == 7 // a lone percent sign at the end
    platform::format_to(line, "%d %", side);
#elif CASE == 8 // a float is not a double
    platform::format_to(line, "%10f\n", 6.0f);
#elif CASE == 9 // a line that could outgrow the buffer
    platform::format_to(line, "%900d%900d\n", side, side);
#endif
}
