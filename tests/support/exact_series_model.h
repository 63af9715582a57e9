// A slow exact model of the iteration for the closed form's tests: dense GMP
// vectors, the matrix read from rowList, nothing shared with the program's exact mode.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <vector>

#include "exact/exact_run.h"

namespace model {

// x1 after the iterations of x <- e + A(t)·x over the integers, every product cut
// above t^order; coefficients 0..order. Exponents of A(t) must not be negative.
std::vector<mpz_class> exactIteration(std::int64_t iterations, std::int64_t order);

// The exact series (ascending, no zero coefficient) of the dense coefficients.
ExactSeries sparseExactSeries(const std::vector<mpz_class>& coefficients);

// The first count coefficients of P/Q as a power series (Q(0) = 1).
std::vector<mpz_class> expandFraction(const std::vector<mpz_class>& numerator,
                                      const std::vector<mpz_class>& denominator, std::size_t count);

}  // namespace model
