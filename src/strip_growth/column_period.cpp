#include "strip_growth/column_period.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "runtime/stop_flag.h"
#include "strip_growth/cell_step.h"

namespace {

// A slot's label: the length in columns of one walk to it from the empty frontier of
// the first row (none: -1), and the gcd of the differences of the lengths of the walks
// that reach it from labelled frontiers (0: none seen yet).
struct Label {
    std::int32_t length = -1;
    std::int32_t spread = 0;
};

std::int32_t gcdOf(std::int32_t a, std::int32_t b) {
    return std::gcd(a, b);
}

// The label of a slot from those of its predecessors, in their fixed order.
struct LabelSlot {
    const Label* before;
    Label* after;
    Label label;

    void begin(std::size_t) { label = Label(); }
    void add(std::size_t source, const CellMove*) {
        const Label& from = before[source];
        if (from.length < 0) {
            return;
        }
        if (label.length < 0) {
            label.length = from.length;
        }
        label.spread =
            gcdOf(gcdOf(label.spread, from.spread), std::abs(from.length - label.length));
    }
    void end(std::size_t target) { after[target] = label; }
};

// One column swept from the labels of the first row; the labels it ends with.
void sweepColumn(const CellStrip& strip, const FrontierPlan& plan, StandingTeam& team,
                 std::vector<Label>& before, std::vector<Label>& after) {
    for (std::size_t row = 0; row < strip.movesByRow.size(); ++row) {
        const std::size_t slots = plan.frontiers[(row + 1) % strip.movesByRow.size()].size();
        shareSlots(team, slots, [&](std::size_t from, std::size_t to) {
            LabelSlot slot{before.data(), after.data(), {}};
            sweepSlots(strip, plan, row, from, to, slot);
        });
        std::swap(before, after);
    }
}

}  // namespace

bool columnPeriod(const CellStrip& strip, const FrontierPlan& plan, StandingTeam& team,
                  const std::atomic<bool>* stop, int* period) {
    const std::size_t first = plan.frontiers[0].size();
    std::vector<std::int32_t> lengths(first, -1);
    if (first == 0 || plan.frontiers[0][0] != 0) {
        *period = 0;
        return true;
    }
    lengths[0] = 0;  // the empty frontier
    std::vector<Label> before(plan.largestRow), after(plan.largestRow);
    std::int32_t spread = 0;
    for (bool complete = false; !complete;) {
        if (stopAsked(stop)) {
            return false;
        }
        complete = std::find(lengths.begin(), lengths.end(), -1) == lengths.end();
        for (std::size_t s = 0; s < first; ++s) {
            before[s] = {lengths[s], 0};
        }
        sweepColumn(strip, plan, team, before, after);
        bool found = false;
        for (std::size_t s = 0; s < first; ++s) {
            const Label& end = before[s];  // the sweep's last row, swapped in
            if (end.length < 0) {
                continue;
            }
            if (lengths[s] < 0) {
                lengths[s] = end.length + 1;
                found = true;
            }
            spread = gcdOf(gcdOf(spread, end.spread), std::abs(end.length + 1 - lengths[s]));
        }
        if (spread == 1 || (!complete && !found)) {
            break;  // no other period is left (or the class is not of one piece)
        }
    }
    *period = spread;
    return true;
}
