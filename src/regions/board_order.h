// The order in which the sweep and the determinant take a board's cells: the reading
// order of the board, or of the board turned on its diagonal (column by column, each
// top to bottom), whichever keeps a placement's reach, and so the frontier, shorter.
// A frontier's bit i is the i-th cell of the board after the current one in that
// order: cells off the board take no bit, so a board's shape shortens its frontiers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cell_transfer/cell_moves.h"
#include "regions/board.h"
#include "tiles/placements.h"

struct BoardOrder {
    bool byColumns = false;       // column by column rather than row by row
    std::vector<TileCell> cells;  // the board's cells in this order
    int across = 0;               // the cells of a line of the bounding box in this order
    int lines = 0;                // and its lines
    std::vector<std::int32_t> indexOf;  // line · across + place: the cell's index, -1 off the board
};

BoardOrder boardOrder(const Board& board, bool byColumns);

// The cell's index in the order, or -1 when it is not on the board (or outside its box).
std::int32_t cellIndex(const BoardOrder& order, int row, int column);

// The moves of the placements on the board in the order, weights[i] standing for the
// weight of placements[i]: movesByRow[i] holds the moves whose first cell (in the
// order) is the order's i-th cell, each with all its cells on the board, those landing
// on one cell set summed; a zero weight gives no move. The strip's width is the count
// of cells and it is swept once (length 1). False with the problem when a move reaches
// more than 63 cells past its first or a summed weight leaves -2^62..2^62.
bool boardStrip(const BoardOrder& order, const std::vector<Placement>& placements,
                const std::vector<std::int64_t>& weights, CellStrip* strip,
                std::string* problem);

// The order of the two whose strip (of the placements' own weights) has the shorter
// frontier, the rows' on a tie, and that strip; false with the problem of boardStrip
// when neither order holds the placements.
bool shortestBoardOrder(const Board& board, const std::vector<Placement>& placements,
                        BoardOrder* order, CellStrip* strip, std::string* problem);

// The placements' own weights, one for each.
std::vector<std::int64_t> placementWeights(const std::vector<Placement>& placements);
