// The two solution vectors and the fixed-point iteration x <- e + A(t)·x.
#pragma once

#include <functional>

#include "iteration/packed.h"

// One component of a solution vector. A vector is a chain of slots, slot j holding
// x_j; the slots of a vector also lie side by side, so slot j is the first slot + j-1.
struct VectorSlot {
    PackedPolynomial polynomial;
    VectorSlot* next = nullptr;
};

// Writes the start message of the computation on the console, for the double run
// (createVectors does) and the exact one alike.
void announceComputation();

// Builds both vectors as e = (1, 0, ..., 0) with max(1, unknownCount) slots each, sets
// currentVector and nextVector, accounts for them and announces the computation.
void createVectors();

// Runs iterationCount iterations; afterwards currentVector holds the result. The rows
// of each iteration are computed on threadCount threads (see row_team.h), with the
// degree limit truncationOrder when it is >= 0. The observer, when set, is told on the
// calling thread after each iteration how many are done.
void iterate(const std::function<void(std::int32_t done, std::int32_t total)>& observer = {});

// The number of slots of each vector.
std::size_t vectorSlotCount();
