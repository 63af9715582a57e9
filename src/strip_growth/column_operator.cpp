// Compiled with -frounding-math: the compiler keeps every operation after the
// fesetround that governs it and folds none of them at the nearest.
#include "strip_growth/column_operator.h"

#include <algorithm>
#include <cfenv>
#include <cstdint>

#include "runtime/team_threads.h"

namespace {

// Slots below this are one thread's work.
constexpr std::size_t slotsPerPart = 1 << 14;

int modeOf(Rounding rounding) {
    switch (rounding) {
        case Rounding::down:
            return FE_DOWNWARD;
        case Rounding::up:
            return FE_UPWARD;
        case Rounding::nearest:
            break;
    }
    return FE_TONEAREST;
}

// Sets the thread's rounding direction for its lifetime and restores the nearest.
struct RoundingScope {
    explicit RoundingScope(Rounding rounding) { std::fesetround(modeOf(rounding)); }
    ~RoundingScope() { std::fesetround(FE_TONEAREST); }
    RoundingScope(const RoundingScope&) = delete;
    RoundingScope& operator=(const RoundingScope&) = delete;
};

// The slot of each predecessor in the row before, by cursors: as the targets ascend
// so do the frontier that covered the cell and the one each move leaves (covered
// minus the move's mask), so each cursor only moves forward through the row.
struct Cursors {
    const std::vector<std::uint64_t>& frontiers;
    std::vector<std::size_t> at;  // 0: the covering frontier; m + 1: move m

    Cursors(const std::vector<std::uint64_t>& before, const std::vector<CellMove>& moves,
            std::uint64_t firstCovered)
        : frontiers(before), at(moves.size() + 1) {
        at[0] = lowerBound(firstCovered);
        for (std::size_t m = 0; m < moves.size(); ++m) {
            const std::uint64_t mask = moves[m].mask;
            at[m + 1] = lowerBound(firstCovered > mask ? firstCovered - mask : 0);
        }
    }
    std::size_t lowerBound(std::uint64_t frontier) const {
        return static_cast<std::size_t>(
            std::lower_bound(frontiers.begin(), frontiers.end(), frontier) - frontiers.begin());
    }
    std::size_t find(std::size_t which, std::uint64_t frontier) {
        std::size_t& cursor = at[which];
        while (cursor < frontiers.size() && frontiers[cursor] < frontier) {
            ++cursor;
        }
        return cursor < frontiers.size() && frontiers[cursor] == frontier ? cursor
                                                                           : FrontierSet::absent;
    }
};

// The slots [from, to) after the cell of the row: the covering frontier's value, then
// each move's weight times its predecessor's, in the order of the moves.
void stepSlots(const CellStrip& strip, const FrontierPlan& plan, std::size_t row,
               std::size_t from, std::size_t to, const double* before, double* after) {
    if (from == to) {
        return;
    }
    const std::size_t next = (row + 1) % strip.movesByRow.size();
    const std::vector<CellMove>& moves = strip.movesByRow[row];
    Cursors cursors(plan.frontiers[row], moves, (plan.frontiers[next][from] << 1) | 1);
    for (std::size_t slot = from; slot < to; ++slot) {
        const std::uint64_t covered = (plan.frontiers[next][slot] << 1) | 1;
        double sum = 0.0;
        if (const std::size_t source = cursors.find(0, covered); source != FrontierSet::absent) {
            sum = before[source];
        }
        for (std::size_t m = 0; m < moves.size(); ++m) {
            if ((moves[m].mask & ~covered) != 0) {
                continue;
            }
            const std::size_t source = cursors.find(m + 1, covered ^ moves[m].mask);
            if (source != FrontierSet::absent) {
                sum += static_cast<double>(moves[m].weight) * before[source];
            }
        }
        after[slot] = sum;
    }
}

void stepCell(const CellStrip& strip, const FrontierPlan& plan, std::size_t row,
              Rounding rounding, std::size_t threads, const double* before, double* after) {
    const std::size_t slots = plan.frontiers[(row + 1) % strip.movesByRow.size()].size();
    const std::size_t parts = std::clamp<std::size_t>(slots / slotsPerPart, 1, threads);
    runParts(parts, [&](std::size_t part) {
        const RoundingScope scope(rounding);
        stepSlots(strip, plan, row, slots * part / parts, slots * (part + 1) / parts, before,
                  after);
    });
}

}  // namespace

void applyColumn(const CellStrip& strip, const FrontierPlan& plan, const std::vector<double>& v,
                 Rounding rounding, std::size_t threads, ColumnBuffers& buffers,
                 std::vector<double>* out) {
    buffers.before.assign(plan.largestRow, 0.0);
    buffers.after.assign(plan.largestRow, 0.0);
    std::copy(v.begin(), v.end(), buffers.before.begin());
    const std::size_t width = strip.movesByRow.size();
    for (std::size_t row = 0; row < width; ++row) {
        stepCell(strip, plan, row, rounding, std::max<std::size_t>(threads, 1),
                 buffers.before.data(), buffers.after.data());
        std::swap(buffers.before, buffers.after);
    }
    out->assign(buffers.before.begin(),
                buffers.before.begin() + static_cast<std::ptrdiff_t>(v.size()));
}

void collatzWielandtBounds(const std::vector<double>& v, const std::vector<double>& lowerTv,
                           const std::vector<double>& upperTv, double* low, double* high) {
    {
        const RoundingScope scope(Rounding::down);
        double least = lowerTv[0] / v[0];
        for (std::size_t s = 1; s < v.size(); ++s) {
            least = std::min(least, lowerTv[s] / v[s]);
        }
        *low = least;
    }
    const RoundingScope scope(Rounding::up);
    double greatest = upperTv[0] / v[0];
    for (std::size_t s = 1; s < v.size(); ++s) {
        greatest = std::max(greatest, upperTv[s] / v[s]);
    }
    *high = greatest;
}
