// The two solution vectors and the fixed-point iteration x <- e + A(t)·x.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "iteration/solution_vector.h"
#include "iteration/unknown_order.h"
#include "system/matrix.h"
#include "system/system_value.h"

// Builds both vectors as e = (1, 0, ..., 0) with `slots` slots each (at least 1), their
// slots and Terms counted in `memory`.
void buildVectors(IterationVectors& vectors, std::size_t slots, std::int64_t& memory);

// Gives back the Terms of both vectors (taking them off `memory`) and their arenas.
void releaseVectors(IterationVectors& vectors, std::int64_t& memory);

using IterationObserver = std::function<void(std::int32_t done, std::int32_t total)>;

// One run of the double iteration on a system value.
struct IterationRun {
    SystemView system;            // its max(1, unknownCount) rows
    std::int32_t iterations = 0;  // the iterations to run
    std::int32_t threads = 1;     // asked for; at most one a row runs
    std::int64_t degreeLimit = -1;           // terms of higher degree are dropped; -1: none
    const std::atomic<bool>* stop = nullptr;  // looked at after each iteration; null: never
    IterationObserver observer;   // told after each iteration, as iterate's
};

// Runs the iterations on the vectors (built by buildVectors for the system, or left
// by a run before), in the order given, as iterate does: afterwards vectors.current
// holds the result, in the file's order, and every Term made or given back is counted
// in `memory` (the calling thread's account while it runs, see setThreadMemoryAccount).
// The matrix's records, when given (taken out of their owner, as detachMatrix does),
// are given back beside the first iterations. False when the stop request ended the
// run after an iteration; the vectors then hold no result and are only to be released.
bool iterateVectors(const IterationRun& run, const UnknownOrder& order,
                    IterationVectors& vectors, std::int64_t& memory,
                    MatrixRecords* recordsToGiveBack);

// The order for the double iteration of the system on `threads` threads, at most one
// a row (see unknown_order.h).
UnknownOrder chooseIterationOrder(const SystemView& system, std::int32_t threads);

// Writes the start message of the computation on the console, for the double run
// (createVectors does) and the exact one alike.
void announceComputation();

// Builds both vectors as e = (1, 0, ..., 0) with max(1, unknownCount) slots each, sets
// currentVector and nextVector, accounts for them and announces the computation.
void createVectors();

// Runs iterationCount iterations of the dialogue's system; afterwards currentVector
// holds the result. The rows of each iteration are computed on the threads asked for,
// at most one a row (see row_team.h), with the degree limit when it is >= 0 (-1: none),
// the vectors held in the given order while they run (chooseIterationOrder's when none
// is given) and in the file's
// order before and after. The observer, when set, is told after each iteration, on one
// of the threads while no row is computed, how many are done.
void iterate(const UnknownOrder& order, std::int32_t threads, std::int64_t degreeLimit,
             const IterationObserver& observer = {});
void iterate(std::int32_t threads, std::int64_t degreeLimit, const IterationObserver& observer = {});

// The slots of each vector of the system's double iteration: one an unknown, at least 1.
std::size_t vectorSlotsOf(const SystemView& system);
