// The number formats of the report.
#pragma once

#include <cstdint>
#include <string>

// A coefficient as "%e" with a three-digit exponent: 1.000000e+000, -5.000000e-001.
// Infinities are written inf and -inf, NaN nan.
std::string formatCoefficient(double coefficient);

// The computation time as "%4.3f": 0.250, 12.500.
std::string formatSeconds(double seconds);

// The exponent of w for the Term t^n: (factor * n) / 4, the product taken in 32-bit
// signed arithmetic (wrapping around), the quotient truncated toward zero.
std::int32_t wExponent(std::int32_t factor, std::int32_t n);
