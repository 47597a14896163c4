#include "triangle_report/triangle.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>

namespace {

constexpr side_length int_max = std::numeric_limits<side_length>::max();
constexpr side_length int_min = std::numeric_limits<side_length>::min();

struct side_case {
    side_length first;
    side_length second;
    side_triple expected;
};

TEST(SideRule, GivesTheDocumentedTriples)
{
    const side_case cases[] = {
        // The four pairs of the report.
        {1, 2, {3, 4, 5}},
        {2, 3, {5, 9, 11}},
        {3, 4, {7, 16, 19}},
        {4, 5, {9, 25, 29}},
        // The larger argument becomes m whichever comes first.
        {3, 2, {5, 9, 11}},
        {-1, -2, {-3, 1, -1}},
        {-2, -1, {-3, 1, -1}},
        // Equal arguments give a = 0.
        {3, 3, {0, 9, 12}},
        {0, 0, {0, 0, 0}},
        {-5, -5, {0, 25, 20}},
        // The comparison is signed: m = 2, n = -3.
        {2, -3, {-5, 4, 1}},
        {-3, 2, {-5, 4, 1}},
        // Squares that wrap modulo 2^32, reported as nothing.
        {65536, 1, {-1, 0, 1}},
        {46341, 0, {-2147479015, -2147479015, -2147479015}},
        {int_max, int_max, {0, 1, int_min}},
        {int_min, int_min, {0, 0, int_min}},
        {int_max, int_min, {1, 1, int_min + 1}},
        {int_min, int_max, {1, 1, int_min + 1}},
        {int_max, 0, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.first << ", " << c.second << ")");
        EXPECT_EQ(стороны(c.first, c.second), c.expected);
    }
}

TEST(SideRule, ConsecutivePairsFollowTheClosedForm)
{
    // For (k, k + 1): a = 2k + 1, b = (k + 1)^2, c = k^2 + 3k + 1, and the
    // sides form a triangle with a + b exceeding c by k + 1.
    for (side_length k = 0; k <= 30000; ++k) {
        const auto [a, b, c] = стороны(k, k + 1);
        ASSERT_EQ(a, 2 * k + 1) << k;
        ASSERT_EQ(b, (k + 1) * (k + 1)) << k;
        ASSERT_EQ(c, k * k + 3 * k + 1) << k;
        ASSERT_EQ(a + b - c, k + 1) << k;
    }
}

std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

struct area_case {
    side_triple sides;
    double expected;
};

TEST(Heron, GivesTheCorrectlyRoundedAreaBitForBit)
{
    const area_case cases[] = {
        // The four triangles of the report.
        {{3, 4, 5}, 6.0},
        {{5, 9, 11}, 22.18529918662356},
        {{7, 16, 19}, 54.22176684690383},
        {{9, 25, 29}, 107.31816015940639},
        // Areas that 80-bit x87 arithmetic rounds differently: the first
        // two in the square root alone, the others in the products, the
        // first of them for the side rule's pair (314, 315).
        {{41, 51, 51}, 957.3192714554533},
        {{56, 76, 83}, 2067.02707710857},
        {{629, 99225, 99539}, 27082371.137971696},
        {{785336, 258499, 853976}, 100859236782.90683},
        {{384144594, 467384019, 405755297}, 7.432610141147872e+16},
        // A degenerate triangle and no triangle at all give positive zero.
        {{1, 1, 2}, 0.0},
        {{0, 0, 0}, 0.0},
        // +0 * -1 is -0, and the square root keeps the sign.
        {{1, -1, 0}, -0.0},
        // No 32-bit sum wraps: the sides become doubles first.
        {{int_max, int_max, int_max}, 1.996918621258039e+18},
        {{int_min, int_min, int_min}, 1.9969186231178143e+18},
        // Large enough for the products to round: only the grouping
        // p * (p - a), then * (p - b), then * (p - c) gives these bits;
        // multiplying the two pairs first differs in the last decimal.
        {{199482, 117832, 205447}, 11397562486.78986},
        {{168822, 260306, 339877}, 21438838409.5133},
        {{226991, 101775, 254283}, 11530125704.602247},
        {{251679, 134730, 314710}, 16376954824.640179},
    };
    for (const auto& c : cases) {
        const auto [a, b, cc] = c.sides;
        SCOPED_TRACE(testing::Message() << "(" << a << ", " << b << ", " << cc << ")");
        const double area = Герон(a, b, cc);
        EXPECT_EQ(bits(area), bits(c.expected)) << area << " != " << c.expected;
    }
}

TEST(Heron, ReturnsNaNWhenTheSidesBreakTheTriangleInequality)
{
    const side_triple cases[] = {{1, 1, 3}, {1, 2, 10}, {5, -1, 2}, {int_max, 0, 0}};
    for (const auto& [a, b, c] : cases) {
        EXPECT_TRUE(std::isnan(Герон(a, b, c))) << a << ", " << b << ", " << c;
    }
}

TEST(Heron, SameTripleSameBits)
{
    // The report prints both areas of a pass side by side; they must agree.
    for (side_length i = 1; i <= 4; ++i) {
        const auto [a, b, c] = стороны(i, i + 1);
        EXPECT_EQ(bits(Герон(a, b, c)), bits(std::apply(Герон, стороны(i, i + 1))));
    }
}

} // namespace
