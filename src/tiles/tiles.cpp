#include "tiles/tiles.h"

namespace tiles {

TileSet readTileSet(std::string_view text, const TileFlags& flags) {
    TileSet set;
    set.tiles = readTiles(text);
    set.placements = makePlacements(set.tiles, {flags.turn, flags.mirror});
    return set;
}

TransferSystem tileSystem(const TileSet& set, int width, const TileFlags& flags) {
    return buildTransferSystem(makeStrip(set.placements, width, flags.cylinder), flags.limits);
}

TransferSystem tileSystem(std::string_view text, int width, const TileFlags& flags) {
    return tileSystem(readTileSet(text, flags), width, flags);
}

std::string placementList(const TileSet& set) {
    std::string text = "; " + std::to_string(set.placements.size()) +
                       (set.placements.size() == 1 ? " placement" : " placements") + " from " +
                       std::to_string(set.tiles.size()) +
                       (set.tiles.size() == 1 ? " tile" : " tiles") + "\n";
    for (const Placement& p : set.placements) {
        text += "\nweight " + std::to_string(p.weight) + "\n";
        std::vector<std::string> rows(static_cast<std::size_t>(p.rows),
                                      std::string(static_cast<std::size_t>(p.columns), '.'));
        for (const Cell& c : p.cells)
            rows[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(c.column)] = '#';
        for (const std::string& row : rows)
            text += row + "\n";
    }
    return text;
}

std::size_t firstTileNotPositive(const std::vector<Tile>& tiles) {
    for (std::size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].weight <= 0)
            return i;
    return tiles.size();
}

}  // namespace tiles
