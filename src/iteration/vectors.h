// The two solution vectors and the fixed-point iteration x <- e + A(t)·x.
#pragma once

#include <functional>

#include "iteration/packed.h"
#include "iteration/unknown_order.h"

// One component of a solution vector. A vector is a chain of slots, slot j holding
// x_j; the slots of a vector also lie side by side, so slot j is the first slot + j-1.
// Each slot is one cache line, so that reading a component's header (which every
// row that reads the component does, on whichever thread) costs one line: on eight
// threads the headers are mostly lines that another core wrote in the iteration
// before, and slots of 72 bytes straddled two. Aligned, the double iteration of the
// width-15 strip and of the width-13 monomer-dimer strip took 6 % less time.
struct alignas(64) VectorSlot {
    PackedPolynomial polynomial;
    VectorSlot* next = nullptr;
};
static_assert(sizeof(VectorSlot) == 64, "a slot fills one cache line");

// Writes the start message of the computation on the console, for the double run
// (createVectors does) and the exact one alike.
void announceComputation();

// Builds both vectors as e = (1, 0, ..., 0) with max(1, unknownCount) slots each, sets
// currentVector and nextVector, accounts for them and announces the computation.
void createVectors();

// The number of threads the iteration of the matrix at rowList runs on: the threads
// asked for (at least 1), at most one a row.
std::size_t iterationThreads(std::int32_t threads);

// The order for the iteration on iterationThreads(threads) threads (see unknown_order.h).
UnknownOrder chooseIterationOrder(std::int32_t threads);

// Runs iterationCount iterations of the dialogue's system; afterwards currentVector
// holds the result. The rows of each iteration are computed on
// iterationThreads(threads) threads (see row_team.h), with the degree limit when it
// is >= 0 (-1: none), the vectors held in the given order
// while they run (chooseIterationOrder(threads) when none is given) and in the file's
// order before and after. The observer, when set, is told after each iteration, on one
// of the threads while no row is computed, how many are done.
using IterationObserver = std::function<void(std::int32_t done, std::int32_t total)>;
void iterate(const UnknownOrder& order, std::int32_t threads, std::int64_t degreeLimit,
             const IterationObserver& observer = {});
void iterate(std::int32_t threads, std::int64_t degreeLimit, const IterationObserver& observer = {});

// The number of slots of each vector.
std::size_t vectorSlotCount();
