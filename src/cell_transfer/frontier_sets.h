// The frontiers of the cell-by-cell transfer that matter: those reachable from the
// empty one at the first cell that can reach the empty one again at a column's first
// cell, row by row of the current cell, and the index that turns a frontier into its
// slot in the sweep's vectors.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cell_transfer/cell_moves.h"
#include "runtime/run_outcome.h"

// A set of frontiers of at most 63 bits: a bitmap over every mask when they are few
// enough bits, an open-addressing table otherwise.
class FrontierSet {
  public:
    static constexpr std::size_t absent = ~std::size_t{0};
    static constexpr int largestBitmapBits = 28;

    FrontierSet() = default;
    // A set of frontiers below 2^bits.
    explicit FrontierSet(int bits);

    // Whether the frontier was new.
    bool insert(std::uint64_t frontier);
    bool contains(std::uint64_t frontier) const;
    std::size_t size() const { return count_; }
    // The frontiers in ascending order.
    std::vector<std::uint64_t> sorted() const;
    // The memory the set holds.
    std::size_t bytes() const { return words_.size() * sizeof(std::uint64_t); }

  private:
    std::size_t slotOf(std::uint64_t frontier) const;
    void grow();

    bool bitmap_ = false;
    int bits_ = 0;
    std::vector<std::uint64_t> words_;  // the bitmap, or the table's keys (emptyKey: none)
    std::size_t count_ = 0;
    int shift_ = 64;
};

// How the sweep finds a frontier's slot: in a dense plan every mask of stateBits bits
// has one (the frontier itself), and the frontiers counted are all those slots; in a
// ranked plan each row's frontiers that can also reach the empty one again are listed
// in ascending order, a frontier's slot its place in the list. A streamed plan keeps
// no lists: the sweep makes each row's from the row before (frontier_stream.h), and
// the counts are those the rows reach.
struct FrontierPlan {
    bool dense = false;
    bool streamed = false;
    std::vector<std::vector<std::uint64_t>> frontiers;  // ranked plans: each row's, ascending
    std::vector<std::size_t> counts;  // the frontiers (dense: the slots) of each row
    std::size_t largestRow = 0;       // the slots of the longest vector
    std::size_t total = 0;            // the frontiers (dense: the slots) of all rows
    // The frontiers of all rows that the search reached, what FrontierLimits::maxFrontiers
    // bounds and the figure the programs print as "frontiers": a dense plan's search
    // stops once the share is reached, a ranked one's keeps those that can reach the
    // empty one again (at most as many), a streamed one's are its total.
    std::size_t reached = 0;
    // How the search ended: done, limit (the problem says which, reached its figure) or
    // stopped (FrontierLimits::stop was set; no problem).
    RunEnd end = RunEnd::done;
    std::size_t indexBytes = 0;       // the memory the index holds
    std::size_t searchBytes = 0;      // the memory the search for the frontiers held
    // Streamed plans whose rows stop growing: the row after each cell from stableFrom
    // on (cells counted from 0) is always the same set, and splits[row][q] is its
    // frontier at place counts[row] · q / streamSplits, so that the threads share a
    // row by key ranges whose places are known without counting. Empty otherwise.
    std::size_t stableFrom = 0;
    std::vector<std::vector<std::uint64_t>> splits;
};

// The places of a stable streamed row recorded in its plan.
inline constexpr std::size_t streamSplits = 1024;

// The limits of the search for the frontiers.
struct FrontierLimits {
    std::uint64_t maxFrontiers = 0;           // over all rows; past it the search stops
    std::uint64_t memoryBytes = 0;            // what the search's sets may use
    bool rankedOnly = false;                  // a sparse plan whatever the share
    const std::atomic<bool>* stop = nullptr;  // when set, the search stops: RunEnd::stopped
    // Sets of hash tables whatever the bits, so that a small search holds little
    // memory where a bitmap would cover every mask (with rankedOnly: never dense).
    bool tablesOnly = false;
};

// Whether a one-cell move starts at every row: then every frontier reaches the empty
// one again (monomers on its empty cells until its covered cells have passed), and
// the search for the frontiers needs no backward pass.
bool monomerOnEveryRow(const CellStrip& strip);

// The frontier search holds about this much per frontier found (a table at most half
// full, the lists of frontiers to visit, the sorted lists), twice that with the
// backward search's table.
inline constexpr std::uint64_t searchBytesPerFrontier = 32;

// The frontiers that a search of the strip may reach in memoryBytes: the default of
// FrontierLimits::maxFrontiers.
std::uint64_t frontiersInMemory(const CellStrip& strip, std::uint64_t memoryBytes);

// The frontiers that matter for the strip, and the plan to index them: dense as soon
// as one row's frontiers are a quarter of the masks or more. False, with the problem
// (the frontiers reached), when they pass a limit, or stopped: plan->end says which.
bool planFrontiers(const CellStrip& strip, const FrontierLimits& limits, FrontierPlan* plan,
                   std::string* problem);

// The frontier in the slot of the row (a dense or ranked plan; a streamed one lists none).
inline std::uint64_t frontierAt(const FrontierPlan& plan, std::size_t row, std::size_t slot) {
    return plan.dense ? slot : plan.frontiers[row][slot];
}

// The slots of the row's vector (a dense or ranked plan).
inline std::size_t rowSlots(const FrontierPlan& plan, std::size_t row) {
    return plan.dense ? plan.largestRow : plan.frontiers[row].size();
}

// The frontier after the current cell of a row is covered: by a frontier that already
// covers it, or by the move put on it.
inline std::uint64_t passedFrontier(std::uint64_t frontier) {
    return frontier >> 1;
}
inline std::uint64_t movedFrontier(std::uint64_t frontier, const CellMove& move) {
    return (frontier | move.mask) >> 1;
}

// Calls visit(frontier, move) for each frontier of the row before that can give
// `target` after the cell: move is null for the frontier that already covers the cell.
// The caller checks that the frontier is one of the row's.
template <class Visit>
void forEachPredecessor(const std::vector<CellMove>& moves, std::uint64_t target, Visit visit) {
    const std::uint64_t covered = (target << 1) | 1;
    visit(covered, static_cast<const CellMove*>(nullptr));
    for (const CellMove& move : moves) {
        if ((move.mask & ~covered) == 0) {
            visit(covered ^ move.mask, &move);
        }
    }
}
