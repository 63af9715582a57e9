/*
 * Chains the steps of the tile library into single calls: text to tiles and placements, placements
 * to strip and transfer system, and system to a sampled tiling. Each step runs only if the one
 * before succeeded, and the failing step has already filled the fault. A TileSet is made once and
 * can then serve several widths, a listing or sampling.
 */
#include "tiles/tiles.h"

#include <utility>

namespace {

std::string counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + (count == 1 ? one : many);
}

}  // namespace

// Uses only the turn and mirror flags; cylinder and the limits matter first in tileSystem. Working
// in a local set leaves the caller's untouched on a fault.
bool readTileSet(std::string_view text, const TileFlags& flags, TileSet& set, TileFault* fault) {
    TileSet read;
    if (!readTiles(text, read.tiles, fault) ||
        !makePlacements(read.tiles, {flags.turn, flags.mirror}, read.placements, fault)) {
        return false;
    }
    set = std::move(read);
    return true;
}

// Unlike readTileSet, this builds in place: buildTransferSystem resets system and fills it as it
// goes, so after a fault it may hold a partial result.
bool tileSystem(const TileSet& set, int width, const TileFlags& flags, TransferSystem& system,
                TileFault* fault) {
    TileStrip strip;
    return makeStrip(set.placements, width, flags.cylinder, strip, fault) &&
           buildTransferSystem(std::move(strip), flags.limits, system, fault);
}

bool tileSystemOfText(std::string_view text, int width, const TileFlags& flags,
                      TransferSystem& system, TileFault* fault) {
    TileSet set;
    return readTileSet(text, flags, set, fault) && tileSystem(set, width, flags, system, fault);
}

std::string placementList(const TileSet& set) {
    std::string text = "; " + counted(set.placements.size(), " placement", " placements") +
                       " from " + counted(set.tiles.size(), " tile", " tiles") + "\n";
    for (const Placement& p : set.placements) {
        // The blank line closes the picture before it, and the weight is written even when it is
        // 1.
        text += "\nweight " + std::to_string(p.weight) + "\n";
        std::vector<std::string> rows(static_cast<std::size_t>(p.rows),
                                      std::string(static_cast<std::size_t>(p.columns), '.'));
        for (const TileCell& c : p.cells) {
            rows[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(c.column)] = '#';
        }
        for (const std::string& row : rows) {
            text += row + "\n";
        }
    }
    return text;
}

// The result is assigned last, so onCylinder may be the same object as set.
bool tileSetOnCylinder(const TileSet& set, int circumference, TileSet& onCylinder,
                       TileFault* fault) {
    TileSet placed;
    placed.tiles = set.tiles;
    if (!makeCylinderPlacements(set.placements, circumference, placed.placements, nullptr,
                                fault)) {
        return false;
    }
    onCylinder = std::move(placed);
    return true;
}

std::size_t firstTileNotPositive(const std::vector<Tile>& tiles) {
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (tiles[i].weight <= 0) {
            return i;
        }
    }
    return tiles.size();
}

bool samplingWeightsPositive(const TileSet& set, TileFault* fault) {
    const std::size_t bad = firstTileNotPositive(set.tiles);
    if (bad == set.tiles.size()) {
        return true;
    }
    // The default weight is 1, so in a set read by readTiles a weight of 0 or less came from a
    // weight line, and weightLine is not 0.
    return tileFault(fault, set.tiles[bad].weightLine,
                     "sampling needs every weight to be positive; this tile's is " +
                         std::to_string(set.tiles[bad].weight));
}

bool sampleTiling(const TileSet& set, const TransferSystem& system, int length,
                  std::uint64_t seed, const std::atomic<bool>* stop, Tiling& tiling,
                  TileFault* fault) {
    TilingSampler sampler;
    return prepareSampler(system, set.placements, length, sampler, fault, stop) &&
           drawTiling(sampler, seed, tiling, fault);
}
