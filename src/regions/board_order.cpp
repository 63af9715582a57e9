/*
 * Numbers a board's cells along its rows or its columns and turns tile placements into moves, bit
 * masks over that numbering. boardOrder makes the numbering, boardStrip tries each placement of
 * nonzero weight at each cell and sums the weights of equal masks, and shortestBoardOrder does
 * this for both directions and keeps the one with the shorter frontier. Lines and places stand for
 * rows and columns, or the reverse, so the same code serves both directions.
 */
#include "regions/board_order.h"

#include <algorithm>
#include <bit>
#include <map>
#include <utility>

#include "modular/residues.h"

namespace {

// The placement's cells as (line, place) of the order: (row, column) by rows, (column,
// row) by columns; sorted, so the first is the one the sweep meets first.
std::vector<std::pair<int, int>> orderedCells(const Placement& placement, bool byColumns) {
    std::vector<std::pair<int, int>> cells;
    for (const TileCell& cell : placement.cells) {
        cells.push_back(byColumns ? std::pair{cell.column, cell.row}
                                  : std::pair{cell.row, cell.column});
    }
    std::sort(cells.begin(), cells.end());
    return cells;
}

// The mask of the placement's cells put with its first cell on the order's cell
// `first`, or 0 when a cell falls off the board; false with the problem past 63.
bool landedMask(const BoardOrder& order, const std::vector<std::pair<int, int>>& cells,
                std::size_t first, std::uint64_t* mask, std::string* problem) {
    // On a full board of 2 rows and 3 columns taken by rows, an upright domino put on cell 1 also
    // covers cell 4: the offset is 3 and the mask is binary 1001. The first cell always sets bit
    // 0, so a landed placement never has mask 0.
    const TileCell& anchor = order.cells[first];
    const int line = order.byColumns ? anchor.column : anchor.row;
    const int place = order.byColumns ? anchor.row : anchor.column;
    *mask = 0;
    for (const auto& [cellLine, cellPlace] : cells) {
        const int l = line + cellLine - cells.front().first;
        const int p = place + cellPlace - cells.front().second;
        // The place needs its own check: a later line's cell may lie left of the first one, and a
        // place outside its range would index a cell of a neighbouring line.
        if (l < 0 || l >= order.lines || p < 0 || p >= order.across) {
            *mask = 0;
            return true;
        }
        const std::int32_t index =
            order.indexOf[static_cast<std::size_t>(l) * static_cast<std::size_t>(order.across) +
                          static_cast<std::size_t>(p)];
        if (index < 0) {
            *mask = 0;
            return true;
        }
        // This cannot wrap below zero: the shape is sorted and shifting it keeps its order, so no
        // cell comes before the first in the board's numbering.
        const std::size_t offset = static_cast<std::size_t>(index) - first;
        if (offset > 63) {
            *problem = "a placement on the board reaches " + std::to_string(offset) +
                       " cells past its first, more than the 63 a frontier can hold";
            return false;
        }
        *mask |= std::uint64_t{1} << offset;
    }
    return true;
}

}  // namespace

BoardOrder boardOrder(const Board& board, bool byColumns) {
    BoardOrder order;
    order.byColumns = byColumns;
    order.lines = byColumns ? board.columns : board.rows;
    order.across = byColumns ? board.rows : board.columns;
    // By rows the cells are taken as they stand, which relies on the board being in reading order
    // already.
    order.cells = board.cells;
    if (byColumns) {
        std::sort(order.cells.begin(), order.cells.end(), [](const TileCell& a, const TileCell& b) {
            return std::pair{a.column, a.row} < std::pair{b.column, b.row};
        });
    }
    order.indexOf.assign(
        static_cast<std::size_t>(order.lines) * static_cast<std::size_t>(order.across), -1);
    // The inverse of the cells list. Places that are not on the board keep -1 and use up no
    // number: on a 3 by 3 board without its centre, the cell below index 3 is index 5, not 6.
    for (std::size_t i = 0; i < order.cells.size(); ++i) {
        const TileCell& cell = order.cells[i];
        const int line = byColumns ? cell.column : cell.row;
        const int place = byColumns ? cell.row : cell.column;
        order.indexOf[static_cast<std::size_t>(line) * static_cast<std::size_t>(order.across) +
                      static_cast<std::size_t>(place)] = static_cast<std::int32_t>(i);
    }
    return order;
}

