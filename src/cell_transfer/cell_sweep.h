// The sweep of the strip cell by cell: one vector of residues per frontier slot, a
// short run of primes side by side in each, pulled from the vector of the cell before.
#pragma once

#include <cstdint>
#include <vector>

#include "cell_transfer/sweep_request.h"

// a(n) modulo each prime: residues[n·primes + k] for n = 0..length and the k-th prime.
// Each target slot of a cell is computed by one thread from the vector before, so the
// residues are the same for every thread count (a dense plan goes by blocks, see
// dense_sweep.h). Empty when request.stop was set. Throws std::bad_alloc when the
// vectors cannot be had.
std::vector<std::uint64_t> sweepResidues(const SweepRequest& request);
