#include "cell_transfer/dense_sweep.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "runtime/team_threads.h"

namespace {

// A move of one cell as a block sees it: the local bits it needs set in the target
// (lands), of which the current cell's bit means the move reaches the farthest cell.
struct LocalTerm {
    std::uint64_t lands = 0;
    bool unit = false;
    const CellFactor* factors = nullptr;
};

struct LocalStep {
    std::uint64_t current = 0;  // the local bit of the current cell
    std::vector<LocalTerm> terms;
};

// A run of cells within one column and the window of positions it changes.
struct CellRun {
    std::size_t first = 0;
    std::size_t end = 0;
    std::uint64_t window = 0;
};

std::uint64_t rotated(std::uint64_t bits, int by, int width) {
    if (width == 0) {
        return 0;
    }
    const std::uint64_t all = width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
    by %= width;
    return by == 0 ? bits & all : ((bits << by) | (bits >> (width - by))) & all;
}

// The positions the cell changes: its own and those its moves reach.
std::uint64_t cellPositions(const CellStrip& strip, std::size_t cell) {
    const int bits = strip.stateBits;
    const int turn = static_cast<int>(cell % static_cast<std::size_t>(std::max(bits, 1)));
    std::uint64_t reach = 1;
    for (const CellMove& move : strip.movesByRow[cell % strip.movesByRow.size()]) {
        reach |= move.mask & ((std::uint64_t{1} << bits) - 1);
    }
    return rotated(reach, turn, bits);
}

// The runs of cells of the whole sweep: as long as their window stays narrow, never
// across the end of a column (where a count is read).
std::vector<CellRun> cellRuns(const CellStrip& strip, std::size_t cells) {
    std::vector<CellRun> runs;
    const std::size_t width = strip.movesByRow.size();
    for (std::size_t cell = 0; cell < cells;) {
        CellRun run{cell, cell, 0};
        while (run.end < cells) {
            const std::uint64_t window = run.window | cellPositions(strip, run.end);
            if (std::popcount(window) > largestBlockWindow && run.end > run.first) {
                break;
            }
            run.window = window;
            ++run.end;
            if (run.end % width == 0) {
                break;
            }
        }
        runs.push_back(run);
        cell = run.end;
    }
    return runs;
}

// The local bits of positions within the window: position q is bit popcount(window
// below q).
std::uint64_t localBits(std::uint64_t positions, std::uint64_t window) {
    std::uint64_t local = 0;
    for (std::uint64_t rest = positions; rest != 0; rest &= rest - 1) {
        const int q = std::countr_zero(rest);
        local |= std::uint64_t{1} << std::popcount(window & ((std::uint64_t{1} << q) - 1));
    }
    return local;
}

LocalStep localStep(const CellStrip& strip, const std::vector<std::vector<CellFactor>>& factors,
                    std::size_t primes, std::size_t cell, std::uint64_t window) {
    const int bits = strip.stateBits;
    const int turn = static_cast<int>(cell % static_cast<std::size_t>(std::max(bits, 1)));
    const std::size_t row = cell % strip.movesByRow.size();
    LocalStep step;
    step.current = localBits(rotated(1, turn, bits), window);
    const auto& moves = strip.movesByRow[row];
    for (std::size_t m = 0; m < moves.size(); ++m) {
        const std::uint64_t inner = moves[m].mask & ((std::uint64_t{1} << bits) - 1) & ~1ull;
        std::uint64_t lands = localBits(rotated(inner, turn, bits), window);
        if ((moves[m].mask >> bits) != 0) {
            lands |= step.current;  // it covers the farthest cell, which enters there
        }
        step.terms.push_back({lands, moves[m].weight == 1, factors[row].data() + m * primes});
    }
    return step;
}

struct DenseSweep {
    const SweepRequest& request;
    std::vector<std::vector<CellFactor>> factors;
    std::vector<std::uint64_t> values;  // slot · primes + k, each slot a turned frontier
};

// sum = value (when `started` is false) or sum + factor · value, for every prime.
template <std::size_t Primes>
void addTerm(const LocalTerm& term, const std::array<std::uint64_t, Primes>& p,
             const std::uint64_t* value, bool started, std::array<std::uint64_t, Primes>& sum) {
    if (term.unit && !started) {
        std::copy_n(value, Primes, sum.begin());
    } else if (term.unit) {
        for (std::size_t k = 0; k < Primes; ++k) {
            sum[k] = cellAdd(sum[k], value[k], p[k]);
        }
    } else {
        for (std::size_t k = 0; k < Primes; ++k) {
            sum[k] = cellAddScaled(started ? sum[k] : 0, term.factors[k], value[k], p[k]);
        }
    }
}

// One cell on a block's buffer: each target the sum over its predecessors, the first
// of them copied rather than added.
template <std::size_t Primes>
void stepBlock(const LocalStep& step, const std::array<std::uint64_t, Primes>& p,
               std::size_t slots, const std::uint64_t* before, std::uint64_t* after) {
    for (std::uint64_t target = 0; target < slots; ++target) {
        std::array<std::uint64_t, Primes> sum{};
        bool started = (target & step.current) == 0;
        if (started) {
            std::copy_n(before + (target | step.current) * Primes, Primes, sum.begin());
        }
        for (const LocalTerm& term : step.terms) {
            if ((target & (term.lands | step.current)) == term.lands) {
                addTerm<Primes>(term, p, before + (target ^ term.lands) * Primes, started, sum);
                started = true;
            }
        }
        std::copy(sum.begin(), sum.end(), after + target * Primes);
    }
}

// The blocks [from, to) of the run: gathered, stepped through the run's cells,
// scattered back.
template <std::size_t Primes>
void sweepBlocks(DenseSweep& sweep, const std::vector<LocalStep>& steps, std::uint64_t window,
                 std::size_t from, std::size_t to) {
    const int bits = sweep.request.strip->stateBits;
    const std::uint64_t all = (std::uint64_t{1} << bits) - 1;
    const std::uint64_t outside = all & ~window;
    const std::size_t slots = std::size_t{1} << std::popcount(window);
    std::vector<std::uint64_t> offsets(slots);
    for (std::size_t local = 0, subset = 0; local < slots; ++local) {
        offsets[local] = subset;
        subset = (subset - window) & window;  // the next subset of the window
    }
    std::array<std::uint64_t, Primes> p{};
    std::copy(sweep.request.primes.begin(), sweep.request.primes.begin() + Primes, p.begin());
    std::vector<std::uint64_t> a(slots * Primes), b(slots * Primes);
    std::uint64_t base = 0;
    for (std::size_t block = 0; block < from; ++block) {
        base = (base - outside) & outside;
    }
    for (std::size_t block = from; block < to; ++block, base = (base - outside) & outside) {
        std::uint64_t* values = sweep.values.data();
        for (std::size_t local = 0; local < slots; ++local) {
            std::copy_n(values + (base | offsets[local]) * Primes, Primes, a.data() + local * Primes);
        }
        for (const LocalStep& step : steps) {
            stepBlock<Primes>(step, p, slots, a.data(), b.data());
            std::swap(a, b);
        }
        for (std::size_t local = 0; local < slots; ++local) {
            std::copy_n(a.data() + local * Primes, Primes, values + (base | offsets[local]) * Primes);
        }
    }
}

template <std::size_t Primes>
void sweepRun(DenseSweep& sweep, const CellRun& run) {
    std::vector<LocalStep> steps;
    for (std::size_t cell = run.first; cell < run.end; ++cell) {
        steps.push_back(localStep(*sweep.request.strip, sweep.factors, Primes, cell, run.window));
    }
    const int outsideBits = sweep.request.strip->stateBits - std::popcount(run.window);
    const std::size_t blocks = std::size_t{1} << outsideBits;
    const std::size_t parts = std::clamp<std::size_t>(blocks, 1, sweep.request.threads);
    runParts(parts, [&](std::size_t part) {
        sweepBlocks<Primes>(sweep, steps, run.window, blocks * part / parts,
                            blocks * (part + 1) / parts);
    });
}

using RunKernel = void (*)(DenseSweep&, const CellRun&);

template <std::size_t... Counts>
RunKernel runKernelFor(std::size_t primes, std::index_sequence<Counts...>) {
    RunKernel kernel = nullptr;
    ((kernel = primes == Counts + 1 ? &sweepRun<Counts + 1> : kernel), ...);
    return kernel;
}

}  // namespace

