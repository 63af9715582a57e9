/*
 * Counts the tilings of a whole family of rectangles with one sweep per width. A request is first
 * laid out as a list of entries, and the entries are merged into sweeps, each as long as its
 * longest rectangle. countRectangles plans and runs the sweeps in ascending width and stores the
 * results by width and then by length. rectangleCount and rectangleLines look the entries up in
 * that table, so they need the layout and the counts of the same run.
 */
#include "tile_counts/rectangle_counts.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "runtime/figure_text.h"

namespace {

const mpz_class emptyRectangleCount = 1;

std::vector<RectangleEntry> entriesOf(const RectangleRequest& request, bool symmetric,
                                      std::size_t* steps) {
    std::vector<RectangleEntry> entries;
    auto add = [&](int m, int n) {
        ++*steps;
        // Under the symmetry a 5 by 3 rectangle is counted as width 3 and length 5, and so shares
        // a sweep with 3 by 5. The entry keeps the requested m and n beside the swapped sides.
        const bool swap = symmetric && n < m;  // the narrower side as the width
        const int width = swap ? n : m;
        const int length = swap ? m : n;
        // Width 0 marks an empty rectangle: sweepsOf passes over it and rectangleCount answers 1
        // without a table.
        entries.push_back({m, n, width == 0 || length == 0 ? 0 : width, length});
    };
    if (request.shape == RectangleShape::strip) {
        for (int n = request.from; n <= request.length; ++n) {
            ++*steps;
            // A strip keeps its requested width even where the length is shorter, so all its
            // entries fall into one sweep.
            entries.push_back({request.width, n, request.width, n});
        }
    } else if (request.shape == RectangleShape::squares) {
        for (int n = request.from; n <= request.length; ++n) {
            add(n, n);
        }
    } else {
        // m + n = d with 1 <= m <= M and 1 <= n <= N: only those m are visited, so
        // the work is linear in the entries.
        for (int d = 2; d <= request.width + request.length; ++d) {
            ++*steps;
            // For M = 2 and N = 3 the pairs come as (1,1), (1,2), (2,1), (1,3), (2,2), (2,3). At d
            // = 5 the lower bound is 5 - 3 = 2, which leaves out the pair (1,4).
            for (int m = std::max(1, d - request.length); m <= std::min(request.width, d - 1);
                 ++m) {
                add(m, d - m);
            }
        }
    }
    return entries;
}

std::vector<WidthSweep> sweepsOf(const std::vector<RectangleEntry>& entries) {
    std::vector<WidthSweep> sweeps;
    for (const RectangleEntry& e : entries) {
        if (e.width == 0) {
            continue;
        }
        // Slot w - 1 belongs to width w, which leaves the sweeps in ascending order without
        // sorting. Callers rely on this when they take the last one as the widest.
        if (static_cast<int>(sweeps.size()) < e.width) {
            sweeps.resize(static_cast<std::size_t>(e.width));
        }
        WidthSweep& sweep = sweeps[static_cast<std::size_t>(e.width - 1)];
        sweep.width = e.width;
        sweep.length = std::max(sweep.length, e.length);
    }
    // Widths that no entry uses still have width 0: a strip of width 4 alone makes four slots, of
    // which one remains.
    std::erase_if(sweeps, [](const WidthSweep& s) { return s.width == 0; });
    return sweeps;
}

// The plan of the sweep, agreed on by the sweeper; its outcome.
RunOutcome planSweep(const CountRequest& request, const WidthSweep& sweep, WidthSweeper& sweeper,
                     CellCountPlan* plan) {
    CellCountOptions cells = request.cells;
    // Planning reports no progress; the sweep itself gets its own callback from sweepOptions.
    cells.progress = {};
    std::string problem;
    RunOutcome planned;
    if (!planCellCounts(*request.placements, sweep.width, request.rectangles.cylinder,
                        sweep.length, cells, plan, &problem)) {
        planned = plan->outcome;
    }
    // The sweeper is asked after a failed plan as well as after a good one, and its answer is what
    // counts.
    return sweeper.agree(planned);
}

// The observer's progress for the sweep of the width.
CellCountOptions sweepOptions(const CountRequest& request, int width, CountObserver& observer) {
    CellCountOptions cells = request.cells;
    // The observer is held by reference, so it must outlive the returned options.
    cells.progress = [&observer, width](const CellProgress& p) { observer.progress(width, p); };
    return cells;
}

CountObserver silentObserver;
WidthSweeper threadSweeper;

}  // namespace

