// The counts of --count and --squares split by the number of tiles of one tile of the
// file: a(n, k), the weighted tilings of the rectangle using k of its tiles (with its
// turns and mirrors), each exact (see tile_split/tile_split.h), as lines "n k a(n, k)".
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tile_counts/rectangle_counts.h"

// (*split)[w][n][k] = a(n, k) of the w × n rectangle for the layout's sweeps (the other
// widths' rows empty), k from 0 to the most tiles of the tile that fit in w × length.
using WidthSplits = std::vector<std::vector<std::vector<mpz_class>>>;

// The split of the layout by the tile (its index in file order, which the caller has
// checked): each width planned on the placements' weights' magnitudes (which bound the
// split's sum, and so the primes), then swept at each point, on request.cells' threads
// and limits. The observer, when given, is told the widest plan before anything is
// computed. Done, or planCellCounts' outcome (a limit, a failure or the stop), stopped
// when request.cells.stop was set during the sweeps, failed when a point of the split
// cannot weigh the placements.
RunOutcome splitRectangles(const CountRequest& request, std::size_t tile, std::size_t tileCells,
                           const RectangleLayout& layout, CountObserver* observer,
                           WidthSplits* split);

// One line "n k a(n, k)" per entry and k (from 0 to the last nonzero a(n, k)).
std::string splitRectangleLines(const RectangleLayout& layout, const WidthSplits& split);
