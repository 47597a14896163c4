// The triangle report: the side rule that turns an integer pair into three
// side lengths, and Heron's formula for the area of those sides.
#pragma once

#include <array>
#include <cstdint>

// A side length is a signed 32-bit integer.
using side_length = std::int32_t;

// The three sides a, b, c in that order; usable both with structured
// bindings and with std::apply.
using side_triple = std::array<side_length, 3>;

// Orders the pair so that m >= n, then returns (m*m - n*n, m*m, m*m + n),
// every operation wrapping modulo 2^32.
side_triple стороны(side_length first, side_length second) noexcept;

// Heron's formula in a fixed order of double operations, so that the same
// triple gives the same bits on every platform; no input is rejected.
double Герон(side_length a, side_length b, side_length c) noexcept;
