// Feeds arbitrary bytes to the tile-file reader and checks what it promises: either a
// TileFault naming a line of the text (or none) and a problem, or tiles with cells inside their
// picture limits and weights within 2^53; small sets go on through the placements
// and a narrow strip's system, which must keep its own invariants.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tiles/tiles.h"

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::int64_t lineCount(std::string_view text) {
    std::int64_t lines = 1;
    for (char c : text) {
        lines += c == '\n';
    }
    return lines;
}

void checkSystem(const TransferSystem& s) {
    check(!s.states.empty() && s.states[0] == 0);
    check(s.rowStart.size() == s.states.size() + 1 && s.rowStart.back() == s.columns.size());
    for (std::size_t i = 0; i < s.states.size(); ++i) {
        for (std::size_t k = s.rowStart[i]; k < s.rowStart[i + 1]; ++k) {
            check(s.columns[k] < s.states.size());
            check(k == s.rowStart[i] || s.columns[k - 1] < s.columns[k]);
            check(s.coefficients[k] != 0);
        }
    }
}

void checkFault(const TileFault& fault, std::string_view text) {
    check(fault.line >= 0 && fault.line <= lineCount(text));
    check(!fault.problem.empty());
}

void checkTiles(const std::vector<Tile>& tiles) {
    for (const Tile& tile : tiles) {
        check(!tile.cells.empty());
        check(tile.weight >= -largestWeight && tile.weight <= largestWeight);
        for (const TileCell& c : tile.cells) {
            check(c.row >= 0 && c.row < largestPictureSide && c.column >= 0 &&
                  c.column < largestPictureSide);
        }
    }
}

std::size_t cellCount(const std::vector<Tile>& tiles) {
    std::size_t cells = 0;
    for (const Tile& tile : tiles) {
        cells += tile.cells.size();
    }
    return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<Tile> tiles;
    TileFault fault;
    if (!readTiles(text, tiles, &fault)) {
        checkFault(fault, text);
        return 0;
    }
    checkTiles(tiles);
    std::vector<Placement> placements;
    if (cellCount(tiles) > 12) {
        return 0;
    }
    if (!makePlacements(tiles, {true, true}, placements, &fault)) {
        checkFault(fault, text);
        return 0;
    }
    BuildLimits limits;
    limits.maxStates = 4096;
    limits.memoryBytes = std::uint64_t{64} << 20;
    for (bool cylinder : {false, true}) {
        TileStrip strip;
        TransferSystem system;
        if (makeStrip(placements, 3, cylinder, strip, &fault) &&
            buildTransferSystem(strip, limits, system, &fault)) {
            checkSystem(system);
        } else {
            checkFault(fault, text);
        }
    }
    return 0;
}
