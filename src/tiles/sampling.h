// Drawing one tiling of the width × length strip with probability proportional to
// its weight, by backward counts over the transfer system: the ways on from each
// profile in the columns left.
//
// The counts grow with the length (about length · log2 of the growth rate bits each),
// so that keeping them all exactly takes memory quadratic in the length. The draw
// keeps them exactly (GMP) while that takes at most exactCountsBudget bytes, as the
// draws have always been made; beyond, it keeps them as doubles scaled by a power of
// two per column, with a proven bound on their relative error, and draws each column's
// filling with a uniform number read bit by bit: where the doubles cannot tell the
// choice (the number within the error bound of a limit, which a run of a million
// columns meets about once in a thousand runs), the exact counts of that column are
// computed afresh and decide. Either way each tiling comes with probability exactly
// proportional to its weight; the memory of the doubles is linear in the length.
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

// The most the exact counts may take (by the estimate of sampleMemoryEstimate).
inline constexpr std::uint64_t exactCountsBudget = std::uint64_t{64} << 20;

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
    bool exact = true;  // the counts are exact (`counts`), or scaled doubles
    std::vector<std::vector<mpz_class>>
        counts;  // [k][i]: ways from unknown i to empty in k columns
    // Scaled: [k·n + i] holds those ways times 2^−scale[k], to a relative error at most
    // scaledError (n unknowns).
    std::vector<double> scaled;
    std::vector<std::int32_t> scale;
    double scaledError = 0;
    std::unordered_map<std::uint64_t, std::size_t> unknownOf;
    const std::atomic<bool>* stop = nullptr;  // as BuildLimits::stop, for the draws too
};

// The bytes that the draw of that length takes at most, known before anything is
// made: the scaled counts and the tiling with its pictures (the exact counts, when they
// are kept, take at most the exact budget in place of the scaled ones).
std::uint64_t sampleMemoryEstimate(const TransferSystem& system,
                                   const std::vector<Placement>& placements, int length);

// Prepares the draws of the given length into `sampler`. Every move's weight must be
// positive; false with *fault when one is not, when the strip of that length has no
// tiling, when the counts would take more than memoryBytes (0: memoryBudget(0), three quarters of
// tileBuildMemory(); the message gives both figures, before anything is computed), or
// when `stop` (null: never) holds true before the counts are done (fault->stopped).
// The counts are kept exactly while they take at most exactBudget bytes.
bool prepareSampler(const TransferSystem& system, const std::vector<Placement>& placements,
                    int length, TilingSampler& sampler, TileFault* fault,
                    const std::atomic<bool>* stop = nullptr, std::uint64_t memoryBytes = 0,
                    std::uint64_t exactBudget = exactCountsBudget);

// The tiling that the seed draws into `tiling`; the same seed always draws the same
// tiling. False (fault->stopped) only when the sampler's stop request came first.
bool drawTiling(const TilingSampler& sampler, std::uint64_t seed, Tiling& tiling, TileFault* fault);
