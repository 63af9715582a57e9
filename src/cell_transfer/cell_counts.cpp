#include "cell_transfer/cell_counts.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>
#include <utility>

#include "cell_transfer/cell_sweep.h"
#include "cell_transfer/dense_sweep.h"
#include "cell_transfer/frontier_estimate.h"
#include "cell_transfer/frontier_stream.h"
#include "cell_transfer/sweep_request.h"
#include "modular/checked_crt.h"
#include "modular/word_primes.h"
#include "runtime/digest.h"
#include "runtime/figure_text.h"
#include "runtime/process_memory.h"
#include "runtime/stop_flag.h"
#include "runtime/team_threads.h"
#include "tiles/transfer_system.h"

namespace {

// The bits of the product of `count` primes below 2^62 are at least count times this.
constexpr double cellPrimeBits = 61.99;

std::uint64_t memoryLimit(const CellCountOptions& options) {
    return memoryBudget(options.memoryBytes);
}

// The primes the bound on |a(n)| needs, and the check prime.
std::size_t primesNeeded(const CellStrip& strip, int length) {
    const double bits = growthBoundBits(strip) * strip.width * length;
    return std::max<std::size_t>(1,
                                 static_cast<std::size_t>(std::ceil((bits + 2) / cellPrimeBits))) +
           1;
}

// Plans with fewer slots than this sweep their batches of primes side by side, one
// thread each, rather than share each cell between the threads.
constexpr std::size_t narrowSlots = std::size_t{1} << 14;

// The batches when at most perSweep primes go at once.
std::size_t batchCount(std::size_t primes, std::size_t perSweep) {
    return (primes + perSweep - 1) / perSweep;
}

// The batches that go side by side.
std::size_t batchesAtOnce(const CellCountPlan& plan, std::size_t perSweep, std::size_t threads) {
    const bool narrow = plan.frontiers.largestRow < narrowSlots;
    return narrow ? std::min(threads, batchCount(plan.primeCount, perSweep)) : 1;
}

// The memory of a sweep and its figures.
struct SweepMemory {
    std::size_t primesInFlight = 0;
    std::size_t vectorsInFlight = 0;
    std::uint64_t bytes = 0;
};

// The memory with perSweep primes at most in a batch, the batches as even as that
// allows (the widest one counts): a dense plan swept by blocks keeps one vector and a
// block's two buffers per thread; any other, two vectors; each batch that goes side
// by side its own. The residues of the results, the index, and what the process held
// before come on top.
SweepMemory memoryWith(const CellCountPlan& plan, std::size_t perSweep, std::size_t threads) {
    const std::size_t batches = batchCount(plan.primeCount, perSweep);
    const std::size_t atOnce = batchesAtOnce(plan, perSweep, threads);
    SweepMemory memory;
    memory.primesInFlight = (plan.primeCount + batches - 1) / batches;
    const bool blocked = plan.frontiers.dense && blockedSweepFits(plan.strip);
    const std::uint64_t slot = memory.primesInFlight * 8;
    const std::size_t sweepThreads = atOnce > 1 ? 1 : threads;
    const std::uint64_t vectors =
        blocked ? plan.frontiers.largestRow * slot +
                      sweepThreads * 2 * (std::uint64_t{1} << largestBlockWindow) * slot
                : 2 * plan.frontiers.largestRow * slot;
    memory.vectorsInFlight = atOnce * (blocked ? 1 : 2);
    const std::uint64_t results =
        (static_cast<std::uint64_t>(plan.length) + 1) * plan.primeCount * 8;
    memory.bytes =
        atOnce * vectors + results + plan.frontiers.indexBytes + plan.residentBefore;
    return memory;
}

bool fitMemory(CellCountPlan* plan, std::size_t threads, std::string* problem) {
    plan->primesPerSweep =
        std::min(plan->primeCount, plan->frontiers.streamed ? largestStreamedPrimesPerSweep
                                                            : largestPrimesPerSweep);
    while (plan->primesPerSweep > 1 &&
           memoryWith(*plan, plan->primesPerSweep, threads).bytes > plan->memoryLimit) {
        --plan->primesPerSweep;
    }
    const SweepMemory memory = memoryWith(*plan, plan->primesPerSweep, threads);
    plan->primesInFlight = memory.primesInFlight;
    plan->vectorsInFlight = memory.vectorsInFlight;
    plan->memoryBytes = std::max<std::uint64_t>(
        memory.bytes, plan->frontiers.searchBytes + plan->residentBefore);
    if (plan->memoryBytes > plan->memoryLimit) {
        *problem = std::to_string(plan->frontiers.reached) + " frontiers (" +
                   std::to_string(plan->frontiers.largestRow) +
                   " slots in the longest vector) need about " + mebibytesText(plan->memoryBytes) +
                   " with one prime at a time, more than the " + mebibytesText(plan->memoryLimit) +
                   " this process may use";
        return false;
    }
    return true;
}

// Whether the frontiers are streamed rather than searched and stored: where monomers
// let every frontier return to the empty one (no backward search needed) and the
// frontiers are too many bits for a dense array.
bool streams(const CellStrip& strip, const CellCountOptions& options) {
    return options.streamedOnly ||
           (monomerOnEveryRow(strip) && strip.stateBits > FrontierSet::largestBitmapBits);
}

// A board swept as one column has a row per cell, past any strip's width: where the
// rows' bitmaps over every mask would pass the memory, its rows are tables holding only
// the frontiers found (a strip's search is refused there instead).
bool boardBitmapsPastMemory(const CellCountPlan& plan) {
    const CellStrip& strip = plan.strip;
    if (strip.width <= largestCountWidth || strip.stateBits > FrontierSet::largestBitmapBits) {
        return false;
    }
    const std::uint64_t bytes =
        2 * static_cast<std::uint64_t>(strip.width) * (std::uint64_t{1} << strip.stateBits) / 8;
    return bytes > plan.memoryLimit;
}

// The limits of the plan's frontiers: the frontiers asked for, or those that the
// memory holds (none for a streamed plan, whose rows the memory bounds).
FrontierLimits frontierLimitsOf(const CellCountPlan& plan, const CellCountOptions& options,
                                bool streamed) {
    const std::uint64_t byMemory =
        streamed ? ~std::uint64_t{0} : frontiersInMemory(plan.strip, plan.memoryLimit);
    FrontierLimits limits{options.maxFrontiers != 0 ? options.maxFrontiers : byMemory,
                          plan.memoryLimit, options.rankedOnly, options.stop};
    limits.tablesOnly = boardBitmapsPastMemory(plan);
    return limits;
}

// How a search that gave no frontiers ended: stopped, when the stop was asked (during
// the search or the estimate before it); otherwise the limit it refused at, the
// frontiers when it reached more than their limit (or its estimate did), the memory
// otherwise.
void searchRefused(const CellCountPlan& plan, const FrontierLimits& limits, bool estimated,
                   RunOutcome* outcome) {
    if (plan.frontiers.end == RunEnd::stopped || stopAsked(limits.stop)) {
        *outcome = stoppedOutcome();
        return;
    }
    const bool frontiers = estimated || plan.frontiers.reached > limits.maxFrontiers;
    outcome->end = RunEnd::limit;
    outcome->limit = frontiers ? frontierLimit : memoryLimitName;
    outcome->figure = frontiers ? limits.maxFrontiers : limits.memoryBytes;
}

// The frontiers of the plan's strip, a stored search refused from the narrower widths'
// estimate when that is far past the limit; false with the outcome's limit (problem
// left to the caller) or the stop.
bool planFrontiersOf(const std::vector<Placement>* placements, CellCountPlan& plan,
                     const CellCountOptions& options, std::string* problem) {
    const bool streamed = streams(plan.strip, options);
    const FrontierLimits limits = frontierLimitsOf(plan, options, streamed);
    if (streamed) {
        if (planStreamedFrontiers(plan.strip, plan.length, limits,
                                  std::max<std::size_t>(options.threads, 1), &plan.frontiers,
                                  problem)) {
            return true;
        }
        searchRefused(plan, limits, false, &plan.outcome);
        return false;
    }
    // The narrower widths' estimate is a strip's; a board's cells have none.
    const bool estimated =
        placements != nullptr &&
        estimatePastLimit(estimateFrontiers(*placements, plan.strip.width, plan.strip.cylinder,
                                            plan.length, limits),
                          limits.maxFrontiers, problem);
    if (!estimated && !stopAsked(options.stop) &&
        planFrontiers(plan.strip, limits, &plan.frontiers, problem)) {
        return true;
    }
    searchRefused(plan, limits, estimated, &plan.outcome);
    return false;
}

}  // namespace

