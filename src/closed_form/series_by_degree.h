// The coefficients t^0..t^order of x1, exactly, solved degree by degree.
//
// When every exponent of A(t) is at least 1, the coefficient x_n of t^n in
// x = e + A(t)·x is [n = 0]·e + sum over the terms c·t^k of A(t) of c·x_(n-k): only
// lower degrees take part. That is (order + 1)·(terms of A) big-integer multiply-adds
// in all, where the iteration truncated at t^order needs about (order + 1)²/2·(terms
// of A) multiply-adds for each of its primes; both give the same coefficients, the
// ones that are final after floor(order / m) iterations.
#pragma once

#include <cstdint>

// Sets exactSeries for the system in the run state, on the given number of threads
// (the result does not depend on it). Every exponent must be at least 1. Holds
// (largest exponent + 1) layers of one big integer per unknown.
void computeSeriesByDegree(std::int64_t order, std::int32_t threads);

// Seconds that computeSeriesByDegree is estimated to take, with the estimated bits
// of the largest coefficient.
double seriesByDegreeSeconds(std::int64_t order, double coefficientBits, std::int32_t threads);
