// What a sweep of the cells takes, and the weights of the moves as residues.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "cell_transfer/cell_moves.h"
#include "cell_transfer/frontier_sets.h"
#include "modular/residues.h"

// The most primes a sweep carries at once; a streamed plan's (whose every sweep merges
// the rows' keys again) more. One above a power of two, so that the check prime rides
// in the sweep of the primes the bound needs rather than in a sweep of its own.
inline constexpr std::size_t largestPrimesPerSweep = 9;
inline constexpr std::size_t largestStreamedPrimesPerSweep = 17;

// The slots of a row below which a thread sweeps it alone: a share of fewer costs
// about as much to hand out as to sweep. The threads of a sweep, of the frontier
// stream and of the growth's column steps each take at least this many.
inline constexpr std::size_t slotsPerThread = std::size_t{1} << 14;

struct SweepRequest {
    const CellStrip* strip = nullptr;
    const FrontierPlan* plan = nullptr;
    std::vector<std::uint64_t> primes;  // 1 to largestPrimesPerSweep (streamed: largestStreamedPrimesPerSweep)
    int length = 0;                     // the counts a(0) ... a(length)
    std::size_t threads = 1;
    // Called on the calling thread now and then with the cells done and in all.
    std::function<void(std::size_t done, std::size_t cells)> progress;
    const std::atomic<bool>* stop = nullptr;  // when set, the sweep stops: no residues
};

// factors[row][move · primes + k]: the weight of the row's move modulo the k-th prime.
std::vector<std::vector<ModularFactor>> moveFactors(const CellStrip& strip,
                                                 const std::vector<std::uint64_t>& primes);

// The residues of a(0) = 1, the rest zero: residues[n·primes + k].
std::vector<std::uint64_t> firstResidues(const SweepRequest& request);

// A slot's residues, copied word by word (a call to memmove costs more for so few).
template <std::size_t Primes>
inline void copyResidues(const std::uint64_t* from, std::uint64_t* to) {
    for (std::size_t k = 0; k < Primes; ++k) {
        to[k] = from[k];
    }
}

// sum = factor · value, or sum + factor · value when `started`, for every prime;
// `unit` when the factor is 1.
template <std::size_t Primes>
inline void addResidues(bool unit, const ModularFactor* factors,
                        const std::array<std::uint64_t, Primes>& p, const std::uint64_t* value,
                        bool started, std::array<std::uint64_t, Primes>& sum) {
    if (unit && !started) {
        copyResidues<Primes>(value, sum.data());
    } else if (unit) {
        for (std::size_t k = 0; k < Primes; ++k) {
            sum[k] = addModulo(sum[k], value[k], p[k]);
        }
    } else {
        for (std::size_t k = 0; k < Primes; ++k) {
            sum[k] = addScaledResidue(started ? sum[k] : 0, factors[k], value[k], p[k]);
        }
    }
}
