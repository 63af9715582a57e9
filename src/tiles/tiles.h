// The tile-set generator as a library: from the text of a tile file, a width and the
// flags to the transfer system of the strip (and its ".gf" text, a placement list,
// a sampled tiling). Needs only the standard library and GMP.
//
//   tiles::TileFlags flags;  flags.turn = true;
//   tiles::TransferSystem system = tiles::tileSystem(text, 8, flags);
//   tiles::writeGf(std::cout, system);   // system.unknownCount(), recordCount()
//
// Every fault of the tile set throws tiles::TilesError, whose member `line` is the
// line of the tile file (0 when the fault belongs to no line) and what() the problem.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tiles/gf_writer.h"
#include "tiles/pictures.h"
#include "tiles/placements.h"
#include "tiles/sampling.h"
#include "tiles/strip.h"
#include "tiles/tile_file.h"
#include "tiles/transfer_system.h"

namespace tiles {

struct TileFlags {
    bool turn = false;      // add each tile's quarter turns
    bool mirror = false;    // add its reflections across both axes
    bool cylinder = false;  // glue row WIDTH to row 1
    BuildLimits limits;     // the state limit, the memory, a progress callback
};

struct TileSet {
    std::vector<Tile> tiles;
    std::vector<Placement> placements;
};

// The tiles of the text and their placements under the flags' orientations.
TileSet readTileSet(std::string_view text, const TileFlags& flags);

// The system of the tile set on the strip of the given width (1 to 64).
TransferSystem tileSystem(const TileSet& set, int width, const TileFlags& flags);
TransferSystem tileSystem(std::string_view text, int width, const TileFlags& flags);

// What --list prints: the placements, in the tile file's own format (so it reads
// back as a tile file), with a comment line at the top.
std::string placementList(const TileSet& set);

// The index of the first tile whose weight is not positive (sampling refuses it);
// tiles.size() when there is none.
std::size_t firstTileNotPositive(const std::vector<Tile>& tiles);

}  // namespace tiles
