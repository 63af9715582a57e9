// The search for the frontiers that matter: forward from the empty frontier at the
// strip's first cell, then backward from the empty frontier at a column's first cell.
#include <algorithm>
#include <utility>

#include "cell_transfer/frontier_sets.h"
#include "runtime/figure_text.h"
#include "runtime/stop_flag.h"

namespace {

// A row whose frontiers are at least this share of the masks makes the plan dense: the
// vectors of a ranked plan would be as long as that row, and a dense sweep is faster
// per slot than a ranked one.
constexpr std::size_t denseShareDivisor = 4;

struct Search {
    const CellStrip& strip;
    const FrontierLimits& limits;
    std::vector<FrontierSet> sets;
    std::vector<std::vector<std::uint64_t>> pending;
    std::size_t found = 0;
    std::string* problem;
    RunEnd end = RunEnd::done;  // limit (with the problem) or stopped once add refuses

    std::size_t rowAfter(std::size_t row) const { return (row + 1) % sets.size(); }
    std::size_t rowBefore(std::size_t row) const { return (row + sets.size() - 1) % sets.size(); }

    // Adds the frontier to the row; false when a limit is passed.
    bool add(std::size_t row, std::uint64_t frontier) {
        if (!sets[row].insert(frontier)) {
            return true;
        }
        pending[row].push_back(frontier);
        ++found;
        if ((found & 0xFFFF) == 0 && stopAsked(limits.stop)) {
            end = RunEnd::stopped;
            return false;
        }
        if (found > limits.maxFrontiers) {
            *problem = "more than " + std::to_string(limits.maxFrontiers) + " frontiers";
            end = RunEnd::limit;
            return false;
        }
        return true;
    }

    bool anyPending() const {
        return std::any_of(pending.begin(), pending.end(),
                           [](const auto& list) { return !list.empty(); });
    }
};

// The forward search; it stops early, the plan then dense, once `dense` says so.
// The successors of one frontier of the row into the next row; false past a limit.
bool addSuccessors(Search& search, std::size_t row, std::uint64_t frontier) {
    const std::size_t next = search.rowAfter(row);
    if ((frontier & 1) != 0) {
        return search.add(next, passedFrontier(frontier));
    }
    for (const CellMove& move : search.strip.movesByRow[row]) {
        if ((move.mask & frontier) == 0 && !search.add(next, movedFrontier(frontier, move))) {
            return false;
        }
    }
    return true;
}

// The forward search. Every so many frontiers it asks `dense` whether the plan is
// dense already, and then stops early: a dense plan needs no more.
template <class Dense>
bool searchForward(Search& search, Dense dense) {
    constexpr std::size_t checkEvery = 1 << 16;
    std::size_t untilCheck = checkEvery;
    while (search.anyPending()) {
        for (std::size_t row = 0; row < search.sets.size(); ++row) {
            std::vector<std::uint64_t> work;
            std::swap(work, search.pending[row]);
            for (std::uint64_t frontier : work) {
                if (!addSuccessors(search, row, frontier)) {
                    return false;
                }
                if (--untilCheck == 0) {
                    untilCheck = checkEvery;
                    if (dense(search.sets)) {
                        return true;
                    }
                }
            }
        }
    }
    return true;
}

// The frontiers of `forward` that can reach the empty frontier at a column's start.
bool searchBackward(Search& search, const std::vector<FrontierSet>& forward) {
    const CellStrip& strip = search.strip;
    while (search.anyPending()) {
        for (std::size_t row = search.sets.size(); row-- > 0;) {
            std::vector<std::uint64_t> work;
            std::swap(work, search.pending[row]);
            const std::size_t before = search.rowBefore(row);
            bool within = true;
            for (std::uint64_t target : work) {
                forEachPredecessor(strip.movesByRow[before], target,
                                   [&](std::uint64_t frontier, const CellMove*) {
                                       if (within && forward[before].contains(frontier)) {
                                           within = search.add(before, frontier);
                                       }
                                   });
            }
            if (!within) {
                return false;
            }
        }
    }
    return true;
}

bool bitmapsFit(const CellStrip& strip, const FrontierLimits& limits, std::string* problem) {
    if (strip.stateBits > FrontierSet::largestBitmapBits || limits.tablesOnly) {
        return true;
    }
    const std::uint64_t bytes =
        2 * static_cast<std::uint64_t>(strip.width) * (std::uint64_t{1} << strip.stateBits) / 8;
    if (bytes > limits.memoryBytes) {
        *problem = "the frontier search needs " + mebibytesText(bytes) +
                   ", more than the memory this process may use";
        return false;
    }
    return true;
}

// Whether the frontiers of some row are a large share of the masks, so that a dense
// array indexes them best.
bool denseShare(const CellStrip& strip, bool rankedOnly, const std::vector<FrontierSet>& sets) {
    if (rankedOnly || strip.stateBits > FrontierSet::largestBitmapBits) {
        return false;
    }
    const std::size_t masks = std::size_t{1} << strip.stateBits;
    return std::any_of(sets.begin(), sets.end(), [&](const FrontierSet& set) {
        return set.size() * denseShareDivisor >= masks;
    });
}

void countRows(const std::vector<FrontierSet>& sets, FrontierPlan* plan) {
    for (const FrontierSet& set : sets) {
        plan->counts.push_back(set.size());
        plan->total += set.size();
    }
}

void rankPlan(std::vector<FrontierSet>& kept, FrontierPlan* plan) {
    countRows(kept, plan);
    for (FrontierSet& set : kept) {
        std::vector<std::uint64_t> frontiers = set.sorted();
        set = FrontierSet();
        plan->largestRow = std::max(plan->largestRow, frontiers.size());
        plan->indexBytes += frontiers.size() * sizeof(std::uint64_t);
        plan->frontiers.push_back(std::move(frontiers));
    }
}

// A search of the strip's rows whose only frontier yet is the empty one, at row 0.
Search searchFromEmpty(const CellStrip& strip, const FrontierLimits& limits,
                       std::string* problem) {
    const auto rows = static_cast<std::size_t>(strip.width);
    const int setBits = limits.tablesOnly ? FrontierSet::largestBitmapBits + 1 : strip.stateBits;
    Search search{strip,
                  limits,
                  std::vector<FrontierSet>(rows, FrontierSet(setBits)),
                  std::vector<std::vector<std::uint64_t>>(rows),
                  0,
                  problem};
    search.add(0, 0);
    return search;
}

}  // namespace

