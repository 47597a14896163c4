#include "triangle_report/triangle.h"

#include <cmath>
#include <utility>

side_triple стороны(side_length first, side_length second) noexcept
{
    if (first < second) {
        std::swap(first, second);
    }
    // Unsigned arithmetic wraps by definition; converting back to the
    // signed type is modular since C++20, so no step is undefined.
    const auto m = static_cast<std::uint32_t>(first);
    const auto n = static_cast<std::uint32_t>(second);
    const std::uint32_t square = m * m;
    return {static_cast<side_length>(square - n * n), static_cast<side_length>(square),
            static_cast<side_length>(square + n)};
}

double Герон(side_length a, side_length b, side_length c) noexcept
{
    // Each side becomes a double before any sum, so nothing can wrap.
    const double da = a;
    const double db = b;
    const double dc = c;
    const double perimeter = (da + db) + dc;
    const double p = perimeter / 2.0;
    // The grouping is fixed: with large sides the products round, and a
    // different order would change the last digits.
    double radicand = p * (p - da);
    radicand *= p - db;
    radicand *= p - dc;
    return std::sqrt(radicand);
}
