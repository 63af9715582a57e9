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
    const ModularFactor* factors = nullptr;
};

// The moves of a cell: those that leave the farthest cell empty give targets whose
// current bit is clear, those that cover it targets whose current bit is set.
struct LocalStep {
    std::uint64_t current = 0;  // the local bit of the current cell
    std::vector<LocalTerm> open;
    std::vector<LocalTerm> far;
    bool unit = true;  // every weight is 1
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

LocalStep localStep(const CellStrip& strip, const std::vector<std::vector<ModularFactor>>& factors,
                    std::size_t primes, std::size_t cell, std::uint64_t window) {
    const int bits = strip.stateBits;
    const int turn = static_cast<int>(cell % static_cast<std::size_t>(std::max(bits, 1)));
    const std::size_t row = cell % strip.movesByRow.size();
    LocalStep step;
    step.current = localBits(rotated(1, turn, bits), window);
    const auto& moves = strip.movesByRow[row];
    for (std::size_t m = 0; m < moves.size(); ++m) {
        const std::uint64_t inner = moves[m].mask & ((std::uint64_t{1} << bits) - 1) & ~1ull;
        const bool far = (moves[m].mask >> bits) != 0;
        // One that covers the farthest cell sets the current cell's bit, where it enters.
        const std::uint64_t lands =
            localBits(rotated(inner, turn, bits), window) | (far ? step.current : 0);
        const LocalTerm term{lands, moves[m].weight == 1, factors[row].data() + m * primes};
        step.unit = step.unit && term.unit;
        (far ? step.far : step.open).push_back(term);
    }
    return step;
}

struct DenseSweep {
    const SweepRequest& request;
    std::vector<std::vector<ModularFactor>> factors;
    std::vector<std::uint64_t> values;  // slot · primes + k, each slot a turned frontier
};

// The target's value: `first` (when not null) plus the sum over the terms whose bits
// the target has of weight times the value of the target without them.
template <std::size_t Primes, bool Unit>
void addTerms(const std::vector<LocalTerm>& terms, const std::array<std::uint64_t, Primes>& p,
              std::uint64_t target, const std::uint64_t* before, const std::uint64_t* first,
              std::uint64_t* after) {
    std::array<std::uint64_t, Primes> sum{};
    bool started = first != nullptr;
    if (started) {
        copyResidues<Primes>(first, sum.data());
    }
    for (const LocalTerm& term : terms) {
        if ((target & term.lands) == term.lands) {
            addResidues<Primes>(Unit || term.unit, term.factors, p,
                                before + (target ^ term.lands) * Primes, started, sum);
            started = true;
        }
    }
    copyResidues<Primes>(sum.data(), after + target * Primes);
}

// One cell on a block's buffer: each target the sum over its predecessors, the first
// of them copied rather than added. A target with the current bit clear has the
// frontier that covered the cell already (the target with that bit set, before) and
// the moves that leave the farthest cell empty; one with it set, the others.
template <std::size_t Primes, bool Unit>
void stepBlock(const LocalStep& step, const std::array<std::uint64_t, Primes>& p, std::size_t slots,
               const std::uint64_t* before, std::uint64_t* after) {
    const std::uint64_t current = step.current;
    for (std::uint64_t high = 0; high < slots; high += 2 * current) {
        for (std::uint64_t target = high; target < high + current; ++target) {
            addTerms<Primes, Unit>(step.open, p, target, before,
                                   before + (target + current) * Primes, after);
        }
        for (std::uint64_t target = high + current; target < high + 2 * current; ++target) {
            addTerms<Primes, Unit>(step.far, p, target, before, nullptr, after);
        }
    }
}

// A part's two block buffers, given by the calling thread so that no thread of the
// team allocates.
struct BlockBuffers {
    std::vector<std::uint64_t> a;
    std::vector<std::uint64_t> b;
};

// The blocks [from, to) of the run: gathered, stepped through the run's cells,
// scattered back. offsets[local] is the mask of the window's local slot.
template <std::size_t Primes>
void sweepBlocks(DenseSweep& sweep, const std::vector<LocalStep>& steps, std::uint64_t window,
                 const std::vector<std::uint64_t>& offsets, BlockBuffers& buffers, std::size_t from,
                 std::size_t to) {
    const int bits = sweep.request.strip->stateBits;
    const std::uint64_t outside = ((std::uint64_t{1} << bits) - 1) & ~window;
    const std::size_t slots = offsets.size();
    std::array<std::uint64_t, Primes> p{};
    std::copy(sweep.request.primes.begin(), sweep.request.primes.begin() + Primes, p.begin());
    std::uint64_t base = 0;
    for (std::size_t block = 0; block < from; ++block) {
        base = (base - outside) & outside;
    }
    std::uint64_t* values = sweep.values.data();
    for (std::size_t block = from; block < to; ++block, base = (base - outside) & outside) {
        std::uint64_t* a = buffers.a.data();
        std::uint64_t* b = buffers.b.data();
        for (std::size_t local = 0; local < slots; ++local) {
            copyResidues<Primes>(values + (base | offsets[local]) * Primes, a + local * Primes);
        }
        for (const LocalStep& step : steps) {
            if (step.unit) {
                stepBlock<Primes, true>(step, p, slots, a, b);
            } else {
                stepBlock<Primes, false>(step, p, slots, a, b);
            }
            std::swap(a, b);
        }
        for (std::size_t local = 0; local < slots; ++local) {
            copyResidues<Primes>(a + local * Primes, values + (base | offsets[local]) * Primes);
        }
    }
}

// The masks of the window's local slots, in the order of their local index.
std::vector<std::uint64_t> windowOffsets(std::uint64_t window) {
    std::vector<std::uint64_t> offsets(std::size_t{1} << std::popcount(window));
    for (std::size_t local = 0, subset = 0; local < offsets.size(); ++local) {
        offsets[local] = subset;
        subset = (subset - window) & window;  // the next subset of the window
    }
    return offsets;
}

template <std::size_t Primes>
void sweepRun(DenseSweep& sweep, const CellRun& run) {
    std::vector<LocalStep> steps;
    for (std::size_t cell = run.first; cell < run.end; ++cell) {
        steps.push_back(localStep(*sweep.request.strip, sweep.factors, Primes, cell, run.window));
    }
    const std::vector<std::uint64_t> offsets = windowOffsets(run.window);
    const int outsideBits = sweep.request.strip->stateBits - std::popcount(run.window);
    const std::size_t blocks = std::size_t{1} << outsideBits;
    const std::size_t parts = std::clamp<std::size_t>(blocks, 1, sweep.request.threads);
    std::vector<BlockBuffers> buffers(parts, {std::vector<std::uint64_t>(offsets.size() * Primes),
                                              std::vector<std::uint64_t>(offsets.size() * Primes)});
    runParts(parts, [&](std::size_t part) {
        sweepBlocks<Primes>(sweep, steps, run.window, offsets, buffers[part], blocks * part / parts,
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
        if (request.stop != nullptr && request.stop->load()) {
            return {};
        }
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
