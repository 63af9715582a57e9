// The estimate, made before the run starts, of what the closed form will cost: the
// exact run of the first 2D+1 coefficients (every word prime is one iteration of the
// system, modular, truncated at t^2D) and the search for P/Q.
#pragma once

#include <cstdint>
#include <string>

#include "closed_form/system_bounds.h"

struct RationalCost {
    std::int64_t coefficients = 0;  // 2D + 1
    std::int64_t iterations = 0;
    double coefficientBits = 0.0;  // of the largest |coefficient|, estimated
    double primes = 0.0;           // word primes of the exact run, estimated
    double multiplyAddsPerPrime = 0.0;
    double seconds = 0.0;  // on the run's threads
};

// Modular multiply-adds per second and thread of the exact run on this machine: the
// double iteration makes about 6.2e8 term products per second on one core, and the
// exact mode is held to at most 1.5 times its cost per prime.
inline constexpr double exactMultiplyAddsPerSecond = 4.0e8;

// Bits of the exact mode's word primes, for the estimate of their number.
inline constexpr double exactPrimeBits = 62.0;

// Work whose estimate exceeds this is refused.
inline constexpr double practicalSeconds = 3600.0;

RationalCost estimateRationalCost(const SystemBounds& bounds, std::int64_t iterations,
                                  std::int32_t threads);

// "about 1.2e+10 multiply-adds for each of about 140 primes: an estimated 5 minutes
// on 15 threads"
std::string costText(const RationalCost& cost, std::int32_t threads);
