/*
 * Collects the distinct shapes that tiles take in their allowed orientations and adds up the
 * weights of the tiles giving each. In the plane, each orientation is moved to the origin and
 * sorted, so that equal shapes have equal keys in a map from key to placement index. The cylinder
 * step starts from those placements, reduces each to a key that ignores turns round the cylinder,
 * and merges those that agree tile by tile. Sources stay ordered by tile throughout, which the
 * merging search depends on.
 */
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

// Coordinates may come out negative; normalised moves them back.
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

// This order settles the order of the placements, identity first. Mirrors alone include the half
// turn, as the two reflections one after the other make it.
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
    // Needs at least one cell, since the extents are computed from these starting values.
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
    // Column comes first in each pair, so the pairs order as columnMajor does and sorted cells
    // give a sorted key.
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
        // An orientation that repeats a shape of the same tile adds nothing: a domino of weight 3
        // under the four turns gives two shapes of weight 3 each, not 6.
        if (!shapesOfTile.emplace(key, true).second) {
            continue;
        }
        // The size is the index a new shape is about to take, so it is read before the push_back.
        auto [at, added] = indexOfShape.emplace(key, placements.size());
        if (added) {
            shape.firstTile = t;
            placements.push_back(std::move(shape));
        }
        // Taken after the push_back, which may move the elements.
        Placement& p = placements[at->second];
        p.sources.push_back({t, tiles[t].weight});
        p.weight += tiles[t].weight;  // both within +-2^53, so no overflow
        if (p.weight > largestWeight || p.weight < -largestWeight) {
            return tileFault(fault, tiles[t].line,
                             "the weights of the tiles of this shape add up to " +
                                 std::to_string(p.weight) + ", beyond 2^53 in magnitude");
        }
    }
    return true;
}

// The cell set of the shape on the cylinder, as (column, row) pairs sorted, moved round
// to the least of its forms; empty when the shape covers a cell twice there.
ShapeKey cylinderKey(const Placement& p, int circumference) {
    ShapeKey least;
    for (int shift = 0; shift < circumference; ++shift) {
        ShapeKey key;
        for (const TileCell& c : p.cells) {
            // At circumference 3, rows 0 and 2 of one column become {0,2}, {0,1} and {1,2} over
            // the shifts; the least is {0,1}, the same key as for two touching cells of a column.
            key.cells.emplace_back(c.column, (c.row + shift) % circumference);
        }
        // Wrapping can break the row order, which the duplicate search and the comparison of keys
        // both need.
        std::sort(key.cells.begin(), key.cells.end());
        // A shift moves all rows alike, so a clash shows at shift 0 already: at circumference 2,
        // rows 0 and 2 of a column both land on 0.
        if (std::adjacent_find(key.cells.begin(), key.cells.end()) != key.cells.end()) {
            return {};
        }
        if (shift == 0 || key < least) {
            least = std::move(key);
        }
    }
    return least;
}

// Adds the sources that `into` lacks, keeping file order; false with *fault when the
// weight leaves the limit.
bool addSources(Placement& into, const std::vector<PlacementSource>& sources, TileFault* fault) {
    for (const PlacementSource& source : sources) {
        const auto at = std::lower_bound(
            into.sources.begin(), into.sources.end(), source.tile,
            [](const PlacementSource& s, std::size_t tile) { return s.tile < tile; });
        // This tile's weight is in the sum already, through another of its shapes.
        if (at != into.sources.end() && at->tile == source.tile) {
            continue;
        }
        into.sources.insert(at, source);
        into.weight += source.weight;  // both within +-2^53, so no overflow
        if (into.weight > largestWeight || into.weight < -largestWeight) {
            return tileFault(fault, 0,
                             "the weights of the tiles covering one cell set of the cylinder add "
                             "up to " +
                                 std::to_string(into.weight) + ", beyond 2^53 in magnitude");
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

bool makeCylinderPlacements(const std::vector<Placement>& plane, int circumference,
                            std::vector<Placement>& onCylinder,
                            std::vector<std::size_t>* planeIndex, TileFault* fault) {
    // Kept in locals until the end, so that a fault leaves both outputs untouched.
    std::vector<Placement> placed;
    std::vector<std::size_t> firstOfSet;
    std::map<ShapeKey, std::size_t> indexOfSet;
    for (std::size_t i = 0; i < plane.size(); ++i) {
        ShapeKey key = cylinderKey(plane[i], circumference);
        if (key.cells.empty()) {
            continue;
        }
        const auto [at, added] = indexOfSet.emplace(std::move(key), placed.size());
        if (added) {
            placed.push_back(plane[i]);
            // Weight and sources start from nothing because addSources puts them in, this first
            // shape's included; a weight kept from a shape without sources would count twice.
            placed.back().weight = 0;
            placed.back().sources.clear();
            firstOfSet.push_back(i);
        }
        const std::vector<PlacementSource> alone{{plane[i].firstTile, plane[i].weight}};
        const auto& sources = plane[i].sources.empty() ? alone : plane[i].sources;
        // Merging by source keeps a tile from counting twice: plane shapes of weight 3 (tile 0)
        // and 7 (tiles 0 and 1, weights 3 and 4) on one cell set give 7, not 10.
        if (!addSources(placed[at->second], sources, fault)) {
            return false;
        }
    }
    onCylinder = std::move(placed);
    if (planeIndex != nullptr) {
        *planeIndex = std::move(firstOfSet);
    }
    return true;
}
