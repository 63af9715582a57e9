// The sweep of a dense plan by blocks: with the frontier of cell x kept turned by
// x mod stateBits (its bit i at position (x + i) mod stateBits), a cell changes only
// the few positions its moves reach, so a run of cells changes only a window of
// positions, and the masks that agree outside the window form a block that the run
// maps into itself. Each block goes through the whole run in a buffer of its own,
// in the cache: the memory is read once per run of cells instead of once per cell.
#pragma once

#include <cstdint>
#include <vector>

#include "cell_transfer/sweep_request.h"

// The widest window a block spans: 2^12 slots of up to 8 residues, two buffers, in a
// core's own cache.
inline constexpr int largestBlockWindow = 12;

// Whether the blocked sweep takes a dense plan of the strip: frontiers of one bit or more, and
// each cell's moves reach at most largestBlockWindow positions.
bool blockedSweepFits(const CellStrip& strip);

// As sweepResidues, for a dense plan that blockedSweepFits: one vector of residues,
// updated in place, block by block; the blocks of a run are shared by the threads,
// each computed by one, so the residues are the same for every thread count.
std::vector<std::uint64_t> sweepDenseResidues(const SweepRequest& request);
