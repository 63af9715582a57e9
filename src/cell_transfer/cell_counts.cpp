#include "cell_transfer/cell_counts.h"

#include <algorithm>
#include <cmath>

#include "cell_transfer/cell_sweep.h"
#include "cell_transfer/dense_sweep.h"
#include "cell_transfer/residue_kit.h"
#include "tiles/transfer_system.h"

namespace {

// The frontier search holds about this much per frontier found (two tables at most
// half full, the lists of frontiers to visit, the sorted lists), which bounds the
// default count.
constexpr std::uint64_t bytesPerFrontier = 64;

std::uint64_t memoryLimit(const CellCountOptions& options) {
    return options.memoryBytes != 0 ? options.memoryBytes : tiles::availableMemory() / 4 * 3;
}

std::size_t primesNeeded(const CellStrip& strip, int length) {
    const double bits = growthBoundBits(strip) * strip.width * length;
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil((bits + 2) / cellPrimeBits)));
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
    const std::uint64_t results = (static_cast<std::uint64_t>(plan.length) + 1) * plan.primeCount * 8;
    return vectors + results + plan.frontiers.indexBytes;
}

std::string mebibytes(std::uint64_t bytes) {
    return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB";
}

bool fitMemory(CellCountPlan* plan, std::size_t threads, std::string* problem) {
    plan->primesPerSweep = std::min(plan->primeCount, largestPrimesPerSweep);
    while (plan->primesPerSweep > 1 &&
           memoryWith(*plan, plan->primesPerSweep, threads) > plan->memoryLimit) {
        --plan->primesPerSweep;
    }
    plan->memoryBytes = std::max<std::uint64_t>(memoryWith(*plan, plan->primesPerSweep, threads),
                                                plan->frontiers.searchBytes);
    if (plan->memoryBytes > plan->memoryLimit) {
        *problem = std::to_string(plan->frontiers.total) + " frontiers (" +
                   std::to_string(plan->frontiers.largestRow) +
                   " slots in the longest vector) need about " + mebibytes(plan->memoryBytes) +
                   " with one prime at a time, more than the " + mebibytes(plan->memoryLimit) +
                   " this process may use";
        return false;
    }
    return true;
}

}  // namespace

bool planCellCounts(const std::vector<tiles::Placement>& placements, int width, bool cylinder,
                    int length, const CellCountOptions& options, CellCountPlan* plan,
                    std::string* problem) {
    *plan = CellCountPlan();
    plan->length = length;
    plan->memoryLimit = memoryLimit(options);
    if (!makeCellStrip(placements, width, cylinder, &plan->strip, problem)) {
        return false;
    }
    FrontierLimits limits{options.maxFrontiers != 0 ? options.maxFrontiers
                                                    : plan->memoryLimit / bytesPerFrontier,
                          plan->memoryLimit, options.rankedOnly, options.stop};
    if (!planFrontiers(plan->strip, limits, &plan->frontiers, problem)) {
        if (*problem != "stopped") {
            *problem = "width " + std::to_string(width) + ": " + *problem;
        }
        return false;
    }
    plan->primeCount = primesNeeded(plan->strip, length);
    if (!fitMemory(plan, std::max<std::size_t>(options.threads, 1), problem)) {
        *problem = "width " + std::to_string(width) + ": " + *problem;
        return false;
    }
    return true;
}

std::vector<mpz_class> runCellCounts(const CellCountPlan& plan, const CellCountOptions& options) {
    const std::vector<std::uint64_t> primes = cellPrimes(plan.primeCount);
    const std::size_t terms = static_cast<std::size_t>(plan.length) + 1;
    std::vector<std::uint64_t> residues(terms * primes.size());
    for (std::size_t first = 0; first < primes.size(); first += plan.primesPerSweep) {
        SweepRequest request;
        request.strip = &plan.strip;
        request.plan = &plan.frontiers;
        const std::size_t last = std::min(primes.size(), first + plan.primesPerSweep);
        request.primes.assign(primes.begin() + static_cast<std::ptrdiff_t>(first),
                              primes.begin() + static_cast<std::ptrdiff_t>(last));
        request.length = plan.length;
        request.threads = options.threads;
        request.stop = options.stop;
        if (options.progress) {
            request.progress = [&](std::size_t done, std::size_t cells) {
                options.progress({done, cells, first, primes.size()});
            };
        }
        const std::vector<std::uint64_t> batch = sweepResidues(request);
        if (batch.empty()) {
            return {};
        }
        for (std::size_t n = 0; n < terms; ++n) {
            for (std::size_t k = first; k < last; ++k) {
                residues[n * primes.size() + k] = batch[n * (last - first) + k - first];
            }
        }
    }
    const SignedCrt crt = signedCrt(primes);
    std::vector<mpz_class> counts;
    for (std::size_t n = 0; n < terms; ++n) {
        counts.push_back(combineSigned(crt, &residues[n * primes.size()]));
    }
    return counts;
}
