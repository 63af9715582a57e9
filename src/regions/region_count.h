// The weighted number of tilings of a board by a tile set, whole or split by the
// number of tiles of one tile of the file: by the cell-by-cell sweep over the board's
// cells (any tile set), or for dominoes alone by the Kasteleyn determinant.
//
//   RegionPlan plan;  RegionFault fault;
//   if (planRegionCount(board, set.placements, {}, {}, &plan, &fault)) {
//       std::vector<mpz_class> count = runRegionCount(plan, {});   // {12988816}
//   }
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cell_transfer/cell_counts.h"
#include "regions/board.h"
#include "regions/board_order.h"
#include "regions/kasteleyn_matrix.h"
#include "tiles/placements.h"

enum class RegionMethod { automatic, sweep, determinant };

struct RegionRequest {
    RegionMethod method = RegionMethod::automatic;  // automatic: the determinant where it holds
    std::optional<std::size_t> byTile;  // split by the tiles of this tile (file order, from 0)
    std::size_t tileCount = 0;          // the tiles of the file, for the split's check
};

// A fault of the request: usage (status 64 on the command line) when the request
// cannot be met by this tile set (the determinant for other tiles than dominoes, a
// split by a tile the file does not have); else a fault of the run (status 1).
struct RegionFault {
    bool usage = false;
    std::string problem;
    bool frontierLimit = false;  // the sweep's frontiers passed their limit
};

struct RegionPlan {
    bool determinant = false;
    BoardOrder order;
    std::size_t cells = 0;
    std::optional<std::size_t> byTile;
    int degree = 0;                     // the split's: the most tiles of byTile that fit
    std::vector<std::int64_t> points;   // the split's points; {1} for a plain count
    std::size_t primeCount = 0;
    // The sweep: its plan (the strip of the bound's weights when split) and the
    // weights of every placement at each point.
    CellCountPlan sweep;
    std::vector<Placement> placements;
    std::vector<std::vector<std::int64_t>> pointWeights;
    // The determinant: the matrix, and the dominoes' weights (horizontal, vertical) at
    // each point.
    KasteleynMatrix matrix;
    std::vector<std::pair<std::int64_t, std::int64_t>> dominoWeights;
};

// Whether the placements are dominoes alone (a 1×2 or a 2×1 each, of weights never
// negative, the split's too); false with why not.
bool dominoesAlone(const std::vector<Placement>& placements, std::string* why);

// The plan of the count: the method, the order, the points, the primes, and for the
// sweep its frontiers and memory (refused, with the figures, when it passes the
// memory: nothing is computed). False with *fault; options.cells.stop set: "stopped".
bool planRegionCount(const Board& board, const std::vector<Placement>& placements,
                     const RegionRequest& request, const CellCountOptions& options,
                     RegionPlan* plan, RegionFault* fault);

// The count as {a}, or the split a_0 ... a_degree; exact, the same for every thread
// count; empty when options.stop was set. Calls options.progress on the calling thread
// (the determinant: `cell` the primes done of `cells`). Throws std::bad_alloc only.
// A split reweights the plan's strip point by point and leaves it as it was.
std::vector<mpz_class> runRegionCount(RegionPlan& plan, const CellCountOptions& options);

// What the plan found, as kelvorant-tiles prints it before the run: "sweep by rows,
// 64 cells: 12 frontiers (ranked, 3 in the longest vector), 1 prime, about 1 MiB" or
// "determinant, 32 x 32 Kasteleyn matrix (banded, 4 + 5), 2 primes".
std::string regionPlanFigures(const RegionPlan& plan);