std::uint64_t frontiersInMemory(const CellStrip& strip, std::uint64_t memoryBytes) {
    const std::uint64_t perFrontier =
        monomerOnEveryRow(strip) ? searchBytesPerFrontier : 2 * searchBytesPerFrontier;
    return memoryBytes / perFrontier;
}

bool planFrontiers(const CellStrip& strip, const FrontierLimits& limits, FrontierPlan* plan,
                   std::string* problem) {
    *plan = FrontierPlan();
    if (!bitmapsFit(strip, limits, problem)) {
        plan->end = RunEnd::limit;
        return false;
    }
    const auto rows = static_cast<std::size_t>(strip.width);
    Search forward = searchFromEmpty(strip, limits, problem);
    const auto dense = [&](const std::vector<FrontierSet>& sets) {
        return denseShare(strip, limits.rankedOnly, sets);
    };
    const bool searched = searchForward(forward, dense);
    plan->reached = forward.found;
    if (!searched) {
        plan->end = forward.end;
        return false;
    }
    for (const FrontierSet& set : forward.sets) {
        plan->searchBytes += set.bytes();
    }
    if (dense(forward.sets)) {
        // Every mask has its slot, so the search need go no further: the frontiers
        // not reached, or that cannot reach the empty one again, cost nothing more.
        plan->dense = true;
        plan->largestRow = std::size_t{1} << strip.stateBits;
        plan->counts.assign(rows, plan->largestRow);
        plan->total = rows * plan->largestRow;
        return true;
    }
    if (monomerOnEveryRow(strip)) {
        // Monomers on the empty cells lead every frontier back to the empty one.
        rankPlan(forward.sets, plan);
        return true;
    }
    Search backward = searchFromEmpty(strip, limits, problem);
    if (!searchBackward(backward, forward.sets)) {
        plan->end = backward.end;
        return false;
    }
    for (const FrontierSet& set : backward.sets) {
        plan->searchBytes += set.bytes();  // beside the forward sets, counted above
    }
    forward.sets.clear();
    rankPlan(backward.sets, plan);
    return true;
}
