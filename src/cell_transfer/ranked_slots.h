// The slots of a cell's predecessors in a ranked plan, found by cursors. The frontiers
// of a row ascend, and as the targets ascend so do the predecessors that each move
// (covered minus the move's mask) and the frontier that covered the cell give, so each
// has a cursor that only moves forward through the row before, read in order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cell_transfer/frontier_sets.h"

struct RankedSlots {
    const std::vector<std::uint64_t>& frontiers;
    std::size_t* cursors;  // 0: the covering frontier; m + 1: move m; room of the caller's

    // Moves: anything with a `mask` per move; cursorRoom holds moves.size() + 1 cursors.
    template <class Moves>
    RankedSlots(const std::vector<std::uint64_t>& before, const Moves& moves,
                std::uint64_t firstCovered, std::size_t* cursorRoom)
        : frontiers(before), cursors(cursorRoom) {
        cursors[0] = lowerBound(firstCovered);
        for (std::size_t m = 0; m < moves.size(); ++m) {
            const std::uint64_t mask = moves[m].mask;
            cursors[m + 1] = lowerBound(firstCovered > mask ? firstCovered - mask : 0);
        }
    }
    std::size_t lowerBound(std::uint64_t frontier) const {
        return static_cast<std::size_t>(
            std::lower_bound(frontiers.begin(), frontiers.end(), frontier) - frontiers.begin());
    }
    std::size_t find(std::size_t which, std::uint64_t frontier) {
        std::size_t& at = cursors[which];
        while (at < frontiers.size() && frontiers[at] < frontier) {
            ++at;
        }
        return at < frontiers.size() && frontiers[at] == frontier ? at : FrontierSet::absent;
    }
};
