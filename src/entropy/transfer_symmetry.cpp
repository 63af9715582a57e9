/*
 * Checks the placements one by one and stops at the first that breaks the two-row condition, so
 * the reason names that one; an empty list passes.
 */
#include "entropy/transfer_symmetry.h"

#include <algorithm>

namespace {

// The columns the placement covers in one of its rows, ascending.
std::vector<int> columnsOfRow(const Placement& p, int row) {
    std::vector<int> columns;
    for (const TileCell& c : p.cells) {
        if (c.row == row) {
            columns.push_back(c.column);
        }
    }
    // Cells may be listed in any order, so columns 1, 0 and 0, 1 must compare equal.
    std::sort(columns.begin(), columns.end());
    return columns;
}

std::string tileName(const Placement& p) {
    // Tile indices start at 0, names at 1.
    return "tile " + std::to_string(p.firstTile + 1);
}

}  // namespace

TransferSymmetry widthTransferSymmetry(const std::vector<Placement>& placements) {
    for (const Placement& p : placements) {
        // A zero weight adds nothing to the transfer, whatever its shape.
        if (p.weight == 0) {
            continue;
        }
        if (p.rows > 2) {
            return {false, "a placement of " + tileName(p) + " spans " + std::to_string(p.rows) +
                               " rows of the width"};
        }
        if (p.rows == 2 && columnsOfRow(p, 0) != columnsOfRow(p, 1)) {
            return {false, "a placement of " + tileName(p) +
                               " covers other columns in its second row than in its first"};
        }
    }
    return {true,
            "every placement spans at most 2 rows of the width and covers the same "
            "columns in both"};
}
