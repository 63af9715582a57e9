// One prime's run: the iteration over dense windows of residues, on one thread or on a
// team of threads that share out the rows of every iteration.
#include <algorithm>
#include <thread>

#include "exact/degree_solve.h"
#include "exact/prime_workspace.h"
#include "runtime/cloned_kernel.h"
#include "runtime/stop_flag.h"
#include "runtime/team_barrier.h"
#include "runtime/team_threads.h"

namespace {

struct VectorView {
    const WindowLayout* layout;
    std::uint64_t* residues;
};

// Rows [rowBegin, rowEnd) of the next vector from the current one. Every product
// c t^e * x_j lands in the row's window shifted by the term's slot shift, cut where
// the window ends (the truncation order). Integer arithmetic gives the same residues
// whichever instructions run it, so this is also built for AVX2, chosen at run time
// where the processor has it.
KELVORANT_CLONED_KERNEL void computeRows(
    const ExactPlanData& data, std::uint64_t p, const std::vector<ModularFactor>& factors,
    VectorView current, VectorView next, std::size_t rowBegin, std::size_t rowEnd) {
    const WindowLayout& from = *current.layout;
    const WindowLayout& to = *next.layout;
    const std::int64_t* shifts = data.termShifts.data();
    for (std::size_t row = rowBegin; row < rowEnd; ++row) {
        std::size_t slots = to.slots(row);
        if (slots == 0) {
            continue;
        }
        std::uint64_t* sum = next.residues + to.start[row];
        std::fill(sum, sum + slots, std::uint64_t{0});
        std::int64_t low = to.low[row];
        std::int64_t high = low + static_cast<std::int64_t>(slots) - 1;
        if (row == 0) {
            sum[static_cast<std::size_t>(-low)] = 1 % p;
        }
        for (std::size_t at = data.rowStart[row]; at < data.rowStart[row + 1]; ++at) {
            const ExactEntry& entry = data.entries[at];
            std::size_t sourceSlots = from.slots(entry.column);
            if (sourceSlots == 0) {
                continue;
            }
            const std::uint64_t* source = current.residues + from.start[entry.column];
            std::int64_t sourceLow = from.low[entry.column];
            for (std::size_t t = entry.firstTerm; t < entry.firstTerm + entry.termCount; ++t) {
                std::int64_t first = sourceLow + shifts[t];
                if (first > high) {
                    break;  // the shifts ascend: the later terms lie past the window too
                }
                std::size_t count =
                    std::min(sourceSlots, static_cast<std::size_t>(high - first) + 1);
                addScaledResidues(sum + (first - low), source, count, factors[t], p);
            }
        }
    }
}

// Splits the rows into teamSize runs of about equal total work.
void splitByWork(const std::vector<std::uint64_t>& work, std::int32_t teamSize,
                 std::vector<std::size_t>& split) {
    std::size_t count = work.size();
    std::uint64_t total = 0;
    for (std::uint64_t w : work) {
        total += w;
    }
    split.assign(static_cast<std::size_t>(teamSize) + 1, count);
    split[0] = 0;
    std::size_t row = 0;
    std::uint64_t reached = 0;
    for (std::size_t member = 1; member < static_cast<std::size_t>(teamSize); ++member) {
        std::uint64_t target = total * member / static_cast<std::uint64_t>(teamSize);
        while (row < count && reached < target) {
            reached += work[row++];
        }
        split[member] = row;
    }
}

// The team's shares of the rows for the layout: about equal numbers of entries.
void splitByEntries(const ExactPlanData& data, std::int32_t teamSize,
                    std::vector<std::uint64_t>& work, std::vector<std::size_t>& split) {
    work.resize(data.componentCount);
    for (std::size_t row = 0; row < data.componentCount; ++row) {
        work[row] = 1 + data.rowStart[row + 1] - data.rowStart[row];
    }
    splitByWork(work, teamSize, split);
}

void prepareWorkspace(const ExactPlanData& data, std::uint64_t prime, PrimeWorkspace& workspace) {
    workspace.factors.resize(data.termCoefficients.size());
    for (std::size_t t = 0; t < data.termCoefficients.size(); ++t) {
        workspace.factors[t] = modularFactor(data.termCoefficients[t], prime);
    }
    for (auto& residues : workspace.residues) {
        if (residues.size() < data.largestVector) {
            residues.resize(data.largestVector);
        }
    }
    layoutOfE(data, workspace.layouts[0]);
    workspace.residues[0][0] = 1 % prime;
}

// The rows of every iteration split over a team: each member lays out the windows of
// its share of the rows, one member sums the sizes and splits the rows by their work,
// each member computes its rows, and one member turns the page.
void runTeam(const ExactPlanData& data, std::uint64_t prime, PrimeWorkspace& workspace,
             std::int32_t teamSize, std::atomic<std::int64_t>* iterationsDone, int& current) {
    std::int32_t done = 0;
    WindowLayout* layouts = workspace.layouts;
    splitByEntries(data, teamSize, workspace.rowWork, workspace.layoutSplit);
    for (int which = 0; which < 2; ++which) {
        layouts[which].low.resize(data.componentCount);
        layouts[which].start.resize(data.componentCount + 1);
    }
    auto sizesSummed = [&]() noexcept {
        finishLayout(layouts[1 - current]);
        splitByWork(workspace.rowWork, teamSize, workspace.rowSplit);
    };
    auto pageTurned = [&]() noexcept {
        current = 1 - current;
        ++done;
        iterationsDone->fetch_add(1, std::memory_order_relaxed);
        if (stopAsked(data.stop)) {
            done = data.iterationCount;  // every member sees it after this barrier
        }
    };
    auto members = static_cast<std::size_t>(teamSize);
    TeamBarrier laidOut(teamSize, workspace.runThreads, sizesSummed);
    TeamBarrier computed(teamSize, workspace.runThreads, pageTurned);
    // Members started; the calling thread (member 0) also takes the shares of the
    // members that could not be started, and it alone reads this.
    std::size_t running = members;
    auto member = [&](std::size_t index) {
        while (done < data.iterationCount) {
            forEachShareOf(index, running, members, [&](std::size_t share) {
                layoutRows(data, layouts[current], layouts[1 - current],
                           workspace.layoutSplit[share], workspace.layoutSplit[share + 1],
                           workspace.rowWork.data());
            });
            laidOut.arrive_and_wait();
            forEachShareOf(index, running, members, [&](std::size_t share) {
                computeRows(data, prime, workspace.factors,
                            {&layouts[current], workspace.residues[current].data()},
                            {&layouts[1 - current], workspace.residues[1 - current].data()},
                            workspace.rowSplit[share], workspace.rowSplit[share + 1]);
            });
            computed.arrive_and_wait();
        }
    };
    std::vector<std::jthread> helpers;
    running = startTeamMembers(helpers, members, member, laidOut, computed);
    member(0);
}

}  // namespace

