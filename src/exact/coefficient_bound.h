// A proven bound on the coefficients of x1, from which the number of primes follows.
#pragma once

#include <cstdint>

struct ExactPlanData;

// A number of bits b such that every coefficient c of x1 after the plan's iterations
// has |c| < 2^b, for every truncation order. The rows of each iteration are shared out
// over the threads; every row's sum is formed in the same order whatever the number
// of threads, so the bound is too. The plan's stop request ends the
// iterations early, and the bound returned then means nothing.
std::int64_t coefficientBoundBits(const ExactPlanData& data, std::int32_t threads = 1);
