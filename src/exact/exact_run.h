// The exact mode: the iteration over the integers, run modulo several word-size
// primes and rebuilt with the Chinese remainder theorem.
//
// A run is planned once (planExactRun), each prime is independent work (runPrime, or
// runPrimes for a share of them), and the residues of x1 alone are combined at the
// end (combineResidues). The single-process run (iterateExact) and the MPI runner
// both go through these.
#pragma once

#include <gmpxx.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "exact/exact_records.h"
#include "system/system_value.h"

// Plans the exact run of the system with the options: the exact coefficients, the
// exponent windows, the bound and the primes. Returns false, with a one-line
// description in *problem, when the run lies outside what the exact mode supports
// (exponents spread too far even for lists of terms, or more digits than it
// handles). Reads the system only; the plan keeps no pointer into it, and keeps the
// options' stop request for the runs.
bool planExactRun(const SystemView& system, const ExactOptions& options, ExactPlan& plan,
                  std::string* problem);

// The same plan with the pass degree by degree ruled out: every prime iterates. For
// comparing the two ways, which give the same residues.
bool planExactIteration(const SystemView& system, const ExactOptions& options, ExactPlan& plan,
                        std::string* problem);

// For estimates made before a plan, from the matrix alone (no walk through the
// iterations): the shape of one prime's run degree by degree (see degree_solve.h) of
// the system cut at t^order. False when planExactRun would refuse the matrix itself.
bool degreeSolveShape(const SystemView& system, std::int64_t order, DegreeSolveShape& shape);

// Runs the iteration modulo one prime on the given number of threads.
PrimeResidues runPrime(const ExactPlan& plan, std::size_t index, std::int32_t threads);

// Runs the primes of the given indices on the given number of threads, each thread
// taking whole primes while there are enough, then the last ones sharing the threads;
// the residues come back in the order of the indices. The observer, when set, is
// called on the calling thread with the iterations done of indices.size() * iterations.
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

// The whole exact run on the given number of threads: every prime, then
// combineResidues; returns x1, or nothing when the plan's stop request ended it. Its
// memory figure is exactMemoryFigure(plan). The observer, when set, is called on the
// calling thread with the progress.
ExactSeries iterateExact(const ExactPlan& plan, std::int32_t threads,
                         const ExactProgressObserver& observer = {});
