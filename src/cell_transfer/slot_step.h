// One cell step of a sweep pulled slot by slot: each slot of the row after the cell
// visits, in one fixed order, the slots of the row before that lead to it (the frontier
// that covered the cell, then each move in the row's order). The counts' sweep on
// residues, the growth's column operator on doubles and its search for the period all
// step this way, each with a visitor of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cell_transfer/frontier_sets.h"

// For the slots [from, to) of the row `next` (a dense or ranked plan): slot.begin(target),
// then slot.add(source, move) for each predecessor that slots.find(which, frontier)
// finds (which 0 and move null for the frontier that covered the cell, which m + 1
// for the move m), then slot.end(target). Move: anything with a `mask` per move.
template <class Slots, class Move, class Slot>
void pullSlots(const FrontierPlan& plan, std::size_t next, const std::vector<Move>& moves,
               Slots& slots, std::size_t from, std::size_t to, Slot& slot) {
    for (std::size_t target = from; target < to; ++target) {
        const std::uint64_t covered = (frontierAt(plan, next, target) << 1) | 1;
        slot.begin(target);
        if (const std::size_t source = slots.find(0, covered); source != FrontierSet::absent) {
            slot.add(source, static_cast<const Move*>(nullptr));
        }
        for (std::size_t m = 0; m < moves.size(); ++m) {
            if ((moves[m].mask & ~covered) != 0) {
                continue;
            }
            const std::size_t source = slots.find(m + 1, covered ^ moves[m].mask);
            if (source != FrontierSet::absent) {
                slot.add(source, &moves[m]);
            }
        }
        slot.end(target);
    }
}
