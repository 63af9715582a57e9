// One cell step of a sweep over the ranked frontiers of a plan, pulled slot by slot
// (pullSlots) with the predecessors' cursors; the column operator on doubles and the
// search for the period both sweep this way.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cell_transfer/cell_moves.h"
#include "cell_transfer/frontier_sets.h"
#include "cell_transfer/ranked_slots.h"
#include "cell_transfer/slot_step.h"
#include "cell_transfer/sweep_request.h"
#include "runtime/standing_team.h"

// The ranked slots of the predecessors, with room for their cursors.
struct PredecessorCursors {
    std::vector<std::size_t> room;
    RankedSlots slots;

    PredecessorCursors(const std::vector<std::uint64_t>& before, const std::vector<CellMove>& moves,
                       std::uint64_t firstCovered)
        : room(moves.size() + 1), slots(before, moves, firstCovered, room.data()) {}
    std::size_t find(std::size_t which, std::uint64_t frontier) { return slots.find(which, frontier); }
};

// For the slots [from, to) of the row after the cell of `row`: slot.begin(target),
// then slot.add(source, move) for each predecessor found (move null for the frontier
// that covered the cell), then slot.end(target). Needs a ranked plan.
template <class Slot>
void sweepSlots(const CellStrip& strip, const FrontierPlan& plan, std::size_t row, std::size_t from,
                std::size_t to, Slot& slot) {
    if (from == to) {
        return;
    }
    const std::size_t next = (row + 1) % strip.movesByRow.size();
    const std::vector<CellMove>& moves = strip.movesByRow[row];
    PredecessorCursors cursors(plan.frontiers[row], moves, (plan.frontiers[next][from] << 1) | 1);
    pullSlots(plan, next, moves, cursors, from, to, slot);
}

// Runs share(from, to) for the team's members over [0, slots) in equal pieces, one
// piece a member (the pieces of members that could not start run on the caller).
template <class Share>
void shareSlots(StandingTeam& team, std::size_t slots, const Share& share) {
    const std::size_t members = team.members();
    const std::size_t running = team.running();
    team.run([&](std::size_t member) {
        forEachShareOf(member, running, members, [&](std::size_t piece) {
            share(slots * piece / members, slots * (piece + 1) / members);
        });
    });
}

// The members worth starting for sweeps whose longest row has `slots` slots: one per
// slotsPerMember slots (0: slotsPerThread), at most `threads`, at least one.
inline std::size_t sweepTeamSize(std::size_t slots, std::size_t threads,
                                 std::size_t slotsPerMember) {
    const std::size_t per = slotsPerMember != 0 ? slotsPerMember : slotsPerThread;
    return std::clamp<std::size_t>(slots / per, 1, std::max<std::size_t>(threads, 1));
}
