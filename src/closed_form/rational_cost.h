// The estimate, made before the run starts, of what the closed form will cost: the
// plan of the exact run of the first 2D+1 coefficients (its walk through the
// iterations for the bound on the coefficients), the run itself (every word prime
// solved degree by degree, as every kept term is final), the rebuilding of the
// coefficients and the search for P/Q.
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
    double planSeconds = 0.0;
    double runSeconds = 0.0;
    double combineSeconds = 0.0;
    double searchSeconds = 0.0;
    double seconds = 0.0;  // on the run's threads, the sum of the four
};

// Rates of this machine (AMD EPYC, 15 cores), measured on end-to-end runs of the
// domino strips (bench/HISTORY.md); each is the slowest seen, so that the estimate
// errs on the long side.
struct MachineRates {
    // Modular multiply-adds a second of one thread of the run degree by degree, with
    // every thread busy.
    double degreeMultiplyAdds = 2.0e8;
    // Terms of A(t) a second for each iteration of the plan's walk (the bound on the
    // coefficients, four radii at once, on one thread).
    double planTermIterations = 2.5e8;
    // Limb products a second and thread of the Chinese remainder theorem, which costs
    // about primes² of them for each coefficient.
    double combineLimbProducts = 6.0e8;
};
inline constexpr MachineRates machineRates{};

// Bits of the exact mode's word primes, for the estimate of their number.
inline constexpr double exactPrimeBits = 62.0;

// Work whose estimate exceeds this is refused.
inline constexpr double practicalSeconds = 3600.0;

// The estimate for the system, whose bounds are given, run on the given threads.
RationalCost estimateRationalCost(const SystemView& system, const SystemBounds& bounds,
                                  std::int64_t iterations, std::int32_t threads);

// "about 1.4e+08 multiply-adds for each of about 581 primes: an estimated 35 seconds
// on 15 threads"
std::string costText(const RationalCost& cost, std::int32_t threads);
