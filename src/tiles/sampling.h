// Drawing one tiling of the width × length strip with probability proportional to
// its weight, by backward counts over the transfer system (exact, with GMP).
#pragma once

#include <gmpxx.h>

#include <atomic>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "tiles/placements.h"
#include "tiles/transfer_system.h"

// The longest strip drawn: 1 to this many columns.
inline constexpr int longestSampleLength = 1000000;

struct PlacedTile {
    std::vector<TileCell> cells;  // on the strip: row 0..width−1, column 0..length−1
    std::size_t placement = 0;
    std::size_t tile = 0;  // the file's tile of that placement (for its colour)
};

// The tiles in the order of their first cells, column by column, row by row.
struct Tiling {
    int width = 0;
    int length = 0;
    std::vector<PlacedTile> tiles;
};

// What every draw of one length needs: the backward counts, made once. The system
// and the placements must outlive it.
struct TilingSampler {
    const TransferSystem* system = nullptr;
    const std::vector<Placement>* placements = nullptr;
    int length = 0;
    std::vector<std::vector<mpz_class>>
        counts;  // [k][i]: ways from unknown i to empty in k columns
    std::unordered_map<std::uint64_t, std::size_t> unknownOf;
    const std::atomic<bool>* stop = nullptr;  // as BuildLimits::stop, for the draws too
};

// Prepares the draws of the given length into `sampler`. Every move's weight must be
// positive; false with *fault when one is not, when the strip of that length has no
// tiling, or when `stop` (null: never) holds true before the counts are done
// (fault->stopped).
bool prepareSampler(const TransferSystem& system, const std::vector<Placement>& placements,
                    int length, TilingSampler& sampler, TileFault* fault,
                    const std::atomic<bool>* stop = nullptr);

// The tiling that the seed draws into `tiling`; the same seed always draws the same
// tiling. False (fault->stopped) only when the sampler's stop request came first.
bool drawTiling(const TilingSampler& sampler, std::uint64_t seed, Tiling& tiling, TileFault* fault);
