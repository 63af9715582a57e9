#include "tiles/sampling.h"

#include <gmpxx.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace {

bool stopAsked(const std::atomic<bool>* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// One column more: next[i], the weighted number of ways from unknown i's profile to
// the empty one in k + 1 columns, from `previous`, those in k columns.
void exactStep(const TransferSystem& system, const std::vector<mpz_class>& previous,
               std::vector<mpz_class>& next) {
    for (std::size_t i = 0; i < next.size(); ++i) {
        mpz_class& sum = next[i];
        sum = 0;
        for (std::size_t r = system.rowStart[i]; r < system.rowStart[i + 1]; ++r) {
            sum +=
                mpz_class(static_cast<long>(system.coefficients[r])) * previous[system.columns[r]];
        }
    }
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
        exactStep(system, counts[k - 1], counts[k]);
    }
    return true;
}

// The counts of k columns alone, made afresh with two vectors. False on the stop.
bool exactCountsAt(const TransferSystem& system, int k, const std::atomic<bool>* stop,
                   std::vector<mpz_class>& counts) {
    std::vector<mpz_class> previous(system.states.size());
    counts.assign(system.states.size(), 0);
    counts[0] = 1;
    for (int done = 0; done < k; ++done) {
        if (stopAsked(stop)) {
            return false;
        }
        std::swap(previous, counts);
        exactStep(system, previous, counts);
    }
    return true;
}

constexpr double unitRoundoff = 0x1p-53;
// Scaled counts below this (the largest of their column being 0.5 to 1) would lose
// their relative accuracy in the doubles: the exact counts are kept instead.
constexpr double smallestScaled = 0x1p-960;

// γ_m of floating-point error analysis: a sum of m positive products, each rounded, is
// within a relative γ_m of its exact value.
double gamma(std::size_t m) {
    const double mu = static_cast<double>(m) * unitRoundoff;
    return mu / (1 - mu);
}

std::size_t longestRow(const TransferSystem& system) {
    std::size_t longest = 0;
    for (std::size_t i = 0; i + 1 < system.rowStart.size(); ++i) {
        longest = std::max(longest, system.rowStart[i + 1] - system.rowStart[i]);
    }
    return longest;
}

struct ScaledOutcome {
    bool tooSmall = false;  // a count fell below smallestScaled
    double exactBytes = 0;  // what the exact counts would take
};

