#include "tiles/sampling.h"

#include <gmpxx.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

bool stopAsked(const std::atomic<bool>* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// counts[k][i]: the weighted number of ways from unknown i's profile to the empty
// one in exactly k columns. False when the stop request came first.
bool backwardCounts(const TransferSystem& system, int length, const std::atomic<bool>* stop,
                    std::vector<std::vector<mpz_class>>& counts) {
    const std::size_t n = system.states.size();
    counts.assign(static_cast<std::size_t>(length) + 1, std::vector<mpz_class>(n));
    counts[0][0] = 1;
    for (std::size_t k = 1; k < counts.size(); ++k) {
        if (stopAsked(stop)) {
            return false;
        }
        for (std::size_t i = 0; i < n; ++i) {
            mpz_class& sum = counts[k][i];
            for (std::size_t r = system.rowStart[i]; r < system.rowStart[i + 1]; ++r) {
                sum += mpz_class(static_cast<long>(system.coefficients[r])) *
                       counts[k - 1][system.columns[r]];
            }
        }
    }
    return true;
}

bool samplingStopped(TileFault* fault) {
    tileFault(fault, 0, "stopped");
    if (fault != nullptr) {
        fault->stopped = true;
    }
    return false;
}

struct Filling {
    std::uint64_t next;
    mpz_class weight;  // the filling's weight times the ways on from next
    std::vector<const ColumnMove*> moves;
};

void addTiles(Tiling& tiling, const TileStrip& strip, int column,
              const std::vector<const ColumnMove*>& moves,
              const std::vector<Placement>& placements) {
    for (const ColumnMove* move : moves) {
        PlacedTile tile;
        tile.placement = move->placement;
        tile.tile = placements[move->placement].firstTile;
        for (int r = 0; r < strip.width; ++r) {
            if ((move->current >> r) & 1) {
                tile.cells.push_back({r, column});
            }
        }
        for (int j = 0; j < strip.depth; ++j) {
            for (int r = 0; r < strip.width; ++r) {
                if ((move->ahead >> (j * strip.width + r)) & 1) {
                    tile.cells.push_back({r, column + 1 + j});
                }
            }
        }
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
            if (take < 64) {
                word &= (std::uint64_t{1} << take) - 1;
            }
            value <<= static_cast<mp_bitcnt_t>(take);
            static_assert(sizeof(unsigned long) == sizeof(std::uint64_t));
            value += mpz_class(static_cast<unsigned long>(word));
        }
    } while (value >= bound);
    return value;
}

// The fillings of the column from `state` that lead on to the empty profile in the
// columns left, each weighted by the ways on; their total into `total`. False when
// the stop request came first.
bool onwardFillings(const TilingSampler& sampler, std::uint64_t state, int column,
                    std::vector<Filling>& fillings, mpz_class& total) {
    const TileStrip& strip = sampler.system->strip;
    const auto& onward = sampler.counts[static_cast<std::size_t>(sampler.length - column - 1)];
    fillings.clear();
    total = 0;
    FillingWalk walk;
    walk.stop = sampler.stop;
    return forEachFilling(
        strip, state, walk,
        [&](std::uint64_t next, std::int64_t weight, const std::vector<const ColumnMove*>& path) {
            const auto found = sampler.unknownOf.find(canonicalState(strip, next));
            if (found == sampler.unknownOf.end() || onward[found->second] == 0) {
                return true;
            }
            Filling f{next, mpz_class(static_cast<long>(weight)) * onward[found->second], path};
            total += f.weight;
            fillings.push_back(std::move(f));
            return true;
        });
}

bool positiveMoves(const TileStrip& strip) {
    for (const auto& moves : strip.movesByRow) {
        for (const ColumnMove& move : moves) {
            if (move.weight <= 0) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

bool prepareSampler(const TransferSystem& system, const std::vector<Placement>& placements,
                    int length, TilingSampler& sampler, TileFault* fault,
                    const std::atomic<bool>* stop) {
    if (!positiveMoves(system.strip)) {
        return tileFault(fault, 0, "sampling needs every weight to be positive");
    }
    sampler = TilingSampler{&system, &placements, length, {}, {}, stop};
    if (!backwardCounts(system, length, stop, sampler.counts)) {
        return samplingStopped(fault);
    }
    if (sampler.counts[static_cast<std::size_t>(length)][0] == 0) {
        return tileFault(fault, 0,
                         "the strip of width " + std::to_string(system.strip.width) +
                             " and length " + std::to_string(length) + " has no tiling");
    }
    for (std::size_t i = 0; i < system.states.size(); ++i) {
        sampler.unknownOf.emplace(system.states[i], i);
    }
    return true;
}

bool drawTiling(const TilingSampler& sampler, std::uint64_t seed, Tiling& drawn, TileFault* fault) {
    std::mt19937_64 random(seed);
    Tiling tiling{sampler.system->strip.width, sampler.length, {}};
    std::uint64_t state = 0;
    std::vector<Filling> fillings;
    mpz_class total;
    for (int column = 0; column < sampler.length; ++column) {
        if (!onwardFillings(sampler, state, column, fillings, total)) {
            return samplingStopped(fault);
        }
        mpz_class pick = uniformBelow(total, random);
        std::size_t chosen = 0;
        while (pick >= fillings[chosen].weight) {
            pick -= fillings[chosen].weight;
            ++chosen;
        }
        addTiles(tiling, sampler.system->strip, column, fillings[chosen].moves,
                 *sampler.placements);
        state = fillings[chosen].next;
    }
    drawn = std::move(tiling);
    return true;
}
