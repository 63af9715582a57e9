#include "tiles/placements.h"

#include <algorithm>
#include <climits>
#include <map>

namespace tiles {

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

Cell transformed(Cell c, Transform t) {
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
    if (o.turn && o.mirror)
        return {identity, quarter,     half,      threeQuarters,
                flipRows, flipColumns, transpose, antiTranspose};
    if (o.turn)
        return {identity, quarter, half, threeQuarters};
    if (o.mirror)
        return {identity, flipRows, flipColumns, half};
    return {identity};
}

bool columnMajor(const Cell& a, const Cell& b) {
    return a.column != b.column ? a.column < b.column : a.row < b.row;
}

Placement normalised(const std::vector<Cell>& cells) {
    int minRow = INT_MAX, minColumn = INT_MAX, maxRow = INT_MIN, maxColumn = INT_MIN;
    for (const Cell& c : cells) {
        minRow = std::min(minRow, c.row);
        maxRow = std::max(maxRow, c.row);
        minColumn = std::min(minColumn, c.column);
        maxColumn = std::max(maxColumn, c.column);
    }
    Placement p;
    for (const Cell& c : cells)
        p.cells.push_back({c.row - minRow, c.column - minColumn});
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
    for (const Cell& c : p.cells)
        key.cells.emplace_back(c.column, c.row);
    return key;
}

}  // namespace

std::vector<Placement> makePlacements(const std::vector<Tile>& tiles, Orientations orientations) {
    std::vector<Placement> placements;
    std::map<ShapeKey, std::size_t> indexOfShape;
    for (std::size_t t = 0; t < tiles.size(); ++t) {
        std::map<ShapeKey, bool> shapesOfTile;
        for (Transform transform : transformsOf(orientations)) {
            std::vector<Cell> cells;
            for (const Cell& c : tiles[t].cells)
                cells.push_back(transformed(c, transform));
            Placement shape = normalised(cells);
            ShapeKey key = keyOf(shape);
            if (!shapesOfTile.emplace(key, true).second)
                continue;
            auto [at, added] = indexOfShape.emplace(key, placements.size());
            if (added) {
                shape.firstTile = t;
                placements.push_back(std::move(shape));
            }
            Placement& p = placements[at->second];
            p.weight += tiles[t].weight;  // both within +-2^53, so no overflow
            if (p.weight > largestWeight || p.weight < -largestWeight)
                throw TilesError(tiles[t].line,
                                 "the weights of the tiles of this shape add up to " +
                                     std::to_string(p.weight) + ", beyond 2^53 in magnitude");
        }
    }
    return placements;
}

}  // namespace tiles