// The scaled counts into the sampler, the bytes of the exact ones into the outcome.
// False when the stop request came first.
bool scaledCounts(const TransferSystem& system, int length, const std::atomic<bool>* stop,
                  TilingSampler& sampler, ScaledOutcome& outcome) {
    const std::size_t n = system.states.size();
    const auto columns = static_cast<std::size_t>(length) + 1;
    sampler.scaled.assign(columns * n, 0.0);
    sampler.scale.assign(columns, 0);
    sampler.scaled[0] = 1.0;
    outcome.exactBytes = static_cast<double>(columns * n * sizeof(mpz_class));
    for (std::size_t k = 1; k < columns; ++k) {
        if (stopAsked(stop)) {
            return false;
        }
        const double* previous = &sampler.scaled[(k - 1) * n];
        double* next = &sampler.scaled[k * n];
        double largest = 0;
        for (std::size_t i = 0; i < n; ++i) {
            double sum = 0;
            for (std::size_t r = system.rowStart[i]; r < system.rowStart[i + 1]; ++r) {
                sum += static_cast<double>(system.coefficients[r]) * previous[system.columns[r]];
            }
            next[i] = sum;
            largest = std::max(largest, sum);
        }
        const int shift = largest > 0 ? std::ilogb(largest) + 1 : 0;
        sampler.scale[k] = sampler.scale[k - 1] + shift;
        for (std::size_t i = 0; i < n; ++i) {
            next[i] = std::ldexp(next[i], -shift);  // exact: a power of two
            if (next[i] > 0) {
                outcome.tooSmall = outcome.tooSmall || next[i] < smallestScaled;
                outcome.exactBytes += (std::log2(next[i]) + sampler.scale[k]) / 8 + 8;
            }
        }
    }
    // Each column multiplies the error by at most 1 + γ_m (m the longest row plus the
    // rounding of each product); (1 + γ)^L − 1 ≤ e^(Lγ) − 1, with room for the
    // rounding of this bound itself.
    sampler.scaledError =
        std::expm1(static_cast<double>(length) * gamma(longestRow(system) + 1)) * 1.01 +
        unitRoundoff;
    return true;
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

// Calls visit(next, weight, unknown, path) for each filling of the column from
// `state` whose next profile is an unknown with ways on (waysOn(unknown) nonzero).
// False when the stop request came first.
template <typename WaysOn, typename Visit>
bool forEachOnwardFilling(const TilingSampler& sampler, std::uint64_t state, WaysOn waysOn,
                          Visit visit) {
    const TileStrip& strip = sampler.system->strip;
    FillingWalk walk;
    walk.stop = sampler.stop;
    return forEachFilling(
        strip, state, walk,
        [&](std::uint64_t next, std::int64_t weight, const std::vector<const ColumnMove*>& path) {
            const auto found = sampler.unknownOf.find(canonicalState(strip, next));
            if (found != sampler.unknownOf.end() && waysOn(found->second) != 0) {
                visit(next, weight, found->second, path);
            }
            return true;
        });
}

// The fillings of the column from `state` that lead on to the empty profile in the
// columns left, each weighted by the ways on; their total into `total`. False when
// the stop request came first.
bool onwardFillings(const TilingSampler& sampler, std::uint64_t state, int column,
                    std::vector<Filling>& fillings, mpz_class& total) {
    const auto& onward = sampler.counts[static_cast<std::size_t>(sampler.length - column - 1)];
    fillings.clear();
    total = 0;
    return forEachOnwardFilling(
        sampler, state, [&](std::size_t unknown) { return sgn(onward[unknown]); },
        [&](std::uint64_t next, std::int64_t weight, std::size_t unknown,
            const std::vector<const ColumnMove*>& path) {
            Filling f{next, mpz_class(static_cast<long>(weight)) * onward[unknown], path};
            total += f.weight;
            fillings.push_back(std::move(f));
        });
}

// One filling of the scaled draw: its weight, the unknown it leads to and its share,
// the weight times the scaled ways on.
struct ScaledFilling {
    std::uint64_t next;
    std::int64_t weight;
    std::size_t unknown;
    double share;
    std::vector<const ColumnMove*> moves;
};

bool scaledFillings(const TilingSampler& sampler, std::uint64_t state, std::size_t onwardColumns,
                    std::vector<ScaledFilling>& fillings) {
    const std::size_t n = sampler.system->states.size();
    const double* onward = &sampler.scaled[onwardColumns * n];
    fillings.clear();
    return forEachOnwardFilling(
        sampler, state, [&](std::size_t unknown) { return onward[unknown] != 0 ? 1 : 0; },
        [&](std::uint64_t next, std::int64_t weight, std::size_t unknown,
            const std::vector<const ColumnMove*>& path) {
            fillings.push_back(
                {next, weight, unknown, static_cast<double>(weight) * onward[unknown], path});
        });
}

// The choice among the fillings from `first` on by the exact ways on, the uniform
// number being 0.bits (`bits` of them known), more bits drawn as the choice needs them.
// False on the stop request.
bool exactChoice(const TilingSampler& sampler, std::size_t onwardColumns,
                 const std::vector<ScaledFilling>& fillings, std::size_t first, std::uint64_t word,
                 std::mt19937_64& random, std::size_t& chosen) {
    std::vector<mpz_class> onward;
    if (!exactCountsAt(*sampler.system, static_cast<int>(onwardColumns), sampler.stop, onward)) {
        return false;
    }
    std::vector<mpz_class> upTo(fillings.size());  // the weights up to each filling
    mpz_class sum = 0;
    for (std::size_t f = 0; f < fillings.size(); ++f) {
        sum += mpz_class(static_cast<long>(fillings[f].weight)) * onward[fillings[f].unknown];
        upTo[f] = sum;
    }
    static_assert(sizeof(unsigned long) == sizeof(std::uint64_t));
    mpz_class value(static_cast<unsigned long>(word));
    mp_bitcnt_t bits = 64;
    for (chosen = first; chosen + 1 < fillings.size();) {
        mpz_class limit = upTo[chosen] << bits;  // 0.bits < upTo/sum: value·sum < limit
        if ((value + 1) * sum <= limit) {
            return true;
        }
        if (value * sum >= limit) {
            ++chosen;
            continue;
        }
        value = (value << 64) + mpz_class(static_cast<unsigned long>(random()));
        bits += 64;
    }
    return true;
}

// The filling that the scaled draw chooses: the first whose share of the total, up to
// it, lies above the uniform number; the doubles decide where the error bound leaves
// no doubt, the exact counts elsewhere. False on the stop request.
bool scaledChoice(const TilingSampler& sampler, std::size_t onwardColumns,
                  const std::vector<ScaledFilling>& fillings, std::mt19937_64& random,
                  std::size_t& chosen) {
    std::vector<double> upTo(fillings.size());
    double total = 0;
    for (std::size_t f = 0; f < fillings.size(); ++f) {
        total += fillings[f].share;
        upTo[f] = total;
    }
    // Every sum up to a filling is within a relative eta of the exact one, scaled.
    const double u = unitRoundoff;
    const double eta =
        (1 + sampler.scaledError) * (1 + u) * (1 + u) * (1 + gamma(fillings.size())) - 1;
    const double margin = 3 * eta + 8 * u;
    const std::uint64_t word = random();
    const double low = std::ldexp(static_cast<double>(word >> 11), -53);  // exact
    const double high = std::ldexp(static_cast<double>((word >> 11) + 1), -53);
    for (chosen = 0; chosen + 1 < fillings.size(); ++chosen) {
        const double ratio = upTo[chosen] / total;
        const bool tiny = ratio < 0x1p-900;
        const double below = tiny ? 0.0 : ratio - ratio * margin;
        const double above = tiny ? 0x1p-899 : ratio + ratio * margin;
        if (eta < 1e-3 && high <= below) {
            return true;
        }
        if (eta < 1e-3 && low >= above) {
            continue;
        }
        return exactChoice(sampler, onwardColumns, fillings, chosen, word, random, chosen);
    }
    return true;
}

bool drawScaled(const TilingSampler& sampler, std::mt19937_64& random, Tiling& tiling) {
    std::uint64_t state = 0;
    std::vector<ScaledFilling> fillings;
    for (int column = 0; column < sampler.length; ++column) {
        const auto onwardColumns = static_cast<std::size_t>(sampler.length - column - 1);
        std::size_t chosen = 0;
        if (stopAsked(sampler.stop) || !scaledFillings(sampler, state, onwardColumns, fillings) ||
            !scaledChoice(sampler, onwardColumns, fillings, random, chosen)) {
            return false;
        }
        addTiles(tiling, sampler.system->strip, column, fillings[chosen].moves,
                 *sampler.placements);
        state = fillings[chosen].next;
    }
    return true;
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

std::uint64_t sampleMemoryEstimate(const TransferSystem& system,
                                   const std::vector<Placement>& placements, int length) {
    const auto columns = static_cast<std::uint64_t>(length) + 1;
    const std::uint64_t counts =
        columns * (system.states.size() * sizeof(double) + sizeof(std::int32_t));
    std::size_t smallest = 1;
    if (!placements.empty()) {
        smallest = placements.front().cells.size();
        for (const Placement& placement : placements) {
            smallest = std::min(smallest, placement.cells.size());
        }
    }
    // Each tile's record with the allocator's share, each cell in it, and the
    // characters of the pictures (about 52 bytes a cell in the SVG, held twice while
    // it is made).
    const std::uint64_t cells =
        static_cast<std::uint64_t>(system.strip.width) * static_cast<std::uint64_t>(length);
    const std::uint64_t tiles = cells / std::max<std::size_t>(smallest, 1);
    return counts + tiles * (sizeof(PlacedTile) + 16) + cells * (sizeof(TileCell) + 112);
}

namespace {

std::string megabytes(double bytes) {
    return std::to_string(static_cast<std::uint64_t>(std::ceil(bytes / (1 << 20)))) + " MB";
}

bool tooLarge(TileFault* fault, int length, double bytes, std::uint64_t memoryBytes) {
    return tileFault(fault, 0,
                     "the draw of length " + std::to_string(length) + " takes about " +
                         megabytes(bytes) + " (its counts and the tiling), more than the " +
                         megabytes(static_cast<double>(memoryBytes)) + " this process may use");
}

// The counts of the draws, scaled, or exact while they take at most exactCountsBudget.
bool makeCounts(const TransferSystem& system, const std::vector<Placement>& placements, int length,
                std::uint64_t memoryBytes, std::uint64_t exactBudget, TilingSampler& sampler,
                TileFault* fault) {
    const std::uint64_t scaledBytes =
        sampleMemoryEstimate(system, placements, length);  // and the tiling
    if (scaledBytes > memoryBytes) {
        return tooLarge(fault, length, static_cast<double>(scaledBytes), memoryBytes);
    }
    ScaledOutcome outcome;
    if (!scaledCounts(system, length, sampler.stop, sampler, outcome)) {
        return tileStopped(fault);
    }
    if (outcome.exactBytes > static_cast<double>(exactBudget) && !outcome.tooSmall) {
        sampler.exact = false;
        return true;
    }
    if (outcome.exactBytes > static_cast<double>(memoryBytes)) {
        return tooLarge(fault, length, outcome.exactBytes, memoryBytes);
    }
    sampler.scaled = {};
    sampler.scale = {};
    sampler.exact = true;
    return backwardCounts(system, length, sampler.stop, sampler.counts) || tileStopped(fault);
}

}  // namespace

bool prepareSampler(const TransferSystem& system, const std::vector<Placement>& placements,
                    int length, TilingSampler& sampler, TileFault* fault,
                    const std::atomic<bool>* stop, std::uint64_t memoryBytes,
                    std::uint64_t exactBudget) {
    if (!positiveMoves(system.strip)) {
        return tileFault(fault, 0, "sampling needs every weight to be positive");
    }
    sampler = TilingSampler{};
    sampler.system = &system;
    sampler.placements = &placements;
    sampler.length = length;
    sampler.stop = stop;
    if (!makeCounts(system, placements, length,
                    memoryBudget(memoryBytes), exactBudget,
                    sampler, fault)) {
        return false;
    }
    const bool none =
        sampler.exact
            ? sampler.counts[static_cast<std::size_t>(length)][0] == 0
            : sampler.scaled[static_cast<std::size_t>(length) * system.states.size()] == 0;
    if (none) {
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
    if (!sampler.exact) {
        if (!drawScaled(sampler, random, tiling)) {
            return tileStopped(fault);
        }
        drawn = std::move(tiling);
        return true;
    }
    std::uint64_t state = 0;
    std::vector<Filling> fillings;
    mpz_class total;
    for (int column = 0; column < sampler.length; ++column) {
        if (stopAsked(sampler.stop) || !onwardFillings(sampler, state, column, fillings, total)) {
            return tileStopped(fault);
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
