// Slow, independent models for the exact mode: the iteration on GMP term lists, and
// the domino-tiling counts by a broken-profile count over the cells of a column.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <map>
#include <vector>

#include "support/reference_model.h"

namespace model {

using ExactPolynomial = std::map<std::int64_t, mpz_class>;  // exponent -> nonzero coefficient

// x after the iterations of x <- e + A x from x = e, in exact arithmetic, dropping the
// terms of degree above order after every iteration when order >= 0. A system
// without rows has the one unknown x1 and no entries.
std::vector<ExactPolynomial> iterateExactly(const ModelSystem& system, std::int32_t iterations,
                                            std::int64_t order = -1);

// The largest |coefficient| in any component after any of the iterations when every
// coefficient of A is replaced by its absolute value: below 2^53, every product and
// sum of the double iteration is exact.
mpz_class largestAbsoluteValue(const ModelSystem& system, std::int32_t iterations);

// The numbers of domino tilings of the width x n rectangles, n = 0..length.
std::vector<mpz_class> dominoTilingCounts(int width, int length);

}  // namespace model
