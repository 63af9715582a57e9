#include "tiles/sampling.h"

#include <gmpxx.h>

#include <algorithm>
#include <random>
#include <string>

namespace tiles {

namespace {

// counts[k][i]: the weighted number of ways from unknown i's profile to the empty
// one in exactly k columns.
std::vector<std::vector<mpz_class>> backwardCounts(const TransferSystem& system, int length) {
    const std::size_t n = system.states.size();
    std::vector<std::vector<mpz_class>> counts(static_cast<std::size_t>(length) + 1,
                                               std::vector<mpz_class>(n));
    counts[0][0] = 1;
    for (std::size_t k = 1; k < counts.size(); ++k)
        for (std::size_t i = 0; i < n; ++i) {
            mpz_class& sum = counts[k][i];
            for (std::size_t r = system.rowStart[i]; r < system.rowStart[i + 1]; ++r)
                sum += mpz_class(static_cast<long>(system.coefficients[r])) *
                       counts[k - 1][system.columns[r]];
        }
    return counts;
}

struct Filling {
    std::uint64_t next;
    mpz_class weight;  // the filling's weight times the ways on from next
    std::vector<const Move*> moves;
};

void addTiles(Tiling& tiling, const Strip& strip, int column, const std::vector<const Move*>& moves,
              const std::vector<Placement>& placements) {
    for (const Move* move : moves) {
        PlacedTile tile;
        tile.placement = move->placement;
        tile.tile = placements[move->placement].firstTile;
        for (int r = 0; r < strip.width; ++r)
            if ((move->current >> r) & 1)
                tile.cells.push_back({r, column});
        for (int j = 0; j < strip.depth; ++j)
            for (int r = 0; r < strip.width; ++r)
                if ((move->ahead >> (j * strip.width + r)) & 1)
                    tile.cells.push_back({r, column + 1 + j});
        tiling.tiles.push_back(std::move(tile));
    }
}

// A uniform integer in 0..bound−1 (bound > 0): as many random bits as bound has,
// drawn again while the number is not below it (at most twice on average). The
// standard engine makes the same draws on every machine.
mpz_class uniformBelow(const mpz_class& bound, std::mt19937_64& random) {
    const std::size_t bits = mpz_sizeinbase(bound.get_mpz_t(), 2);
    mpz_class value;
    do {
        value = 0;
        for (std::size_t done = 0; done < bits; done += 64) {
            const std::size_t take = std::min<std::size_t>(64, bits - done);
            std::uint64_t word = random();
            if (take < 64)
                word &= (std::uint64_t{1} << take) - 1;
            value <<= static_cast<mp_bitcnt_t>(take);
            static_assert(sizeof(unsigned long) == sizeof(std::uint64_t));
            value += mpz_class(static_cast<unsigned long>(word));
        }
    } while (value >= bound);
    return value;
}

}  // namespace

TilingSampler::TilingSampler(const TransferSystem& system, const std::vector<Placement>& placements,
                             int length)
    : system_(system), placements_(placements), length_(length) {
    for (const auto& moves : system.strip.movesByRow)
        for (const Move& move : moves)
            if (move.weight <= 0)
                throw TilesError(0, "sampling needs every weight to be positive");
    counts_ = backwardCounts(system, length);
    if (counts_[static_cast<std::size_t>(length)][0] == 0)
        throw TilesError(0, "the strip of width " + std::to_string(system.strip.width) +
                                " and length " + std::to_string(length) + " has no tiling");
    for (std::size_t i = 0; i < system.states.size(); ++i)
        unknownOf_.emplace(system.states[i], i);
}

Tiling TilingSampler::draw(std::uint64_t seed) const {
    std::mt19937_64 random(seed);
    Tiling tiling{system_.strip.width, length_, {}};
    std::uint64_t state = 0;
    std::vector<Filling> fillings;
    for (int column = 0; column < length_; ++column) {
        const auto& onward = counts_[static_cast<std::size_t>(length_ - column - 1)];
        fillings.clear();
        mpz_class total = 0;
        forEachFilling(
            system_.strip, state,
            [&](std::uint64_t next, std::int64_t weight, const std::vector<const Move*>& path) {
                const auto found = unknownOf_.find(canonicalState(system_.strip, next));
                if (found == unknownOf_.end() || onward[found->second] == 0)
                    return;
                Filling f{next, mpz_class(static_cast<long>(weight)) * onward[found->second], path};
                total += f.weight;
                fillings.push_back(std::move(f));
            });
        mpz_class pick = uniformBelow(total, random);
        std::size_t chosen = 0;
        while (pick >= fillings[chosen].weight) {
            pick -= fillings[chosen].weight;
            ++chosen;
        }
        addTiles(tiling, system_.strip, column, fillings[chosen].moves, placements_);
        state = fillings[chosen].next;
    }
    return tiling;
}

Tiling sampleTiling(const TransferSystem& system, const std::vector<Placement>& placements,
                    int length, std::uint64_t seed) {
    return TilingSampler(system, placements, length).draw(seed);
}

}  // namespace tiles
