// The strip's column step. A profile (a state) is the set of cells of the current
// column and of the columns after it that tiles placed earlier already cover: bit
// j·width + row for the cell `row` of the j-th column from the current one, j from
// 0 to depth−1, depth being one less than the widest placement's column count.
// Filling a column puts, again and again, a placement whose first cell (column by
// column, row by row) is the first empty cell of the current column; when the column
// is full, the cells covered ahead are the next profile.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <vector>

#include "tiles/placements.h"

// One cell set that a placement covers with its first cell at a given row of the
// current column. Cell sets that several placements give (on a cylinder) are one
// move with their weights summed.
struct ColumnMove {
    std::uint64_t current = 0;  // the rows it covers in the current column
    std::uint64_t ahead = 0;    // bit j·width + row: the cells it covers j+1 columns ahead
    std::int64_t weight = 0;    // never zero, within −2^53..2^53
    std::size_t placement = 0;  // the first placement giving this cell set
};

struct TileStrip {
    int width = 0;
    bool cylinder = false;  // row width−1 touches row 0
    int depth = 0;          // the columns a profile spans; width·depth <= 64
    std::uint64_t columnMask = 0;
    std::vector<std::vector<ColumnMove>> movesByRow;  // by the row of the move's first cell
    // The placement set is symmetric under row r <-> width−1−r (reflection) and, on a
    // cylinder, under r -> r+1 (rotation): profiles of one orbit have one series.
    bool reflectionSymmetric = false;
    bool rotationSymmetric = false;
};

inline constexpr int largestProfileCells = 64;

// The moves of the placements (of the plane, makePlacements) on a strip of the given
// width (from 1 to 64), into `strip`; on a cylinder, of the cylinder's placements
// (makeCylinderPlacements), each move naming the first plane placement of its cell
// set. False with *fault when the profile would need more than 64 cells or a weight
// sum leaves -2^53..2^53. Placements of weight zero, and those that do not fit, give
// no move.
bool makeStrip(const std::vector<Placement>& placements, int width, bool cylinder, TileStrip& strip,
               TileFault* fault);

// The least profile of the state's orbit under the strip's symmetries.
std::uint64_t canonicalState(const TileStrip& strip, std::uint64_t state);

// The steps of the walk over a column's fillings between two looks at the stop
// request: a few microseconds of work.
inline constexpr std::uint32_t fillingCheckInterval = 4096;

// A walk over the fillings of one column: the stop request it honours and why it
// ended early, if it did.
struct FillingWalk {
    const std::atomic<bool>* stop = nullptr;  // the walk ends soon after it holds true
    std::uint32_t untilCheck = fillingCheckInterval;
    bool stopped = false;   // it ended on the stop request
    bool overflow = false;  // a filling's weight passed 2^63 in magnitude
};

// One step of the walk: the fillings of the rest of the column (see forEachFilling).
template <class Visit>
bool fillColumn(const TileStrip& strip, std::uint64_t current, std::uint64_t ahead,
                std::int64_t weight, std::vector<const ColumnMove*>& path, FillingWalk& walk,
                Visit& visit) {
    if (--walk.untilCheck == 0) {
        walk.untilCheck = fillingCheckInterval;
        if (walk.stop != nullptr && walk.stop->load(std::memory_order_relaxed)) {
            walk.stopped = true;
            return false;
        }
    }
    if (current == strip.columnMask) {
        return visit(ahead, weight, path);
    }
    const int row = std::countr_zero(~current);
    for (const ColumnMove& move : strip.movesByRow[static_cast<std::size_t>(row)]) {
        if ((move.current & current) != 0 || (move.ahead & ahead) != 0) {
            continue;
        }
        std::int64_t product = 0;
        if (__builtin_mul_overflow(weight, move.weight, &product)) {
            walk.overflow = true;
            return false;
        }
        path.push_back(&move);
        const bool goOn = fillColumn(strip, current | move.current, ahead | move.ahead, product,
                                     path, walk, visit);
        path.pop_back();
        if (!goOn) {
            return false;
        }
    }
    return true;
}

// Calls visit(next, weight, path) for every way of filling the current column of
// `state`: next is the profile of the following column, weight the product of the
// moves' weights, path the moves in the order they were put (their first cells in
// column order). Fillings are visited in one fixed order. visit returns true to go
// on; false ends the walk. Returns true when every filling was visited; false when
// visit ended the walk or the walk's stop request did (walk.stopped), or a weight
// passed 2^63 in magnitude (walk.overflow).
template <class Visit>
bool forEachFilling(const TileStrip& strip, std::uint64_t state, FillingWalk& walk, Visit visit) {
    std::vector<const ColumnMove*> path;
    const std::uint64_t ahead = strip.depth >= 2 ? state >> strip.width : 0;
    return fillColumn(strip, state & strip.columnMask, ahead, 1, path, walk, visit);
}