namespace {

// The plan of the strip made into plan->strip: its frontiers (estimated first from the
// placements when given), primes and memory, each problem prefixed by `where`.
bool planMadeStrip(const std::vector<Placement>* placements, int length,
                   const CellCountOptions& options, const std::string& where,
                   CellCountPlan* plan, std::string* problem) {
    if (!planFrontiersOf(placements, *plan, options, problem)) {
        if (plan->outcome.end == RunEnd::stopped) {
            *problem = "stopped";
            return false;
        }
        *problem = where + *problem;
        plan->outcome.problem = *problem;
        return false;
    }
    plan->primeCount = primesNeeded(plan->strip, length);
    if (!fitMemory(plan, std::max<std::size_t>(options.threads, 1), problem)) {
        *problem = where + *problem;
        plan->outcome = {RunEnd::limit, *problem, memoryLimitName, plan->memoryLimit};
        return false;
    }
    return true;
}

}  // namespace

bool planCellCounts(const std::vector<Placement>& placements, int width, bool cylinder,
                    int length, const CellCountOptions& options, CellCountPlan* plan,
                    std::string* problem) {
    *plan = CellCountPlan();
    plan->residentBefore = residentMemoryInUse();
    plan->length = length;
    plan->memoryLimit = memoryLimit(options);
    if (!makeCellStrip(placements, width, cylinder, length, &plan->strip, problem)) {
        plan->outcome = {RunEnd::failed, *problem, "", 0};
        return false;
    }
    return planMadeStrip(&placements, length, options, "width " + std::to_string(width) + ": ",
                         plan, problem);
}

