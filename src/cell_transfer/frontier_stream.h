// Frontiers made row by row as the sweep goes, never all kept: the frontiers after a
// cell are the successors of those before it, and each move's successors ascend with
// their sources (f -> (f | mask) >> 1 on the f the move fits, f -> f >> 1 on those
// covering the cell), so merging the moves' ascending streams gives the next row's
// ascending list, with its residues, in one linear pass. Only two rows live at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cell_transfer/cell_moves.h"
#include "cell_transfer/frontier_sets.h"
#include "cell_transfer/sweep_request.h"

// The streamed plan of the strip for lengths up to `length`: the frontiers of each row
// made by the same merge without residues, column after column, until they stop
// growing. Where every row has a one-cell move, the frontiers of a cell are among
// those one column later (monomers in front of a shifted tiling), so a column in which
// no row grows means every later column has the very same rows: the counts are then
// exact for the whole run, and the same as the stored forward search's. Otherwise the
// merge goes through all width · length cells, each row's count its largest. Fills
// plan->streamed, counts, largestRow, total, indexBytes (the sweep's two key rows) and
// searchBytes. False, with the problem and the figures reached, when two live rows with
// a key and one residue a frontier would pass limits.memoryBytes, or the frontiers of
// all rows limits.maxFrontiers, or stopped: plan->end says which.
bool planStreamedFrontiers(const CellStrip& strip, int length, const FrontierLimits& limits,
                           std::size_t threads, FrontierPlan* plan, std::string* problem);

// As sweepResidues, for a streamed plan: two rows of keys and residues, each cell's
// merged from the one before, the targets split between the threads by key ranges,
// each target's sum computed by one thread, so the residues are the same for every
// thread count. Empty when request.stop was set. Throws std::bad_alloc when the rows
// cannot be had, or when a row would pass the plan's longest (which its exact counts
// rule out).
std::vector<std::uint64_t> sweepStreamedResidues(const SweepRequest& request);
