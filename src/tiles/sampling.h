// Drawing one tiling of the width × length strip with probability proportional to
// its weight, by backward counts over the transfer system (exact, with GMP).
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "tiles/placements.h"
#include "tiles/transfer_system.h"

namespace tiles {

struct PlacedTile {
    std::vector<Cell> cells;  // on the strip: row 0..width−1, column 0..length−1
    std::size_t placement = 0;
    std::size_t tile = 0;  // the file's tile of that placement (for its colour)
};

// The tiles in the order of their first cells, column by column, row by row.
struct Tiling {
    int width = 0;
    int length = 0;
    std::vector<PlacedTile> tiles;
};

// Draws tilings of one length: the backward counts are made once, each draw then
// walks the columns. The system and the placements must outlive the sampler.
class TilingSampler {
  public:
    // Every move's weight must be positive. Throws TilesError when the strip of that
    // length has no tiling.
    TilingSampler(const TransferSystem& system, const std::vector<Placement>& placements,
                  int length);
    // The tiling that the seed draws; the same seed always draws the same tiling.
    Tiling draw(std::uint64_t seed) const;

  private:
    const TransferSystem& system_;
    const std::vector<Placement>& placements_;
    int length_;
    std::vector<std::vector<mpz_class>>
        counts_;  // [k][i]: ways from unknown i to empty in k columns
    std::unordered_map<std::uint64_t, std::size_t> unknownOf_;
};

// One draw: TilingSampler(system, placements, length).draw(seed).
Tiling sampleTiling(const TransferSystem& system, const std::vector<Placement>& placements,
                    int length, std::uint64_t seed);

}  // namespace tiles
