#include "cell_transfer/cell_counts.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "cell_transfer/cell_sweep.h"
#include "cell_transfer/dense_sweep.h"
#include "cell_transfer/frontier_estimate.h"
#include "cell_transfer/frontier_stream.h"
#include "cell_transfer/sweep_request.h"
#include "modular/residues.h"
#include "modular/signed_crt.h"
#include "modular/word_primes.h"
#include "runtime/figure_text.h"
#include "runtime/stop_flag.h"
#include "runtime/team_threads.h"
#include "tiles/transfer_system.h"

namespace {

// The bits of the product of `count` primes below 2^62 are at least count times this.
constexpr double cellPrimeBits = 61.99;

// The integer c with c = residues[k] modulo the basis's k-th prime for every k and
// -product/2 < c <= product/2.
mpz_class signedCount(const CrtBasis& basis, const std::uint64_t* residues) {
    mpz_class value;
    combineSigned(basis, [residues](std::size_t k) { return residues[k]; }, value);
    return value;
}

std::uint64_t memoryLimit(const CellCountOptions& options) {
    return memoryBudget(options.memoryBytes);
}

std::size_t primesNeeded(const CellStrip& strip, int length) {
    const double bits = growthBoundBits(strip) * strip.width * length;
    return std::max<std::size_t>(1,
                                 static_cast<std::size_t>(std::ceil((bits + 2) / cellPrimeBits)));
}

// A dense plan swept by blocks keeps one vector and a block's two buffers per thread;
// any other, two vectors.
std::uint64_t memoryWith(const CellCountPlan& plan, std::size_t primesPerSweep,
                         std::size_t threads) {
    const bool blocked = plan.frontiers.dense && blockedSweepFits(plan.strip);
    const std::uint64_t slot = primesPerSweep * 8;
    const std::uint64_t vectors =
        blocked ? plan.frontiers.largestRow * slot +
                      threads * 2 * (std::uint64_t{1} << largestBlockWindow) * slot
                : 2 * plan.frontiers.largestRow * slot;
    const std::uint64_t results =
        (static_cast<std::uint64_t>(plan.length) + 1) * plan.primeCount * 8;
    return vectors + results + plan.frontiers.indexBytes;
}

bool fitMemory(CellCountPlan* plan, std::size_t threads, std::string* problem) {
    plan->primesPerSweep =
        std::min(plan->primeCount, plan->frontiers.streamed ? largestStreamedPrimesPerSweep
                                                            : largestPrimesPerSweep);
    while (plan->primesPerSweep > 1 &&
           memoryWith(*plan, plan->primesPerSweep, threads) > plan->memoryLimit) {
        --plan->primesPerSweep;
    }
    plan->memoryBytes = std::max<std::uint64_t>(memoryWith(*plan, plan->primesPerSweep, threads),
                                                plan->frontiers.searchBytes);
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

// Which limit a search refused at: the frontiers when it reached more than their
// limit (or its estimate did), the memory otherwise.
void limitReached(const CellCountPlan& plan, const FrontierLimits& limits, bool estimated,
                  RunOutcome* outcome) {
    const bool frontiers = estimated || plan.frontiers.reached > limits.maxFrontiers;
    outcome->end = RunEnd::limit;
    outcome->limit = frontiers ? frontierLimit : memoryLimitName;
    outcome->figure = frontiers ? limits.maxFrontiers : limits.memoryBytes;
}

// The frontiers of the plan's strip, a stored search refused from the narrower widths'
// estimate when that is far past the limit; false with the outcome's limit (problem
// left to the caller).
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
        limitReached(plan, limits, false, &plan.outcome);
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
    limitReached(plan, limits, estimated, &plan.outcome);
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
        if (stopAsked(options.stop)) {
            plan->outcome = stoppedOutcome();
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

// The primes to sweep, in batches of at most primesPerSweep, as even as that allows.
struct Batches {
    const CellCountPlan& plan;
    const CellCountOptions& options;
    std::vector<std::uint64_t> primes;
    std::vector<std::uint64_t> residues;  // n · primes + k
    std::size_t count() const {
        return (primes.size() + plan.primesPerSweep - 1) / plan.primesPerSweep;
    }
    std::size_t start(std::size_t batch) const { return primes.size() * batch / count(); }
};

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
    const std::size_t total = batches.primes.size();
    for (std::size_t n = 0; n <= static_cast<std::size_t>(plan.length); ++n) {
        for (std::size_t k = first; k < last; ++k) {
            batches.residues[n * total + k] = swept[n * (last - first) + k - first];
        }
    }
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

std::vector<mpz_class> runCellCounts(const CellCountPlan& plan, const CellCountOptions& options) {
    std::vector<std::uint64_t> residues;
    if (!runCellResidues(plan, 0, plan.primeCount, options, &residues)) {
        return {};
    }
    return combineCellResidues(plan, residues, options.threads);
}

std::vector<std::uint64_t> cellCountPrimes(const CellCountPlan& plan) {
    return largestPrimesBelow62Bits(plan.primeCount);
}

bool runCellResidues(const CellCountPlan& plan, std::size_t first, std::size_t last,
                     const CellCountOptions& options, std::vector<std::uint64_t>* residues) {
    const std::size_t terms = static_cast<std::size_t>(plan.length) + 1;
    const std::vector<std::uint64_t> primes = cellCountPrimes(plan);
    Batches batches{plan, options,
                    {primes.begin() + static_cast<std::ptrdiff_t>(first),
                     primes.begin() + static_cast<std::ptrdiff_t>(last)},
                    {}};
    batches.residues.assign(terms * batches.primes.size(), 0);
    if (!batches.primes.empty() && !sweepBatches(batches)) {
        return false;
    }
    *residues = std::move(batches.residues);
    return true;
}

std::vector<mpz_class> combineCellResidues(const CellCountPlan& plan,
                                           const std::vector<std::uint64_t>& residues,
                                           std::size_t threads) {
    const std::size_t terms = static_cast<std::size_t>(plan.length) + 1;
    const CrtBasis crt = crtBasis(cellCountPrimes(plan));
    std::vector<mpz_class> counts(terms);
    const std::size_t parts = std::clamp<std::size_t>(threads, 1, terms);
    runParts(parts, [&](std::size_t part) {
        for (std::size_t n = terms * part / parts; n < terms * (part + 1) / parts; ++n) {
            counts[n] = signedCount(crt, &residues[n * plan.primeCount]);
        }
    });
    return counts;
}

std::string cellPlanFigures(const CellCountPlan& plan) {
    return countOf(plan.frontiers.reached, "frontier") + " (" +
           (plan.frontiers.dense      ? "dense"
            : plan.frontiers.streamed ? "streamed"
                                      : "ranked") +
           ", " + countOf(plan.frontiers.largestRow, "slot") + "), " +
           countOf(plan.primeCount, "prime") + ", about " + mebibytesText(plan.memoryBytes);
}
