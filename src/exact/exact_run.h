// The exact mode: the iteration over the integers, run modulo several word-size
// primes and rebuilt with the Chinese remainder theorem.
//
// A run is planned once (planExactRun), each prime is independent work (runPrime, or
// runPrimes for a share of them), and the residues of x1 alone are combined at the
// end (combineResidues). The single-process run (iterateExact) and the MPI runner
// both go through these.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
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

// Plans the exact run of the system in the run state (rowList, iterationCount,
// truncationOrder): the exact coefficients, the exponent windows, the bound and the
// primes. Returns false, with a one-line description in *problem, when the run lies
// outside what the exact mode supports (exponents spread too far even for lists of
// terms, or more digits than it handles), or when a stop is asked (stop_request.h).
// Leaves the matrix as it is.
bool planExactRun(ExactPlan& plan, std::string* problem);

// The same plan with the pass degree by degree ruled out: every prime iterates. For
// comparing the two ways, which give the same residues.
bool planExactIteration(ExactPlan& plan, std::string* problem);

// For estimates made before a plan, from the matrix alone (no walk through the
// iterations): one prime's run degree by degree (see degree_solve.h) of the system in
// the run state cut at t^order, and the slots of x1 it keeps.
struct DegreeSolveShape {
    double multiplyAddsPerPrime = 0.0;
    std::int64_t stride = 1;
    std::int64_t x1Slots = 0;  // exponents of x1 in 0..order that its class allows
};
// False when planExactRun would refuse the matrix itself.
bool degreeSolveShape(std::int64_t order, DegreeSolveShape& shape);

// x1 modulo plan.primes[index]: residues[s] belongs to t^(lowExponent + s * stride),
// or, with stride 0 (a run held as lists), to the plan's s-th exponent of x1. The
// window is the plan's, the same for every prime.
struct PrimeResidues {
    std::int64_t lowExponent = 0;
    std::int64_t stride = 1;
    std::vector<std::uint64_t> residues;
};

// Runs the iteration modulo one prime on the given number of threads.
PrimeResidues runPrime(const ExactPlan& plan, std::size_t index, std::int32_t threads);

// Runs the primes of the given indices on the given number of threads, each thread
// taking whole primes while there are enough, then the last ones sharing the threads;
// the residues come back in the order of the indices. The observer, when set, is
// called on the calling thread with the iterations done of indices.size() * iterations.
using ExactProgressObserver = std::function<void(std::int32_t done, std::int32_t total)>;
std::vector<PrimeResidues> runPrimes(const ExactPlan& plan, const std::vector<std::size_t>& indices,
                                     std::int32_t threads,
                                     const ExactProgressObserver& observer = {});

// Rebuilds x1 from the residues of every prime, in the plan's order, the
// coefficients shared out over the given number of threads.
ExactSeries combineResidues(const ExactPlan& plan, const std::vector<PrimeResidues>& residues,
                     std::int32_t threads = 1);

// The memory figure of an exact run: a function of the plan alone, the same for
// every thread count and every number of MPI ranks.
std::int64_t exactMemoryFigure(const ExactPlan& plan);

// The whole exact run on threadCount threads: every prime, then combineResidues;
// sets usedMemory to exactMemoryFigure and returns x1. The observer, when set, is
// called on the calling thread with the progress.
ExactSeries iterateExact(const ExactPlan& plan, const ExactProgressObserver& observer = {});
