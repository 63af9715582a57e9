// The exponents of A(t) as a whole: what the truncation by degree and the automatic
// iteration count need to know about the system before the computation.
#pragma once

#include <cstdint>

#include "system/system_value.h"

// Over every Term of the matrix, zero coefficients included (a stored term takes
// part in the arithmetic like any other).
struct ExponentRange {
    bool anyTerm = false;           // false: A(t) is zero, the fields below are 0
    std::int32_t smallest = 0;      // the smallest exponent of any Term
    std::int64_t smallestLine = 0;  // the ".gf" line of a record holding it
    std::int32_t largest = 0;       // the largest exponent of any Term
};

// Scans the system's matrix.
ExponentRange matrixExponentRange(const SystemView& system);
