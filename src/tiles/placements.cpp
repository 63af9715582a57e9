#include "tiles/placements.h"

#include <algorithm>
#include <climits>
#include <map>

namespace {

// The eight symmetries of the square grid, as (row, column) -> (row', column').
enum class Transform {
    identity,
    quarter,
    half,
    threeQuarters,
    flipRows,
    flipColumns,
    transpose,
    antiTranspose
};

TileCell transformed(TileCell c, Transform t) {
    switch (t) {
        case Transform::identity:
            return c;
        case Transform::quarter:
            return {c.column, -c.row};
        case Transform::half:
            return {-c.row, -c.column};
        case Transform::threeQuarters:
            return {-c.column, c.row};
        case Transform::flipRows:
            return {-c.row, c.column};
        case Transform::flipColumns:
            return {c.row, -c.column};
        case Transform::transpose:
            return {c.column, c.row};
        case Transform::antiTranspose:
            return {-c.column, -c.row};
    }
    return c;
}

std::vector<Transform> transformsOf(Orientations o) {
    using enum Transform;
    if (o.turn && o.mirror) {
        return {identity, quarter,     half,      threeQuarters,
                flipRows, flipColumns, transpose, antiTranspose};
    }
    if (o.turn) {
        return {identity, quarter, half, threeQuarters};
    }
    if (o.mirror) {
        return {identity, flipRows, flipColumns, half};
    }
    return {identity};
}

bool columnMajor(const TileCell& a, const TileCell& b) {
    return a.column != b.column ? a.column < b.column : a.row < b.row;
}

Placement normalised(const std::vector<TileCell>& cells) {
    int minRow = INT_MAX, minColumn = INT_MAX, maxRow = INT_MIN, maxColumn = INT_MIN;
    for (const TileCell& c : cells) {
        minRow = std::min(minRow, c.row);
        maxRow = std::max(maxRow, c.row);
        minColumn = std::min(minColumn, c.column);
        maxColumn = std::max(maxColumn, c.column);
    }
    Placement p;
    for (const TileCell& c : cells) {
        p.cells.push_back({c.row - minRow, c.column - minColumn});
    }
    std::sort(p.cells.begin(), p.cells.end(), columnMajor);
    p.rows = maxRow - minRow + 1;
    p.columns = maxColumn - minColumn + 1;
    return p;
}

// Shapes compare by their sorted cells.
struct ShapeKey {
    std::vector<std::pair<int, int>> cells;
    auto operator<=>(const ShapeKey&) const = default;
};

ShapeKey keyOf(const Placement& p) {
    ShapeKey key;
    for (const TileCell& c : p.cells) {
        key.cells.emplace_back(c.column, c.row);
    }
    return key;
}

// The shapes of one tile, each filed once: a new shape becomes a placement, a known
// one gets the tile's weight added. False with *fault when a sum leaves the limit.
bool addShapesOfTile(const std::vector<Tile>& tiles, std::size_t t, Orientations orientations,
                     std::map<ShapeKey, std::size_t>& indexOfShape,
                     std::vector<Placement>& placements, TileFault* fault) {
    std::map<ShapeKey, bool> shapesOfTile;
    for (Transform transform : transformsOf(orientations)) {
        std::vector<TileCell> cells;
        for (const TileCell& c : tiles[t].cells) {
            cells.push_back(transformed(c, transform));
        }
        Placement shape = normalised(cells);
        ShapeKey key = keyOf(shape);
        if (!shapesOfTile.emplace(key, true).second) {
            continue;
        }
        auto [at, added] = indexOfShape.emplace(key, placements.size());
        if (added) {
            shape.firstTile = t;
            placements.push_back(std::move(shape));
        }
        Placement& p = placements[at->second];
        p.weight += tiles[t].weight;  // both within +-2^53, so no overflow
        if (p.weight > largestWeight || p.weight < -largestWeight) {
            return tileFault(fault, tiles[t].line,
                             "the weights of the tiles of this shape add up to " +
                                 std::to_string(p.weight) + ", beyond 2^53 in magnitude");
        }
    }
    return true;
}

}  // namespace

bool makePlacements(const std::vector<Tile>& tiles, Orientations orientations,
                    std::vector<Placement>& placements, TileFault* fault) {
    placements.clear();
    std::map<ShapeKey, std::size_t> indexOfShape;
    for (std::size_t t = 0; t < tiles.size(); ++t) {
        if (!addShapesOfTile(tiles, t, orientations, indexOfShape, placements, fault)) {
            return false;
        }
    }
    return true;
}