bool planStripCounts(CellStrip strip, int length, const CellCountOptions& options,
                     CellCountPlan* plan, std::string* problem) {
    *plan = CellCountPlan();
    plan->length = length;
    plan->memoryLimit = memoryLimit(options);
    plan->strip = std::move(strip);
    return planMadeStrip(nullptr, length, options, "", plan, problem);
}

namespace {

// The primes to sweep, in batches of at most primesPerSweep, as even as that allows,
// and where their residues go: the prime of place i (in `primes`) is the plan's prime
// columns[i], whose residue of a(n) goes to (*residues)[n · stride + columns[i] -
// offset]. With `swept` (one flag per plan prime) each batch's primes are marked once
// their residues are in, and primesSwept told, under `told`.
struct Batches {
    const CellCountPlan& plan;
    const CellCountOptions& options;
    std::vector<std::uint64_t> primes;
    std::vector<std::size_t> columns;
    std::vector<std::uint64_t>* residues;
    std::size_t stride = 0;
    std::size_t offset = 0;
    SweptPrimes* swept = nullptr;
    std::mutex told;
    std::size_t count() const {
        return (primes.size() + plan.primesPerSweep - 1) / plan.primesPerSweep;
    }
    std::size_t start(std::size_t batch) const { return primes.size() * batch / count(); }
};

// The batch's residues into place; with batches.swept, its primes marked and the
// observer told.
void keepBatch(Batches& batches, std::size_t first, std::size_t last,
               const std::vector<std::uint64_t>& swept) {
    const std::lock_guard<std::mutex> lock(batches.told);
    for (std::size_t n = 0; n <= static_cast<std::size_t>(batches.plan.length); ++n) {
        for (std::size_t i = first; i < last; ++i) {
            (*batches.residues)[n * batches.stride + batches.columns[i] - batches.offset] =
                swept[n * (last - first) + i - first];
        }
    }
    if (batches.swept == nullptr) {
        return;
    }
    for (std::size_t i = first; i < last; ++i) {
        batches.swept->swept[batches.columns[i]] = 1;
    }
    if (batches.options.primesSwept) {
        batches.options.primesSwept(*batches.swept);
    }
}

// Sweeps the batch of primes into the residues; false when stopped.
bool sweepBatch(Batches& batches, std::size_t batch, std::size_t threads, bool reports) {
    const CellCountPlan& plan = batches.plan;
    const std::size_t first = batches.start(batch);
    const std::size_t last = batches.start(batch + 1);
    SweepRequest request;
    request.strip = &plan.strip;
    request.plan = &plan.frontiers;
    request.primes.assign(batches.primes.begin() + static_cast<std::ptrdiff_t>(first),
                          batches.primes.begin() + static_cast<std::ptrdiff_t>(last));
    request.length = plan.length;
    request.threads = threads;
    request.stop = batches.options.stop;
    if (reports && batches.options.progress) {
        request.progress = [&](std::size_t done, std::size_t cells) {
            batches.options.progress({done, cells, first, batches.primes.size()});
        };
    }
    const std::vector<std::uint64_t> swept = sweepResidues(request);
    if (swept.empty()) {
        return false;
    }
    keepBatch(batches, first, last, swept);
    return true;
}

// Every batch, side by side on threads of their own for a narrow plan; false when
// stopped. A thread's std::bad_alloc is thrown again on the calling thread.
bool sweepBatches(Batches& batches) {
    const std::size_t threads = std::max<std::size_t>(batches.options.threads, 1);
    const std::size_t count = batches.count();
    // A plan narrower than one thread's share sweeps its batches side by side, one
    // thread each, rather than share each cell between the threads.
    if (batches.plan.frontiers.largestRow >= slotsPerThread || count == 1 || threads == 1) {
        for (std::size_t batch = 0; batch < count; ++batch) {
            if (!sweepBatch(batches, batch, threads, true)) {
                return false;
            }
        }
        return true;
    }
    const std::size_t parts = std::min(threads, count);
    std::vector<char> done(parts, 1);
    runPartsRethrowingBadAlloc(parts, [&](std::size_t part) {
        for (std::size_t batch = part; batch < count && done[part] != 0; batch += parts) {
            done[part] = sweepBatch(batches, batch, 1, part == 0) ? 1 : 0;
        }
    });
    return std::find(done.begin(), done.end(), 0) == done.end();
}

}  // namespace

