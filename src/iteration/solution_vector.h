// The solution vectors of the double iteration as records: a vector's slots, one
// component each, and the two vectors that exchange roles after every iteration.
#pragma once

#include <vector>

#include "iteration/dense_arena.h"
#include "iteration/packed.h"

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

// A solution vector: its slots, and the arenas of its components' dense coefficients,
// one for each thread of the iteration that writes it.
struct SolutionVector {
    std::vector<VectorSlot> slots;
    std::vector<DenseArena> arenas;
};

// The double iteration's two vectors: the iteration reads `current` and writes `next`
// (the first slots of `first` and `second`, in either role), then exchanges them, so
// that after a run `current` holds the result. Not copied: the slots point at each other.
struct IterationVectors {
    IterationVectors() = default;
    IterationVectors(const IterationVectors&) = delete;
    IterationVectors& operator=(const IterationVectors&) = delete;

    SolutionVector first;
    SolutionVector second;
    VectorSlot* current = nullptr;
    VectorSlot* next = nullptr;
};