std::int32_t cellIndex(const BoardOrder& order, int row, int column) {
    const int line = order.byColumns ? column : row;
    const int place = order.byColumns ? row : column;
    if (line < 0 || line >= order.lines || place < 0 || place >= order.across) {
        return -1;
    }
    return order.indexOf[static_cast<std::size_t>(line) * static_cast<std::size_t>(order.across) +
                         static_cast<std::size_t>(place)];
}

bool boardStrip(const BoardOrder& order, const std::vector<Placement>& placements,
                const std::vector<std::int64_t>& weights, CellStrip* strip,
                std::string* problem) {
    const std::size_t cells = order.cells.size();
    // One map for each first cell, from mask to summed weight, so placements that cover the same
    // cells become one move. The map also hands the moves on in ascending order of mask, whatever
    // the order of the placements.
    std::vector<std::map<std::uint64_t, SignedWide>> weightOf(cells);
    for (std::size_t i = 0; i < placements.size(); ++i) {
        // Skipped before landing, so a placement of weight zero cannot fail the strip by its
        // reach.
        if (weights[i] == 0) {
            continue;
        }
        const auto shape = orderedCells(placements[i], order.byColumns);
        for (std::size_t first = 0; first < cells; ++first) {
            std::uint64_t mask = 0;
            if (!landedMask(order, shape, first, &mask, problem)) {
                return false;
            }
            if (mask != 0) {
                weightOf[first][mask] += weights[i];
            }
        }
    }
    *strip = CellStrip{static_cast<int>(cells), false, 0,
                       std::vector<std::vector<CellMove>>(cells)};
    // Weights are added up in full before any move is made, so the range check applies to the sum
    // and not to the separate weights.
    for (std::size_t cell = 0; cell < cells; ++cell) {
        for (const auto& [mask, weight] : weightOf[cell]) {
            if (!addCellMove(strip, cell, mask, weight, problem)) {
                return false;
            }
        }
    }
    return true;
}

bool shortestBoardOrder(const Board& board, const std::vector<Placement>& placements,
                        BoardOrder* order, CellStrip* strip, std::string* problem) {
    const std::vector<std::int64_t> weights = placementWeights(placements);
    BoardOrder rows = boardOrder(board, false);
    CellStrip rowStrip;
    // The rows' problem is kept apart because the columns may still succeed. When the rows succeed
    // and the columns fail, problem holds the columns' text although the result is true, so it has
    // meaning only after false.
    std::string rowProblem;
    const bool byRows = boardStrip(rows, placements, weights, &rowStrip, &rowProblem);
    BoardOrder columns = boardOrder(board, true);
    CellStrip columnStrip;
    // If the rows failed, their strip is not compared and the columns win outright. On the full
    // board of 2 rows and 3 columns, dominoes reach 3 cells ahead by rows but 2 by columns.
    if (boardStrip(columns, placements, weights, &columnStrip, problem) &&
        (!byRows || columnStrip.stateBits < rowStrip.stateBits)) {
        *order = std::move(columns);
        *strip = std::move(columnStrip);
        return true;
    }
    if (!byRows) {
        *problem = rowProblem;
        return false;
    }
    *order = std::move(rows);
    *strip = std::move(rowStrip);
    return true;
}

// Keeps the order of the placements, since boardStrip pairs the two lists by index.
std::vector<std::int64_t> placementWeights(const std::vector<Placement>& placements) {
    std::vector<std::int64_t> weights;
    for (const Placement& placement : placements) {
        weights.push_back(placement.weight);
    }
    return weights;
}
