// The cells of a column swept by a team: each cell's slots claimed piece by piece,
// the members meeting at a barrier between two cells. Shared by the column operator
// on doubles and the exact one on integers, which differ only in their slot.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

#include "cell_transfer/cell_moves.h"
#include "cell_transfer/frontier_sets.h"
#include "runtime/standing_team.h"
#include "runtime/team_barrier.h"
#include "strip_growth/cell_step.h"

// The slots a member claims at a time.
inline constexpr std::size_t slotsPerClaim = std::size_t{1} << 12;

// The barrier between two cells of a sweep.
struct NoCellCompletion {
    void operator()() const noexcept {}
};

// Sweeps the cell's slots in pieces of slotsPerClaim, each claimed by the first
// member to ask, until none is left.
template <class Slot>
void claimSlots(const CellStrip& strip, const FrontierPlan& plan, std::size_t row,
                std::atomic<std::size_t>& claims, Slot slot) {
    const std::size_t slots = plan.frontiers[(row + 1) % strip.movesByRow.size()].size();
    for (;;) {
        const std::size_t from = claims.fetch_add(1, std::memory_order_relaxed) * slotsPerClaim;
        if (from >= slots) {
            return;
        }
        sweepSlots(strip, plan, row, from, std::min(slots, from + slotsPerClaim), slot);
    }
}

// The cells [0, cells) of a sweep: cell c's slots are summed by slotOf(c), which
// reads one half and writes the other. The team's members claim the cell's slots
// piece by piece (a member the machine holds back holds back one piece, not a
// share), and meet at a barrier between two cells; one job of the team for the whole
// sweep, so that a member waits for the others once a cell, not twice. Each member
// runs inside member(body), which may set what the member's arithmetic needs around
// body().
template <class SlotOf, class Member>
void sweepColumnCells(const CellStrip& strip, const FrontierPlan& plan, std::size_t cells,
                      StandingTeam& team, const SlotOf& slotOf, const Member& member) {
    const std::size_t width = strip.movesByRow.size();
    std::vector<std::atomic<std::size_t>> claims(cells);
    TeamBarrier<NoCellCompletion> cellDone(static_cast<std::ptrdiff_t>(team.running()),
                                           team.runThreads(), NoCellCompletion{});
    team.run([&](std::size_t) {
        member([&] {
            for (std::size_t cell = 0; cell < cells; ++cell) {
                claimSlots(strip, plan, cell % width, claims[cell], slotOf(cell));
                if (cell + 1 < cells) {
                    cellDone.arrive_and_wait();
                }
            }
        });
    });
}

// The two vectors a column's sweep reads and writes in turn, kept between columns.
template <class Value>
struct SweepHalves {
    std::vector<Value> before;
    std::vector<Value> after;
};

// *out = T^power·v over the frontiers of the plan's first row, swept through the
// halves: cell c summed by slotOf(reads, writes), each member inside member(body) as
// for sweepColumnCells.
template <class Value, class SlotOf, class Member>
void sweepColumn(const CellStrip& strip, const FrontierPlan& plan, const std::vector<Value>& v,
                 int power, StandingTeam& team, SweepHalves<Value>& halves, const SlotOf& slotOf,
                 const Member& member, std::vector<Value>* out) {
    halves.before.resize(plan.largestRow);
    halves.after.resize(plan.largestRow);
    std::copy(v.begin(), v.end(), halves.before.begin());
    const std::size_t cells = strip.movesByRow.size() * static_cast<std::size_t>(power);
    Value* const ends[2] = {halves.before.data(), halves.after.data()};
    sweepColumnCells(
        strip, plan, cells, team,
        [&](std::size_t cell) { return slotOf(ends[cell % 2], ends[(cell + 1) % 2]); }, member);
    const Value* result = ends[cells % 2];
    out->assign(result, result + v.size());
}
