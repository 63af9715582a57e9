// Placements: the distinct cell shapes that the tiles give in their orientations,
// each with the summed weight of the tiles that give it, in the plane and on a
// cylinder (where a placement is the set of cells it covers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tiles/tile_file.h"

struct Orientations {
    bool turn = false;    // the quarter turns
    bool mirror = false;  // the reflections across both axes (and so the half turn)
};

// A tile that gives a placement.
struct PlacementSource {
    std::size_t tile = 0;     // its index in file order
    std::int64_t weight = 0;  // its weight
};

// A shape moved so that its least row and least column are 0, its cells sorted
// column by column, row by row (so cells.front() is the first cell of column 0).
struct Placement {
    std::vector<TileCell> cells;
    std::int64_t weight = 0;    // the sum over the tiles that give the shape
    std::size_t firstTile = 0;  // index of the first tile (in file order) giving it
    int rows = 0;               // the shape's extent across the strip
    int columns = 0;            // and along it
    std::vector<PlacementSource> sources;  // the tiles giving it, each once, in file order;
                                           // their weights sum to `weight`
};

// The placements of the tiles into `placements`, in the order of their first
// appearance (tile by tile, orientation by orientation). Orientations of one tile
// with one shape count once; tiles with one shape add their weights. False with
// *fault when a sum leaves -2^53..2^53 (naming the line of the tile that pushed it out).
bool makePlacements(const std::vector<Tile>& tiles, Orientations orientations,
                    std::vector<Placement>& placements, TileFault* fault);

// The placements on the cylinder of the given circumference (1 and up) into
// `onCylinder`, from those of the plane (makePlacements). On the cylinder a placement is
// the set of cells it covers, its rows taken modulo the circumference: shapes that are
// one cell set moved round or along the cylinder are one placement (the orientations of
// one tile that land on one set count once), and a shape that would cover a cell twice
// is none. Each keeps the cells, extent and first tile of the first plane placement
// giving it, whose index in `plane` goes to (*planeIndex)[i] when planeIndex is not
// null; its sources are the tiles giving any of those, each once, and its weight their
// sum: distinct tiles on one cell set stay distinct, their weights adding up. The order
// is that of `plane`. A plane placement without sources (not made by makePlacements)
// stands for its first tile, of its weight. False with *fault when a sum leaves
// -2^53..2^53.
bool makeCylinderPlacements(const std::vector<Placement>& plane, int circumference,
                            std::vector<Placement>& onCylinder,
                            std::vector<std::size_t>* planeIndex, TileFault* fault);