PrimeResidues runPrimeIn(const ExactPlanData& data, std::uint64_t prime, PrimeWorkspace& workspace,
                         std::int32_t teamSize, std::atomic<std::int64_t>* iterationsDone) {
    if (data.solveByDegree) {
        return solveByDegreeIn(data, prime, workspace, teamSize, iterationsDone);
    }
    if (data.sparse) {
        return runSparsePrime(data, prime, workspace.sparse, iterationsDone);
    }
    prepareWorkspace(data, prime, workspace);
    int current = 0;
    if (teamSize > 1) {
        runTeam(data, prime, workspace, teamSize, iterationsDone, current);
    } else {
        for (std::int32_t done = 0;
             done < data.iterationCount && !stopAsked(data.stop); ++done) {
            layoutNext(data, workspace.layouts[current], workspace.layouts[1 - current]);
            computeRows(data, prime, workspace.factors,
                        {&workspace.layouts[current], workspace.residues[current].data()},
                        {&workspace.layouts[1 - current], workspace.residues[1 - current].data()},
                        0, data.componentCount);
            current = 1 - current;
            iterationsDone->fetch_add(1, std::memory_order_relaxed);
        }
    }
    const WindowLayout& last = workspace.layouts[current];
    const std::uint64_t* x1 = workspace.residues[current].data();
    return {last.low[0] * data.stride, data.stride,
            std::vector<std::uint64_t>(x1, x1 + last.slots(0))};
}
