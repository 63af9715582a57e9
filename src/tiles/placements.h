// Placements: the distinct cell shapes that the tiles give in their orientations,
// each with the summed weight of the tiles that give it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tiles/tile_file.h"

struct Orientations {
    bool turn = false;    // the quarter turns
    bool mirror = false;  // the reflections across both axes (and so the half turn)
};

// A shape moved so that its least row and least column are 0, its cells sorted
// column by column, row by row (so cells.front() is the first cell of column 0).
struct Placement {
    std::vector<TileCell> cells;
    std::int64_t weight = 0;    // the sum over the tiles that give the shape
    std::size_t firstTile = 0;  // index of the first tile (in file order) giving it
    int rows = 0;               // the shape's extent across the strip
    int columns = 0;            // and along it
};

// The placements of the tiles into `placements`, in the order of their first
// appearance (tile by tile, orientation by orientation). Orientations of one tile
// with one shape count once; tiles with one shape add their weights. False with
// *fault when a sum leaves -2^53..2^53 (naming the line of the tile that pushed it out).
bool makePlacements(const std::vector<Tile>& tiles, Orientations orientations,
                    std::vector<Placement>& placements, TileFault* fault);
