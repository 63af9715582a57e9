/*
 * Builds boards from pictures or from lists of cells, and draws them back as pictures. readBoard
 * collects the '#' cells line by line and hands them to boardOfCells, which moves them to the
 * origin, sorts them and checks them, so both ways in yield the same normal form. A failure is
 * reported through the fault, and the caller's board is assigned only once every check has passed.
 */
#include "regions/board.h"

#include <algorithm>
#include <climits>
#include <set>
#include <utility>

namespace {

// Counting the carriage return as a blank lets pictures with CRLF line ends be read.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Expects cells already moved to the origin, since it takes the largest row and column plus one as
// the sides. The result of tileFault is negated because here true means a fault.
bool sideTooLong(const std::vector<TileCell>& cells, TileFault* fault) {
    int rows = 0, columns = 0;
    for (const TileCell& cell : cells) {
        rows = std::max(rows, cell.row + 1);
        columns = std::max(columns, cell.column + 1);
    }
    if (rows > largestBoardSide || columns > largestBoardSide) {
        return !tileFault(fault, 0,
                          "the board spans " + std::to_string(rows) + " rows and " +
                              std::to_string(columns) + " columns, more than the " +
                              std::to_string(largestBoardSide) + " a side may have");
    }
    return false;
}

// The cells of one line of the picture into *cells; false with *fault on a character
// that is neither a cell nor a blank.
bool readRow(std::string_view line, int row, std::int64_t lineNumber,
             std::vector<TileCell>* cells, TileFault* fault) {
    for (std::size_t column = 0; column < line.size(); ++column) {
        const char c = line[column];
        if (c == '#') {
            // The limit applies to cells alone: a '#' at index 4095 is accepted and one at 4096 is
            // not, while dots and blanks may run on past it.
            if (column >= static_cast<std::size_t>(largestBoardSide)) {
                return tileFault(fault, lineNumber,
                                 "the row is longer than the " +
                                     std::to_string(largestBoardSide) + " cells a side may have");
            }
            cells->push_back({row, static_cast<int>(column)});
        } else if (c != '.' && !isBlank(c)) {
            return tileFault(fault, lineNumber,
                             "column " + std::to_string(column + 1) + ": '" + std::string(1, c) +
                                 "' is neither '#' (a cell) nor '.' or a blank (no cell)");
        }
    }
    return true;
}

}  // namespace

bool readBoard(std::string_view text, Board* board, TileFault* fault) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    std::vector<TileCell> cells;
    int row = 0;
    std::int64_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        // The last line may lack its line feed, so the cut is capped at the text's size. A closing
        // line feed adds no row: "#.\n" is used up after one line.
        text.remove_prefix(std::min(end + 1, text.size()));
        ++lineNumber;
        if (line.starts_with(';')) {
            // A comment advances lineNumber but not row, so faults name the line of the text while
            // the cells above and below the comment stay adjacent. An empty line does take a row.
            continue;
        }
        if (row >= largestBoardSide) {
            return tileFault(fault, lineNumber,
                             "the picture has more than the " +
                                 std::to_string(largestBoardSide) + " rows a side may have");
        }
        if (!readRow(line, row, lineNumber, &cells, fault)) {
            return false;
        }
        ++row;
    }
    if (cells.empty()) {
        return tileFault(fault, 0, "the board has no cell ('#')");
    }
    return boardOfCells(std::move(cells), board, fault);
}

bool boardOfCells(std::vector<TileCell> cells, Board* board, TileFault* fault) {
    if (cells.empty()) {
        return tileFault(fault, 0, "the board has no cell");
    }
    int row = INT_MAX, column = INT_MAX;
    for (const TileCell& cell : cells) {
        row = std::min(row, cell.row);
        column = std::min(column, cell.column);
    }
    // Cells (3,5) and (2,6) have least row 2 and least column 5, so they become (1,0) and (0,1),
    // and the sort then puts (0,1) first.
    for (TileCell& cell : cells) {
        cell.row -= row;
        cell.column -= column;
    }
    std::sort(cells.begin(), cells.end(), [](const TileCell& a, const TileCell& b) {
        return std::pair{a.row, a.column} < std::pair{b.row, b.column};
    });
    // Comparing neighbours finds every repeat only because the sort has put equal cells side by
    // side.
    if (std::adjacent_find(cells.begin(), cells.end()) != cells.end()) {
        return tileFault(fault, 0, "a cell of the board is given twice");
    }
    if (sideTooLong(cells, fault)) {
        return false;
    }
    *board = Board{std::move(cells), 0, 0};
    for (const TileCell& cell : board->cells) {
        board->rows = std::max(board->rows, cell.row + 1);
        board->columns = std::max(board->columns, cell.column + 1);
    }
    return true;
}

std::string boardPicture(const Board& board) {
    // Starts with dots over the whole bounding box and marks the cells. A normalized board touches
    // row 0 and column 0, so reading the picture back gives the same board.
    std::vector<std::string> lines(static_cast<std::size_t>(board.rows),
                                   std::string(static_cast<std::size_t>(board.columns), '.'));
    for (const TileCell& cell : board.cells) {
        lines[static_cast<std::size_t>(cell.row)][static_cast<std::size_t>(cell.column)] = '#';
    }
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}
