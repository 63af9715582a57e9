// Sum and product of polynomials. Both leave their arguments untouched and return a
// new list that shares no Term with them and belongs to the caller; every Term of the
// result is counted in usedMemory.
#pragma once

#include <limits>

#include "poly/product_accumulator.h"
#include "poly/term.h"

// The degree limit of the arithmetic when no limit is set: every term is kept.
inline constexpr std::int64_t noDegreeLimit = std::numeric_limits<std::int64_t>::max();

// first + second: a merge of the two lists in which exponents present on both sides
// are added as first + second, and no zero (or NaN) coefficient is kept. The list is
// the one that inserting the merge's terms in merge order with insertTerm would
// build, in time linear in the lengths of the arguments. Terms of exponent above
// maxDegree are left out.
Polynomial addPolynomials(Polynomial first, Polynomial second,
                          std::int64_t maxDegree = noDegreeLimit);

// first * second, the contributions taken with the terms of first in the outer loop
// and those of second in the inner loop. Contributions to one exponent are added in
// that order; a Term that cancels to zero is removed from the result, yet stays
// counted in usedMemory, as does each Term created again after a removal. The result
// has distinct exponents. Exponent sums wrap around as 32-bit signed integers.
// Contributions whose exact exponent sum lies above maxDegree are never formed: they
// create no Term and are not counted.
Polynomial multiplyPolynomials(Polynomial first, Polynomial second,
                               std::int64_t maxDegree = noDegreeLimit);

// The exponent sum of the product, wrapping around like 32-bit signed arithmetic.
inline std::int32_t wrappedExponentSum(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
