// Prints, for the pairs (1, 2) to (4, 5), the sides of a triangle and its
// area computed twice by Heron's formula, side by side.
#include "platform/print.h"
#include "triangle_report/triangle.h"

#include <tuple>

int main()
{
    for (side_length i = 1; i <= 4; ++i) {
        const auto [a, b, c] = стороны(i, i + 1);
        platform::print("a == %d b == %d c == %d\n", a, b, c);
        const double вариант1 = Герон(a, b, c);
        const double вариант2 = std::apply(Герон, стороны(i, i + 1));
        platform::print("В1 == %10f == В2 == %10f\n", вариант1, вариант2);
    }
}
