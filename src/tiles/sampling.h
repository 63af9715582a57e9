// Drawing one tiling of the width × length strip with probability proportional to
// its weight, by backward counts over the transfer system (exact, with GMP).
#pragma once

#include <cstdint>
#include <vector>

#include "tiles/placements.h"
#include "tiles/transfer_system.h"

namespace tiles {

struct PlacedTile {
    std::vector<Cell> cells;  // on the strip: row 0..width−1, column 0..length−1
    std::size_t placement = 0;
    std::size_t tile = 0;     // the file's tile of that placement (for its colour)
};

// The tiles in the order of their first cells, column by column, row by row.
struct Tiling {
    int width = 0;
    int length = 0;
    std::vector<PlacedTile> tiles;
};

// Draws the tiling with the seed. Every move's weight must be positive. Throws
// TilesError when the strip of that length has no tiling.
Tiling sampleTiling(const TransferSystem& system, const std::vector<Placement>& placements,
                    int length, std::uint64_t seed);

}  // namespace tiles