bool closedUnderQuarterTurn(const std::vector<Placement>& placements) {
    std::vector<Tile> turned;
    for (const Placement& p : placements) {
        Tile tile;
        tile.weight = p.weight;
        for (const TileCell& c : p.cells) {
            // The turn sends row r and column c to row c and column rows - 1 - r. A flat domino
            // with cells (0,0) and (0,1) becomes (0,0) and (1,0), so the set must also hold the
            // upright domino with the same weight.
            tile.cells.push_back({c.column, p.rows - 1 - c.row});
        }
        turned.push_back(tile);
    }
    std::vector<Placement> images;
    TileFault fault;
    if (!makePlacements(turned, {}, images, &fault)) {
        return false;  // a weight sum out of range: no symmetry is claimed
    }
    if (images.size() != placements.size()) {
        return false;
    }
    for (const Placement& image : images) {
        bool found = false;
        for (const Placement& p : placements) {
            found = found || (p.cells == image.cells && p.weight == image.weight);
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

RectangleLayout rectangleLayout(const RectangleRequest& request,
                                const std::vector<Placement>& placements) {
    RectangleLayout layout;
    // Symmetry is never claimed for a cylinder, whose two sides are not interchangeable, so its
    // entries keep their width.
    layout.quarterTurnSymmetric = !request.cylinder && closedUnderQuarterTurn(placements);
    layout.entries = entriesOf(request, layout.quarterTurnSymmetric, &layout.steps);
    layout.sweeps = sweepsOf(layout.entries);
    return layout;
}

void CountObserver::planned(const CellCountPlan&) {}

void CountObserver::progress(int, const CellProgress&) {}

RunOutcome WidthSweeper::agree(const RunOutcome& planned) {
    return planned;
}

RunOutcome WidthSweeper::sweep(const CellCountPlan& plan, const CellCountOptions& cells,
                               std::vector<mpz_class>* counts) {
    try {
        // Running out of memory becomes an outcome naming the width and the plan's estimate, so
        // the caller handles it like any other end of a sweep.
        return runCellCounts(plan, cells, counts);  // or stopped, or a count failed its check
    } catch (const std::bad_alloc&) {
        return {RunEnd::outOfMemory,
                "width " + std::to_string(plan.strip.width) +
                    ": out of memory in the sweep, which counted on about " +
                    mebibytesText(plan.memoryBytes),
                "", 0};
    }
}

RectangleCounts countRectangles(const CountRequest& request, CountObserver* observer,
                                WidthSweeper* sweeper) {
    CountObserver& told = observer != nullptr ? *observer : silentObserver;
    WidthSweeper& sweeps = sweeper != nullptr ? *sweeper : threadSweeper;
    RectangleCounts made;
    made.layout = rectangleLayout(request.rectangles, *request.placements);
    const std::vector<WidthSweep>& widths = made.layout.sweeps;
    // Indexed by the width itself, so slot 0 and the slots of unused widths stay empty: widths 1
    // and 3 give four slots.
    made.counts.assign(widths.empty() ? 0 : static_cast<std::size_t>(widths.back().width) + 1, {});
    if (widths.empty()) {
        return made;
    }
    CellCountPlan widest;
    // The widest sweep is planned before any sweep runs, so a refusal there ends the request
    // before time goes into the narrower ones. Its plan is kept and used again when the loop
    // reaches that width.
    if (made.outcome = planSweep(request, widths.back(), sweeps, &widest); !made.outcome.done()) {
        return made;
    }
    told.planned(widest);
    for (const WidthSweep& sweep : widths) {
        CellCountPlan narrower;
        const bool isWidest = sweep.width == widths.back().width;
        if (!isWidest) {
            made.outcome = planSweep(request, sweep, sweeps, &narrower);
        }
        // Skipped when the narrower plan was refused; the check below then returns that outcome,
        // with the counts of the widths already swept still in place.
        if (made.outcome.done()) {
            made.outcome = sweeps.sweep(isWidest ? widest : narrower,
                                        sweepOptions(request, sweep.width, told),
                                        &made.counts[static_cast<std::size_t>(sweep.width)]);
        }
        if (!made.outcome.done()) {
            return made;
        }
    }
    return made;
}

// The reference points into counts, or to a constant for an empty rectangle, so counts must
// outlive it. The entry's width must have been swept to at least its length, since the indices are
// not checked.
const mpz_class& rectangleCount(const RectangleEntry& entry, const WidthCounts& counts) {
    if (entry.width == 0) {
        return emptyRectangleCount;
    }
    return counts[static_cast<std::size_t>(entry.width)][static_cast<std::size_t>(entry.length)];
}

std::string rectangleLines(const RectangleRequest& request, const RectangleLayout& layout,
                           const WidthCounts& counts) {
    std::string text;
    std::size_t index = 1;
    for (const RectangleEntry& e : layout.entries) {
        // A table is numbered 1, 2, 3 along its antidiagonals, so the 2 by 1 rectangle has label
        // 3. The other shapes are labelled by n, which starts at the request's from.
        const std::size_t label =
            request.shape == RectangleShape::table ? index++ : static_cast<std::size_t>(e.n);
        text += std::to_string(label) + " " + rectangleCount(e, counts).get_str() + "\n";
    }
    return text;
}

std::string planFigures(const CellCountPlan& plan) {
    return "width " + std::to_string(plan.strip.width) + ": " + cellPlanFigures(plan);
}
