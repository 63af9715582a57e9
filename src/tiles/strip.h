// The strip's column step. A profile (a state) is the set of cells of the current
// column and of the columns after it that tiles placed earlier already cover: bit
// j·width + row for the cell `row` of the j-th column from the current one, j from
// 0 to depth−1, depth being one less than the widest placement's column count.
// Filling a column puts, again and again, a placement whose first cell (column by
// column, row by row) is the first empty cell of the current column; when the column
// is full, the cells covered ahead are the next profile.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "tiles/placements.h"

namespace tiles {

// One cell set that a placement covers with its first cell at a given row of the
// current column. Cell sets that several placements give (on a cylinder) are one
// move with their weights summed.
struct Move {
    std::uint64_t current = 0;  // the rows it covers in the current column
    std::uint64_t ahead = 0;    // bit j·width + row: the cells it covers j+1 columns ahead
    std::int64_t weight = 0;    // never zero
    std::size_t placement = 0;  // the first placement giving this cell set
};

struct Strip {
    int width = 0;
    bool cylinder = false;  // row width−1 touches row 0
    int depth = 0;          // the columns a profile spans; width·depth <= 64
    std::uint64_t columnMask = 0;
    std::vector<std::vector<Move>> movesByRow;  // by the row of the move's first cell
    // The placement set is symmetric under row r <-> width−1−r (reflection) and, on a
    // cylinder, under r -> r+1 (rotation): profiles of one orbit have one series.
    bool reflectionSymmetric = false;
    bool rotationSymmetric = false;
};

inline constexpr int largestProfileCells = 64;

// The moves of the placements on a strip of the given width (from 1 to 64). Throws
// TilesError when the profile would need more than 64 cells or a weight sum leaves
// -2^53..2^53. Placements of weight zero, and those that do not fit, give no move.
Strip makeStrip(const std::vector<Placement>& placements, int width, bool cylinder);

// The least profile of the state's orbit under the strip's symmetries.
std::uint64_t canonicalState(const Strip& strip, std::uint64_t state);

// The product of two weights; throws TilesError beyond 2^63 in magnitude.
std::int64_t weightProduct(std::int64_t a, std::int64_t b);

// Calls visit(next, weight, path) for every way of filling the current column of
// `state`: next is the profile of the following column, weight the product of the
// moves' weights, path the moves in the order they were put (their first cells in
// column order). Fillings are visited in one fixed order.
template <class Visit>
void fillColumn(const Strip& strip, std::uint64_t current, std::uint64_t ahead, std::int64_t weight,
                std::vector<const Move*>& path, Visit& visit) {
    if (current == strip.columnMask) {
        visit(ahead, weight, path);
        return;
    }
    const int row = std::countr_zero(~current);
    for (const Move& move : strip.movesByRow[static_cast<std::size_t>(row)]) {
        if ((move.current & current) != 0 || (move.ahead & ahead) != 0)
            continue;
        path.push_back(&move);
        fillColumn(strip, current | move.current, ahead | move.ahead,
                   weightProduct(weight, move.weight), path, visit);
        path.pop_back();
    }
}

template <class Visit>
void forEachFilling(const Strip& strip, std::uint64_t state, Visit visit) {
    std::vector<const Move*> path;
    const std::uint64_t ahead = strip.depth >= 2 ? state >> strip.width : 0;
    fillColumn(strip, state & strip.columnMask, ahead, 1, path, visit);
}

}  // namespace tiles
