// What the closed form needs to know of the system x = e + A(t)·x before it starts:
// the degree bound, the smallest exponent, and bounds on the sizes of the numbers.
#pragma once

#include <cstdint>
#include <string>

#include "system/system_value.h"

struct SystemBounds {
    bool hasTerms = false;
    std::int32_t smallestExponent = 0;  // m, over every term of A(t); valid with hasTerms
    std::string smallestExponentPlace;  // "row R, column C (line L)" of the first term with m
    std::int64_t degreeBound = 0;       // D: over the rows, the sum of the largest exponents
    std::int64_t recordCount = 0;
    std::int64_t termCount = 0;
    std::int64_t largestExponent = 0;
    // log2 of an upper bound on every coefficient of every divisor of det(I - A(t))
    // with constant term 1, by Mignotte: D + sum over rows of log2(1 + |row|), where
    // |row| adds the absolute values of every coefficient in the row.
    double denominatorBits = 0.0;
};

// Scans the system's matrix. Terms with a zero coefficient count like any other.
SystemBounds scanSystemBounds(const SystemView& system);

// An upper estimate of the bits of the largest |coefficient| of t^0..t^order in x1
// after the given number of iterations (without the sign bit): for a radius r,
// |c_n|·r^n <= sum over k of (|A|(r)^k e)_1, bounded with a Perron vector of |A|(r)
// found by a few power steps, and the best of a range of radii.
double coefficientBitsEstimate(const SystemView& system, std::int64_t order,
                               std::int64_t iterations);
