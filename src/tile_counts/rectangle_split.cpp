/*
 * Sweeps each width of a layout once per split point, with the chosen tile's weight scaled by that
 * point, and turns the values into exact coefficients a(n, k). Plans are made on the weights'
 * magnitudes, and a plan's primes then serve every point of its width. splitRectangles plans all
 * widths before splitWidth runs on the first, and splitRectangleLines needs a split that ended
 * done. A failure or a stop returns at once, leaving the later widths' rows empty.
 */
#include "tile_counts/rectangle_split.h"

#include "modular/checked_crt.h"
#include "tile_split/tile_split.h"

namespace {

// Works on its own copy, so the caller's placements keep their weights; weights must hold one
// entry per placement, in the same order.
std::vector<Placement> reweighted(std::vector<Placement> placements,
                                  const std::vector<std::int64_t>& weights) {
    for (std::size_t i = 0; i < placements.size(); ++i) {
        placements[i].weight = weights[i];
    }
    return placements;
}

// Compares masks only, row by row and in order, since the weights are meant to differ from point
// to point. splitWidth puts a new strip into an existing plan only when this holds.
bool sameMoves(const CellStrip& a, const CellStrip& b) {
    if (a.movesByRow.size() != b.movesByRow.size()) {
        return false;
    }
    for (std::size_t row = 0; row < a.movesByRow.size(); ++row) {
        if (a.movesByRow[row].size() != b.movesByRow[row].size()) {
            return false;
        }
        for (std::size_t m = 0; m < a.movesByRow[row].size(); ++m) {
            if (a.movesByRow[row][m].mask != b.movesByRow[row][m].mask) {
                return false;
            }
        }
    }
    return true;
}

// A failure of the split with its problem.
RunOutcome splitFailure(std::string problem) {
    return {RunEnd::failed, std::move(problem), "", 0};
}

// The split of one width: values at each point, then a(n, k) for every n.
RunOutcome splitWidth(const std::vector<Placement>& placements, std::size_t tile,
                      std::size_t tileCells, bool cylinder, CellCountPlan& plan,
                      const CellCountOptions& options, std::vector<std::vector<mpz_class>>* split) {
    const int width = plan.strip.width;
    // One more point than the degree: a 4 × 5 rectangle and a tile of 3 cells give at most 20 / 3
    // = 6 tiles, so 7 points. The same points serve the shorter lengths, whose surplus
    // coefficients come out 0.
    const std::vector<std::int64_t> points = splitPoints(
        placements, tile,
        mostTilesIn(static_cast<std::size_t>(width) * static_cast<std::size_t>(plan.length),
                    tileCells));
    const std::vector<std::uint64_t> primes = cellCountPrimes(plan);
    const std::size_t terms = static_cast<std::size_t>(plan.length) + 1;
    // values[n][j · primes + i]
    std::vector<std::vector<std::uint64_t>> values(terms,
                                                   std::vector<std::uint64_t>(points.size() * primes.size()));
    const CellStrip bound = plan.strip;
    for (std::size_t j = 0; j < points.size(); ++j) {
        std::vector<std::int64_t> weights;
        CellStrip strip;
        std::string problem;
        if (!placementWeightsAt(placements, tile, points[j], &weights, &problem) ||
            !makeCellStrip(reweighted(placements, weights), width, cylinder, plan.length, &strip,
                           &problem)) {
            return splitFailure(problem);
        }
        if (!sameMoves(strip, bound)) {
            return splitFailure("the split's point " + std::to_string(points[j]) +
                                " cancels the weights of a cell set on the cylinder");
        }
        plan.strip = std::move(strip);
        std::vector<std::uint64_t> residues;
        const bool swept = runCellResidues(plan, 0, primes.size(), options, &residues);
        // Put back before the result is looked at, so a stopped sweep also leaves the plan with
        // its own strip.
        plan.strip = bound;
        if (!swept) {
            return stoppedOutcome();
        }
        // The residues come by length, then prime; each n now gets its points one after another.
        // With 2 primes, point j = 2 and prime i = 1 land in values[n][5].
        for (std::size_t n = 0; n < terms; ++n) {
            for (std::size_t i = 0; i < primes.size(); ++i) {
                values[n][j * primes.size() + i] = residues[n * primes.size() + i];
            }
        }
    }
    split->clear();
    for (std::size_t n = 0; n < terms; ++n) {
        std::vector<mpz_class> coefficients;
        CheckMismatch mismatch;
        if (!combineChecked(primes, interpolateSplit(points, primes, values[n]), options.threads,
                            &coefficients, &mismatch)) {
            // Drops the lengths already combined, so a width that fails its check leaves no
            // partial result.
            split->clear();
            return splitFailure("width " + std::to_string(width) + ", a(" + std::to_string(n) +
                                ", " + std::to_string(mismatch.term) +
                                "): " + corruptResiduesText("the count", mismatch, "sweep's"));
        }
        split->push_back(std::move(coefficients));
    }
    return RunOutcome();
}

}  // namespace

RunOutcome splitRectangles(const CountRequest& request, std::size_t tile, std::size_t tileCells,
                           const RectangleLayout& layout, CountObserver* observer,
                           WidthSplits* split) {
    const std::vector<Placement>& placements = *request.placements;
    const std::vector<Placement> bounded = reweighted(placements, placementMagnitudes(placements));
    const bool cylinder = request.rectangles.cylinder;
    std::vector<CellCountPlan> plans;
    for (const WidthSweep& sweep : layout.sweeps) {
        CellCountPlan plan;
        std::string problem;
        if (!planCellCounts(bounded, sweep.width, cylinder, sweep.length, request.cells, &plan,
                            &problem)) {
            return plan.outcome;
        }
        plans.push_back(std::move(plan));
    }
    if (observer != nullptr && !plans.empty()) {
        observer->planned(plans.back());
    }
    // Rows are indexed by the width itself: sweeps of widths 2 and 5 make 6 rows, of which 0, 1, 3
    // and 4 stay empty.
    split->assign(layout.sweeps.empty() ? 1 : static_cast<std::size_t>(layout.sweeps.back().width) + 1,
                  {});
    for (CellCountPlan& plan : plans) {
        RunOutcome outcome = splitWidth(placements, tile, tileCells, cylinder, plan, request.cells,
                                        &(*split)[static_cast<std::size_t>(plan.strip.width)]);
        if (!outcome.done()) {
            return outcome;
        }
    }
    return RunOutcome();
}

std::string splitRectangleLines(const RectangleLayout& layout, const WidthSplits& split) {
    std::string text;
    for (const RectangleEntry& e : layout.entries) {
        const std::string prefix = std::to_string(e.n) + " ";
        // A rectangle with no cell has no sweep to read: its one empty tiling uses 0 tiles, so n =
        // 0 gives "0 0 1".
        text += e.width == 0 ? prefix + "0 1\n"
                             : splitLines(split[static_cast<std::size_t>(e.width)]
                                               [static_cast<std::size_t>(e.length)],
                                          prefix);
    }
    return text;
}
