// Feeds arbitrary bytes to the tile-file reader and checks what it promises: either a
// TilesError naming a line of the text (or none), or tiles with cells inside their
// picture limits and weights within 2^53; small sets go on through the placements
// and a narrow strip's system, which must keep its own invariants.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tiles/tiles.h"

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

std::int64_t lineCount(std::string_view text) {
    std::int64_t lines = 1;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

void checkSystem(const tiles::TransferSystem& s) {
    check(!s.states.empty() && s.states[0] == 0);
    check(s.rowStart.size() == s.states.size() + 1 && s.rowStart.back() == s.columns.size());
    for (std::size_t i = 0; i < s.states.size(); ++i)
        for (std::size_t k = s.rowStart[i]; k < s.rowStart[i + 1]; ++k) {
            check(s.columns[k] < s.states.size());
            check(k == s.rowStart[i] || s.columns[k - 1] < s.columns[k]);
            check(s.coefficients[k] != 0);
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const std::vector<tiles::Tile> tiles = tiles::readTiles(text);
        std::size_t cells = 0;
        for (const tiles::Tile& tile : tiles) {
            check(!tile.cells.empty());
            check(tile.weight >= -tiles::largestWeight && tile.weight <= tiles::largestWeight);
            for (const tiles::Cell& c : tile.cells)
                check(c.row >= 0 && c.row < tiles::largestPictureSide && c.column >= 0 &&
                      c.column < tiles::largestPictureSide);
            cells += tile.cells.size();
        }
        if (cells > 12)
            return 0;
        const auto placements = tiles::makePlacements(tiles, {true, true});
        tiles::BuildLimits limits;
        limits.maxStates = 4096;
        limits.memoryBytes = std::uint64_t{64} << 20;
        for (bool cylinder : {false, true})
            checkSystem(
                tiles::buildTransferSystem(tiles::makeStrip(placements, 3, cylinder), limits));
    } catch (const tiles::TilesError& e) {
        check(e.line >= 0 && e.line <= lineCount(text));
        check(std::string_view(e.what()).size() > 0);
    }
    return 0;
}
