// The moves of the cell-by-cell transfer. The strip's cells are numbered column by
// column, row by row (cell column·width + row), and swept in that order; a frontier
// is the set of cells from the current one on that placements put earlier already
// cover, bit i standing for the i-th cell from the current one. A move is a placement
// put with its first cell (in the sweep's order) on the current cell, as the cells it
// covers counted from there: bit 0 always set.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "modular/residues.h"
#include "tiles/placements.h"

struct CellMove {
    std::uint64_t mask = 0;   // bit i: the i-th cell from the current one
    std::int64_t weight = 0;  // never zero
    int cells = 0;            // the bits of mask
};

// The moves of a strip, by the row of the current cell. A frontier has stateBits bits
// (the farthest cell a move reaches, counted from its first cell), so a move's mask
// has at most stateBits + 1 <= 64 of them.
struct CellStrip {
    int width = 0;
    bool cylinder = false;  // row width-1 touches row 0
    int stateBits = 0;
    std::vector<std::vector<CellMove>> movesByRow;
};

// The farthest a move may reach past its first cell: a frontier holds 63 cells.
inline constexpr long largestMoveReach = 63;

// The longestLength of a strip swept without end (a growth rate).
inline constexpr int unboundedLength = std::numeric_limits<int>::max();

// The moves of the placements (of the plane, makePlacements) on the strip of the given
// width (1 and up); on a cylinder, of the cylinder's placements (makeCylinderPlacements:
// a placement is the set of cells it covers). Several
// placements landing on one cell set are one move with their weights summed (as in
// the column transfer); weight zero gives no move, and neither does a placement that
// does not fit across the strip, nor one that spans more columns than longestLength,
// the longest rectangle swept (unboundedLength: none). False, with the problem, when a move would
// reach more than largestMoveReach cells past its first ("width W: a placement reaches
// R cells past its first, ..."), or a summed weight leaves -2^62..2^62.
bool makeCellStrip(const std::vector<Placement>& placements, int width, bool cylinder,
                   int longestLength, CellStrip* strip, std::string* problem);

// Adds to the strip's row the move of the cell set `mask` (bit 0 the row's cell) with
// the summed weight of its placements, none for weight zero, and widens stateBits to
// the mask. False, with the problem, when the weight leaves -2^62..2^62.
bool addCellMove(CellStrip* strip, std::size_t row, std::uint64_t mask, SignedWide weight,
                 std::string* problem);

// log2 of a proven g with |a| <= g^cells for every weighted count of a region of that
// many cells: the least g >= 1 with sum over the moves of a row of |weight|·g^-cells
// at most 1 for every row (rounded up), so that the sum over the tilings' trees of
// their weights' magnitudes is at most g^cells.
double growthBoundBits(const CellStrip& strip);
