#include "exact/exact_run.h"

#include <atomic>

#include "runtime/stop_flag.h"
#include "exact/exact_plan_data.h"
#include "exact/prime_workspace.h"
#include "exact/work_schedule.h"


PrimeResidues runPrime(const ExactPlan& plan, std::size_t index, std::int32_t threads) {
    // Kept from one call to the next on the same thread, as a runner that calls this
    // for prime after prime would want.
    thread_local PrimeWorkspace workspace;
    workspace.runThreads = threads;
    std::atomic<std::int64_t> iterationsDone{0};
    return runPrimeIn(*plan.data, plan.primes.at(index), workspace, threads, &iterationsDone);
}

std::int64_t exactMemoryFigure(const ExactPlan& plan) {
    const ExactPlanData& data = *plan.data;
    auto primes = static_cast<std::int64_t>(plan.primes.size());
    auto components = static_cast<std::int64_t>(data.componentCount);
    auto window = static_cast<std::int64_t>(data.finalSlots);
    // A sparse run holds an exponent beside every residue, and only the starts; a run
    // degree by degree holds its ring of layers in place of the two vectors.
    std::int64_t perTerm = data.sparse ? 16 : 8;
    std::int64_t perComponent = data.sparse ? 8 : 16;
    std::int64_t vectors =
        data.solveByDegree
            ? 8 * static_cast<std::int64_t>(data.degreeLayers) * components
            : 2 * (perTerm * static_cast<std::int64_t>(data.largestVector) +
                   perComponent * components);
    return data.systemBytes + vectors +
           8 * window * primes + 8 * window * static_cast<std::int64_t>(data.productLimbs);
}

namespace {

// Runs the primes: while at least `threads` of them are left, each thread takes whole
// primes one after the other; the last ones, fewer than the threads, share the
// threads among them, each prime's rows split over its team. Workspaces, one per
// thread, are reused from prime to prime.
void runScheduled(const ExactPlan& plan, const std::vector<std::size_t>& indices,
                  std::int32_t threads, std::vector<PrimeResidues>& results,
                  std::atomic<std::int64_t>& iterationsDone) {
    std::size_t primeCount = indices.size();
    auto run = [&](std::size_t at, PrimeWorkspace& workspace, std::int32_t teamSize) {
        results[at] = runPrimeIn(*plan.data, plan.primes.at(indices[at]), workspace, teamSize,
                                 &iterationsDone);
    };
    runWholeThenShared(primeCount, static_cast<std::size_t>(threads), run, plan.data->stop);
}

}  // namespace

std::vector<PrimeResidues> runPrimes(const ExactPlan& plan, const std::vector<std::size_t>& indices,
                                     std::int32_t threads, const ExactProgressObserver& observer) {
    std::vector<PrimeResidues> results(indices.size());
    std::atomic<std::int64_t> iterationsDone{0};
    runReportingProgress(
        [&]() { runScheduled(plan, indices, threads > 1 ? threads : 1, results, iterationsDone); },
        iterationsDone,
        static_cast<std::int64_t>(indices.size()) * plan.data->iterationCount, false, observer);
    return results;
}

ExactSeries iterateExact(const ExactPlan& plan, std::int32_t threadsAsked,
                         const ExactProgressObserver& observer) {
    std::vector<std::size_t> indices(plan.primes.size());
    for (std::size_t index = 0; index < indices.size(); ++index) {
        indices[index] = index;
    }
    std::int32_t threads = threadsAsked > 1 ? threadsAsked : 1;
    std::vector<PrimeResidues> residues = runPrimes(plan, indices, threads, observer);
    if (stopAsked(plan.data->stop)) {
        return {};  // the residues are unfinished
    }
    return combineResidues(plan, residues, threads);
}
