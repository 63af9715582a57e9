// The tile-set generator as a library: from the text of a tile file, a width and the
// flags to the transfer system of the strip (and its ".gf" text, a placement list,
// a sampled tiling). Needs only the standard library and GMP.
//
//   TileFlags flags;  flags.turn = true;
//   TransferSystem system;  TileFault fault;
//   std::string gf;
//   if (tileSystemOfText(text, 8, flags, system, &fault) && gfText(system, gf, &fault)) { ... }
//
// Every fault of the tile set is returned: the call gives false and fills the
// TileFault, whose `line` is the line of the tile file (0 when the fault belongs to
// no line) and `problem` what is wrong. Nothing is thrown.
#pragma once

#include <atomic>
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

struct TileFlags {
    bool turn = false;      // add each tile's quarter turns
    bool mirror = false;    // add its reflections across both axes
    bool cylinder = false;  // glue row WIDTH to row 1
    BuildLimits limits;     // the state limit, the memory, a progress callback, a stop flag
};

struct TileSet {
    std::vector<Tile> tiles;
    std::vector<Placement> placements;
};

// The tiles of the text and their placements under the flags' orientations, into
// `set`; false with *fault.
bool readTileSet(std::string_view text, const TileFlags& flags, TileSet& set, TileFault* fault);

// The system of the tile set on the strip of the given width (1 to 64), into
// `system`; false with *fault on a fault of the strip or a limit of the build (see
// buildTransferSystem). Its ".gf" text may still be refused (see writeGf).
bool tileSystem(const TileSet& set, int width, const TileFlags& flags, TransferSystem& system,
                TileFault* fault);
// readTileSet and tileSystem in one call.
bool tileSystemOfText(std::string_view text, int width, const TileFlags& flags,
                      TransferSystem& system, TileFault* fault);

// What --list prints: the placements, in the tile file's own format (so it reads
// back as a tile file), with a comment line at the top.
std::string placementList(const TileSet& set);

// The set as the cylinder of the given circumference (1 and up) sees it, into
// `onCylinder`: its tiles, and its placements there (makeCylinderPlacements: each
// cell set once). What --list prints with --cylinder and a WIDTH. False with *fault.
bool tileSetOnCylinder(const TileSet& set, int circumference, TileSet& onCylinder,
                       TileFault* fault);

// The index of the first tile whose weight is not positive (sampling refuses it);
// tiles.size() when there is none.
std::size_t firstTileNotPositive(const std::vector<Tile>& tiles);

// True when every tile of the set may be sampled; else false with *fault naming the
// line of the first tile whose weight is not positive. Checked before the build.
bool samplingWeightsPositive(const TileSet& set, TileFault* fault);

// The tiling of the width × length strip that the seed draws, from the set's system
// (tileSystem of the same set): prepareSampler and drawTiling. The same set, flags,
// length and seed always draw the same tiling. False with *fault as those two give it
// (fault->stopped once *stop, null: never, is set).
bool sampleTiling(const TileSet& set, const TransferSystem& system, int length,
                  std::uint64_t seed, const std::atomic<bool>* stop, Tiling& tiling,
                  TileFault* fault);
