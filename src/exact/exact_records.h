// The exact mode's records: what a run is asked for, its plan, the residues of one
// prime and the series they rebuild. The steps of src/exact and their callers use them.
#pragma once

#include <gmpxx.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// One term of an exact series.
struct ExactTerm {
    std::int64_t exponent;
    mpz_class coefficient;
};

// x1 as an exact run gives it: ascending exponents, no zero coefficient.
using ExactSeries = std::vector<ExactTerm>;

struct ExactPlanData;  // what the run needs beyond the primes, private to src/exact

// Everything of an exact run that does not depend on the prime.
struct ExactPlan {
    std::vector<std::uint64_t> primes;  // their product exceeds twice the proven bound
    std::shared_ptr<const ExactPlanData> data;
};

// What an exact run is asked for, beside the system.
struct ExactOptions {
    std::int32_t iterations = 0;         // below 0 counts as 0
    std::int64_t truncationOrder = -1;   // terms of degree > it are dropped; -1: none
    std::int32_t threads = 1;            // for the plan's walk and the run; below 1 counts as 1
    const std::atomic<bool>* stop = nullptr;  // the caller's stop request; null: never
};

// x1 modulo plan.primes[index]: residues[s] belongs to t^(lowExponent + s * stride),
// or, with stride 0 (a run held as lists), to the plan's s-th exponent of x1. The
// window is the plan's, the same for every prime.
struct PrimeResidues {
    std::int64_t lowExponent = 0;
    std::int64_t stride = 1;
    std::vector<std::uint64_t> residues;
};

// One prime's run degree by degree of a system cut at t^order, as estimated from the
// matrix alone (degreeSolveShape), and the slots of x1 it keeps.
struct DegreeSolveShape {
    double multiplyAddsPerPrime = 0.0;
    std::int64_t stride = 1;
    std::int64_t x1Slots = 0;  // exponents of x1 in 0..order that its class allows
};

// Told the iterations done of the total, on the calling thread.
using ExactProgressObserver = std::function<void(std::int32_t done, std::int32_t total)>;