RunOutcome runCellCounts(const CellCountPlan& plan, const CellCountOptions& options,
                         std::vector<mpz_class>* counts) {
    counts->clear();
    const std::size_t terms = static_cast<std::size_t>(plan.length) + 1;
    SweptPrimes state = options.resumed != nullptr
                            ? *options.resumed
                            : SweptPrimes{std::vector<char>(plan.primeCount, 0),
                                          std::vector<std::uint64_t>(terms * plan.primeCount, 0)};
    const std::vector<std::uint64_t> primes = cellCountPrimes(plan);
    Batches batches{plan, options, {}, {}, &state.residues, plan.primeCount, 0, &state, {}};
    for (std::size_t k = 0; k < plan.primeCount; ++k) {
        if (state.swept[k] == 0) {
            batches.primes.push_back(primes[k]);
            batches.columns.push_back(k);
        }
    }
    if (!batches.primes.empty() && !sweepBatches(batches)) {
        return stoppedOutcome();
    }
    std::string problem;
    if (!combineCellResidues(plan, state.residues, options.threads, counts, &problem)) {
        return {RunEnd::failed, problem, "", 0};
    }
    return RunOutcome();
}

std::uint64_t cellPlanDigest(const CellCountPlan& plan) {
    Digest digest;
    digest.mix(static_cast<std::uint64_t>(plan.strip.width));
    digest.mix(plan.strip.cylinder ? 1 : 0);
    for (const std::vector<CellMove>& row : plan.strip.movesByRow) {
        digest.mix(row.size());
        for (const CellMove& move : row) {
            digest.mix(move.mask);
            digest.mix(static_cast<std::uint64_t>(move.weight));
        }
    }
    digest.mix(plan.frontiers.total);
    digest.mix(static_cast<std::uint64_t>(plan.length));
    digest.mix(plan.primeCount);
    return digest.hash;
}

std::vector<std::uint64_t> cellCountPrimes(const CellCountPlan& plan) {
    return largestPrimesBelow62Bits(plan.primeCount);
}

bool runCellResidues(const CellCountPlan& plan, std::size_t first, std::size_t last,
                     const CellCountOptions& options, std::vector<std::uint64_t>* residues) {
    const std::size_t terms = static_cast<std::size_t>(plan.length) + 1;
    const std::vector<std::uint64_t> primes = cellCountPrimes(plan);
    std::vector<std::uint64_t> swept(terms * (last - first), 0);
    Batches batches{plan, options, {}, {}, &swept, last - first, first, nullptr, {}};
    for (std::size_t k = first; k < last; ++k) {
        batches.primes.push_back(primes[k]);
        batches.columns.push_back(k);
    }
    if (!batches.primes.empty() && !sweepBatches(batches)) {
        return false;
    }
    *residues = std::move(swept);
    return true;
}

bool combineCellResidues(const CellCountPlan& plan, const std::vector<std::uint64_t>& residues,
                         std::size_t threads, std::vector<mpz_class>* counts,
                         std::string* problem) {
    CheckMismatch mismatch;
    if (combineChecked(cellCountPrimes(plan), residues, threads, counts, &mismatch)) {
        return true;
    }
    *problem = "width " + std::to_string(plan.strip.width) + ", a(" +
               std::to_string(mismatch.term) +
               "): " + corruptResiduesText("the count", mismatch, "sweep's");
    return false;
}

std::string cellPlanFigures(const CellCountPlan& plan) {
    return countOf(plan.frontiers.reached, "frontier") + " (" +
           (plan.frontiers.dense      ? "dense"
            : plan.frontiers.streamed ? "streamed"
                                      : "ranked") +
           ", " + countOf(plan.frontiers.largestRow, "slot") + "), " +
           countOf(plan.primeCount, "prime") + ", about " + mebibytesText(plan.memoryBytes) +
           " (" + std::to_string(plan.primesInFlight) + " in flight: " +
           countOf(plan.primesInFlight * sizeof(std::uint64_t), "byte") + " a slot, " +
           countOf(plan.vectorsInFlight, "vector") + ")";
}
