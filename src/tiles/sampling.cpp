#include "tiles/sampling.h"

#include <gmpxx.h>

#include <string>
#include <unordered_map>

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

void addTiles(Tiling& tiling, const Strip& strip, int column,
              const std::vector<const Move*>& moves, const std::vector<Placement>& placements) {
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

}  // namespace

Tiling sampleTiling(const TransferSystem& system, const std::vector<Placement>& placements,
                    int length, std::uint64_t seed) {
    for (const auto& moves : system.strip.movesByRow)
        for (const Move& move : moves)
            if (move.weight <= 0)
                throw TilesError(0, "sampling needs every weight to be positive");
    const auto counts = backwardCounts(system, length);
    const int width = system.strip.width;
    if (counts[static_cast<std::size_t>(length)][0] == 0)
        throw TilesError(0, "the strip of width " + std::to_string(width) + " and length " +
                                std::to_string(length) + " has no tiling");
    std::unordered_map<std::uint64_t, std::size_t> unknownOf;
    for (std::size_t i = 0; i < system.states.size(); ++i)
        unknownOf.emplace(system.states[i], i);
    gmp_randclass random(gmp_randinit_mt);
    random.seed(mpz_class(std::to_string(seed)));
    Tiling tiling{width, length, {}};
    std::uint64_t state = 0;
    for (int column = 0; column < length; ++column) {
        const auto& onward = counts[static_cast<std::size_t>(length - column - 1)];
        std::vector<Filling> fillings;
        mpz_class total = 0;
        forEachFilling(system.strip, state,
                       [&](std::uint64_t next, std::int64_t weight, const std::vector<const Move*>& path) {
                           const auto found = unknownOf.find(canonicalState(system.strip, next));
                           if (found == unknownOf.end() || onward[found->second] == 0)
                               return;
                           Filling f{next, mpz_class(static_cast<long>(weight)) * onward[found->second], path};
                           total += f.weight;
                           fillings.push_back(std::move(f));
                       });
        mpz_class pick = random.get_z_range(total);
        std::size_t chosen = 0;
        while (pick >= fillings[chosen].weight) {
            pick -= fillings[chosen].weight;
            ++chosen;
        }
        addTiles(tiling, system.strip, column, fillings[chosen].moves, placements);
        state = fillings[chosen].next;
    }
    return tiling;
}

}  // namespace tiles
