// A board: the cells a tiling must cover, read from a picture like a tile's ('#' a
// cell of the board, '.' or a blank a cell not on it), of any shape, with holes and
// in several pieces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tiles/tile_file.h"

// The board's cells in reading order (row by row, each row left to right), moved so
// that its least row and least column are 0; rows × columns is its bounding box.
struct Board {
    std::vector<TileCell> cells;
    int rows = 0;
    int columns = 0;
};

// The largest side of a board's picture.
inline constexpr int largestBoardSide = 4096;

// The board of a picture's text: one line per row, '#' a cell, '.', a blank or a tab
// not; lines starting with ';' are comments and no row; a UTF-8 byte-order mark at the
// start is skipped. False with *fault (its line, from 1, where the fault has one) on
// another character, a side past largestBoardSide, or a picture with no cell.
bool readBoard(std::string_view text, Board* board, TileFault* fault);

// The board with the given cells (any origin, each once): moved to the origin and
// put in reading order. False with *fault on a repeated cell or a side past
// largestBoardSide; an empty set is no board either.
bool boardOfCells(std::vector<TileCell> cells, Board* board, TileFault* fault);

// The board's picture as readBoard reads it, each line ending with a line feed.
std::string boardPicture(const Board& board);