bool blockedSweepFits(const CellStrip& strip) {
    if (strip.stateBits == 0) {
        return false;  // no position for the current cell to be covered at
    }
    for (std::size_t row = 0; row < strip.movesByRow.size(); ++row) {
        if (std::popcount(cellPositions(strip, row)) > largestBlockWindow) {
            return false;
        }
    }
    return true;
}

std::vector<std::uint64_t> sweepDenseResidues(const SweepRequest& request) {
    const std::size_t primes = request.primes.size();
    DenseSweep sweep{request, moveFactors(*request.strip, request.primes),
                     std::vector<std::uint64_t>(request.plan->largestRow * primes, 0)};
    std::fill(sweep.values.begin(), sweep.values.begin() + static_cast<std::ptrdiff_t>(primes), 1);
    std::vector<std::uint64_t> residues = firstResidues(request);
    const std::size_t width = request.strip->movesByRow.size();
    const std::size_t cells = width * static_cast<std::size_t>(request.length);
    const RunKernel kernel =
        runKernelFor(primes, std::make_index_sequence<largestPrimesPerSweep>());
    for (const CellRun& run : cellRuns(*request.strip, cells)) {
        kernel(sweep, run);
        if (run.end % width == 0) {
            // The empty frontier is slot 0 whatever the turn.
            std::copy_n(sweep.values.begin(), primes,
                        residues.begin() + static_cast<std::ptrdiff_t>(run.end / width * primes));
        }
        if (request.progress) {
            request.progress(run.end, cells);
        }
    }
    return residues;
}
