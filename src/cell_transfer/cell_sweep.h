// The sweep of the strip cell by cell: one vector of residues per frontier slot, a
// short run of primes side by side in each, pulled from the vector of the cell before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "cell_transfer/cell_moves.h"
#include "cell_transfer/frontier_sets.h"

// The most primes a sweep carries at once.
inline constexpr std::size_t largestPrimesPerSweep = 8;

struct SweepRequest {
    const CellStrip* strip = nullptr;
    const FrontierPlan* plan = nullptr;
    std::vector<std::uint64_t> primes;  // 1 to largestPrimesPerSweep of them
    int length = 0;                     // the counts a(0) ... a(length)
    std::size_t threads = 1;
    // Called on the calling thread after each cell with the cells done and in all.
    std::function<void(std::size_t done, std::size_t cells)> progress;
};

// a(n) modulo each prime: residues[n·primes + k] for n = 0..length and the k-th prime.
// Each target slot of a cell is computed by one thread from the vector before, so the
// residues are the same for every thread count. Throws std::bad_alloc when the two
// vectors cannot be had.
std::vector<std::uint64_t> sweepResidues(const SweepRequest& request);
