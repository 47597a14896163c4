#include "platform/format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace {

// Formats through the same path as the program's output, into a string.
template <typename... Args>
std::string format(platform::format_string<std::type_identity_t<Args>...> text, Args... args)
{
    std::array<char, platform::line_capacity> line;
    const std::size_t size = platform::format_to(line, text, args...);
    return {line.data(), size};
}

constexpr double nan_with_sign(bool negative)
{
    const auto quiet = std::bit_cast<std::uint64_t>(std::numeric_limits<double>::quiet_NaN());
    return std::bit_cast<double>(negative ? quiet | (std::uint64_t{1} << 63)
                                          : quiet & ~(std::uint64_t{1} << 63));
}

struct fixed_case {
    double value;
    const char* expected;
};

TEST(FixedDirective, RoundsTheExactValueToSixDecimalsInATenCharacterField)
{
    const fixed_case cases[] = {
        // The report's four areas.
        {6.0, "  6.000000"},
        {22.18529918662356, " 22.185299"},
        {54.22176684690383, " 54.221767"},
        {107.31816015940639, "107.318160"},
        // Exact ties go to the even digit; anything above a tie goes up.
        {1.0 / 128, "  0.007812"},
        {3.0 / 128, "  0.023438"},
        {1001.0 / 128, "  7.820312"},
        {1.0000005, "  1.000001"},
        {0.0000015, "  0.000002"},
        // Just below a tie: the written 5e-07 and 999.9999995 are not
        // exact, and scaling by 10^6 in doubles would round them up.
        {0.0000005, "  0.000000"},
        {999.9999995, "999.999999"},
        // A carry that runs through every digit and widens the number.
        {999.9999996, "1000.000000"},
        {9.9999999, " 10.000000"},
        // Zeros keep their sign, as does a negative that rounds to zero.
        {0.0, "  0.000000"},
        {-0.0, " -0.000000"},
        {-1e-300, " -0.000000"},
        {std::numeric_limits<double>::denorm_min(), "  0.000000"},
        {-22.18529918662356, "-22.185299"},
        // A wider number is written in full, not cut to the field.
        {1.996918621258039e+18, "1996918621258039040.000000"},
        {-1234.5, "-1234.500000"},
        // NaN is written the same whatever its sign bit.
        {nan_with_sign(false), "       NaN"},
        {nan_with_sign(true), "       NaN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format("%10f", c.value), c.expected) << std::hexfloat << c.value;
    }
}

TEST(FixedDirective, WritesTheLargestDoubleInFull)
{
    const std::string largest = format("%10f", std::numeric_limits<double>::max());
    EXPECT_EQ(largest.size(), 309u + 7u);
    EXPECT_EQ(largest.substr(0, 17), "17976931348623157");
    EXPECT_EQ(largest.substr(309), ".000000");
    EXPECT_EQ(format("%10f", -std::numeric_limits<double>::max()), "-" + largest);
}

struct integer_case {
    std::int32_t value;
    const char* expected;
};

TEST(IntegerDirective, WritesDecimalWithASignOnlyWhenNegative)
{
    const integer_case cases[] = {
        {0, "0"},
        {3, "3"},
        {11, "11"},
        {-5, "-5"},
        {std::numeric_limits<std::int32_t>::max(), "2147483647"},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format("%d", c.value), c.expected);
    }
    EXPECT_EQ(format("[%4d]", 11), "[  11]");
    EXPECT_EQ(format("[%2d]", -123), "[-123]");
}

TEST(FormatText, CopiesEveryOtherByteUnchanged)
{
    EXPECT_EQ(format("a == %d b == %d c == %d\n", 5, 9, 11), "a == 5 b == 9 c == 11\n");
    const std::string area = format("В1 == %10f == В2 == %10f\n", 6.0, 6.0);
    // Each Ve is the two bytes D0 92; \x31 and \x32 are the digits 1 and 2.
    EXPECT_EQ(area, "\xD0\x92\x31 ==   6.000000 == \xD0\x92\x32 ==   6.000000\n");
    EXPECT_EQ(area.size(), 39u);
    EXPECT_EQ(format("no directive\r\n"), "no directive\r\n");
    EXPECT_EQ(format(""), "");
    EXPECT_EQ(format("%d%d", 1, 2), "12");
}

// Compares "%10f" and "%d" with the C library's printf over random values:
// any bit pattern of a finite double, ordinary magnitudes, and the exact
// ties n/128 with their neighbours, where naive rounding goes wrong.
TEST(FormatAgainstPrintf, AgreesOnAMillionRandomValues)
{
    const char* fixed_seed = std::getenv("TRIANGLE_FORMAT_SEED");
    const std::uint64_t seed =
        fixed_seed ? std::strtoull(fixed_seed, nullptr, 10) : std::random_device{}();
    SCOPED_TRACE(testing::Message() << "rerun with TRIANGLE_FORMAT_SEED=" << seed);
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> ordinary(-1e7, 1e7);
    std::uniform_int_distribution<std::int64_t> tie_numerator(-(std::int64_t{1} << 45),
                                                              std::int64_t{1} << 45);
    auto next_value = [&](int kind) {
        switch (kind) {
        case 0:
            for (;;) {
                const double any = std::bit_cast<double>(random());
                if (std::isfinite(any)) {
                    return any;
                }
            }
        case 1:
            return ordinary(random);
        default:
            const double tie = static_cast<double>(tie_numerator(random) | 1) / 128;
            const int neighbour = static_cast<int>(random() % 3);
            return neighbour == 0 ? tie
                                  : std::nextafter(tie, neighbour == 1 ? -INFINITY : INFINITY);
        }
    };

    std::array<char, 400> expected;
    int mismatches = 0;
    for (int n = 0; n < 1'000'000 && mismatches < 10; ++n) {
        const double value = next_value(n % 3);
        std::snprintf(expected.data(), expected.size(), "%10f", value);
        const std::string actual = format("%10f", value);
        if (actual != expected.data()) {
            ADD_FAILURE() << std::hexfloat << value << ": " << actual << " != " << expected.data();
            ++mismatches;
        }
        const auto integer = static_cast<std::int32_t>(random());
        std::snprintf(expected.data(), expected.size(), "%d", integer);
        if (format("%d", integer) != expected.data()) {
            ADD_FAILURE() << integer << ": " << format("%d", integer);
            ++mismatches;
        }
    }
}

} // namespace
