#include "regions/region_count.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "modular/checked_crt.h"
#include "modular/word_primes.h"
#include "runtime/figure_text.h"
#include "runtime/run_outcome.h"
#include "runtime/team_threads.h"
#include "tile_split/tile_split.h"

namespace {

bool regionFault(RegionFault* fault, bool usage, std::string problem) {
    *fault = {usage, std::move(problem)};
    return false;
}

bool isDomino(const Placement& placement) {
    return placement.cells.size() == 2 &&
           ((placement.rows == 1 && placement.columns == 2) ||
            (placement.rows == 2 && placement.columns == 1));
}

// The fewest run primes whose product passes twice 2^bits.
std::size_t primesForBits(std::size_t bits) {
    return runPrimeCountFor(bits + 1);
}

// The points and each placement's weights at them: the placements' own weights at
// the one point of a plain count.
bool planPoints(const RegionRequest& request, const std::vector<Placement>& placements,
                RegionPlan* plan, RegionFault* fault) {
    if (!request.byTile) {
        plan->points = {1};
        plan->pointWeights = {placementWeights(placements)};
        return true;
    }
    const std::size_t tile = *request.byTile;
    std::size_t tileCells = 0;
    for (const Placement& placement : placements) {
        if (placement.firstTile == tile ||
            std::any_of(placement.sources.begin(), placement.sources.end(),
                        [&](const PlacementSource& s) { return s.tile == tile; })) {
            tileCells = placement.cells.size();
        }
    }
    plan->degree = tileCells == 0 ? 0 : mostTilesIn(plan->cells, tileCells);
    plan->points = splitPoints(placements, tile, plan->degree);
    for (std::int64_t x : plan->points) {
        std::vector<std::int64_t> weights;
        std::string problem;
        if (!placementWeightsAt(placements, tile, x, &weights, &problem)) {
            return regionFault(fault, false, problem);
        }
        plan->pointWeights.push_back(std::move(weights));
    }
    return true;
}

// The dominoes' weights (horizontal, vertical) of the placements' weights.
std::pair<std::int64_t, std::int64_t> dominoWeightsOf(const std::vector<Placement>& placements,
                                                      const std::vector<std::int64_t>& weights) {
    std::pair<std::int64_t, std::int64_t> hv{0, 0};
    for (std::size_t i = 0; i < placements.size(); ++i) {
        (placements[i].rows == 1 ? hv.first : hv.second) += weights[i];
    }
    return hv;
}

bool planDeterminant(const Board& board, RegionPlan* plan) {
    plan->determinant = true;
    plan->order = boardOrder(board, board.columns > board.rows);
    plan->matrix = kasteleynMatrix(board, plan->order);
    for (const auto& weights : plan->pointWeights) {
        plan->dominoWeights.push_back(dominoWeightsOf(plan->placements, weights));
    }
    const auto bound = dominoWeightsOf(plan->placements, placementMagnitudes(plan->placements));
    // The primes the bound needs and the check prime, last.
    plan->primeCount =
        primesForBits(kasteleynBoundBits(plan->matrix, bound.first, bound.second)) + 1;
    return true;
}

bool planSweep(const Board& board, const CellCountOptions& options, RegionPlan* plan,
               RegionFault* fault) {
    CellStrip strip;
    std::string problem;
    // A split is bounded by the count with every weight's magnitude; its points keep
    // that strip's moves (splitPoints), so each point's strip is the plan's, reweighted.
    const std::vector<std::int64_t> boundWeights =
        plan->byTile ? placementMagnitudes(plan->placements) : plan->pointWeights.front();
    std::vector<Placement> bounded = plan->placements;
    for (std::size_t i = 0; i < bounded.size(); ++i) {
        bounded[i].weight = boundWeights[i];
    }
    if (!shortestBoardOrder(board, bounded, &plan->order, &strip, &problem) ||
        !planStripCounts(std::move(strip), 1, options, &plan->sweep, &problem)) {
        regionFault(fault, false, problem);
        fault->frontierLimit = plan->sweep.outcome.end == RunEnd::limit &&
                               plan->sweep.outcome.limit == std::string(frontierLimit);
        return false;
    }
    plan->primeCount = plan->sweep.primeCount;
    return true;
}

}  // namespace

bool dominoesAlone(const std::vector<Placement>& placements, std::string* why) {
    for (const Placement& placement : placements) {
        if (!isDomino(placement)) {
            *why = "the tile set is not dominoes alone (a 1x2 and a 2x1): it has a placement of " +
                   std::to_string(placement.cells.size()) + " cells in " +
                   std::to_string(placement.rows) + " x " + std::to_string(placement.columns);
            return false;
        }
        for (const PlacementSource& source : placement.sources) {
            if (source.weight < 0) {
                *why = "the determinant counts weights of one sign, and a domino weighs " +
                       std::to_string(source.weight);
                return false;
            }
        }
        if (placement.weight < 0) {
            *why = "the determinant counts weights of one sign, and a domino weighs " +
                   std::to_string(placement.weight);
            return false;
        }
    }
    return true;
}

bool planRegionCount(const Board& board, const std::vector<Placement>& placements,
                     const RegionRequest& request, const CellCountOptions& options,
                     RegionPlan* plan, RegionFault* fault) {
    *plan = RegionPlan();
    if (request.byTile && *request.byTile >= request.tileCount) {
        return regionFault(fault, true, splitTileProblem(*request.byTile, request.tileCount));
    }
    plan->cells = board.cells.size();
    plan->byTile = request.byTile;
    plan->placements = placements;
    if (!planPoints(request, placements, plan, fault)) {
        return false;
    }
    std::string why;
    const bool dominoes = dominoesAlone(placements, &why);
    if (request.method == RegionMethod::determinant && !dominoes) {
        return regionFault(fault, true, "--method determinant: " + why);
    }
    if (request.method != RegionMethod::sweep && dominoes) {
        return planDeterminant(board, plan);
    }
    return planSweep(board, options, plan, fault);
}

namespace {

// values[j · primes + i]: the count at the j-th point modulo the i-th prime, by the
// sweep, point after point; false when stopped.
bool sweepPoints(RegionPlan& plan, const CellCountOptions& options,
                 std::vector<std::uint64_t>* values) {
    const std::size_t primes = plan.primeCount;
    const std::size_t points = plan.points.size();
    values->assign(points * primes, 0);
    const CellStrip bound = plan.sweep.strip;
    for (std::size_t j = 0; j < points; ++j) {
        std::string problem;
        if (plan.byTile && !boardStrip(plan.order, plan.placements, plan.pointWeights[j],
                                       &plan.sweep.strip, &problem)) {
            plan.sweep.strip = bound;
            throw std::logic_error(problem);  // the bound's strip held these moves
        }
        CellCountOptions pointOptions = options;
        if (options.progress) {
            pointOptions.progress = [&](const CellProgress& p) {
                options.progress({p.cell, p.cells, j * primes + p.primesDone, points * primes});
            };
        }
        std::vector<std::uint64_t> residues;
        const bool swept = runCellResidues(plan.sweep, 0, primes, pointOptions, &residues);
        plan.sweep.strip = bound;
        if (!swept) {
            return false;
        }
        std::copy(residues.begin() + static_cast<std::ptrdiff_t>(primes), residues.end(),
                  values->begin() + static_cast<std::ptrdiff_t>(j * primes));
    }
    return true;
}

// The same by the determinant, the primes shared by the threads (each prime's
// determinants computed by one); false when stopped.
bool determinantPoints(const RegionPlan& plan, const CellCountOptions& options,
                       std::vector<std::uint64_t>* values) {
    const std::vector<std::uint64_t> primes = largestPrimesBelow62Bits(plan.primeCount);
    const std::size_t points = plan.points.size();
    values->assign(points * primes.size(), 0);
    const std::size_t parts = std::clamp<std::size_t>(options.threads, 1, primes.size());
    std::vector<char> stopped(parts, 0);
    runPartsRethrowingBadAlloc(parts, [&](std::size_t part) {
        for (std::size_t i = part; i < primes.size(); i += parts) {
            if (options.stop != nullptr && options.stop->load()) {
                stopped[part] = 1;
                return;
            }
            for (std::size_t j = 0; j < points; ++j) {
                const auto [h, v] = plan.dominoWeights[j];
                (*values)[j * primes.size() + i] =
                    kasteleynDeterminant(plan.matrix, h, v, primes[i]);
            }
            if (part == 0 && options.progress) {
                options.progress({i + 1, primes.size(), i + 1, primes.size()});
            }
        }
    });
    return std::find(stopped.begin(), stopped.end(), 1) == stopped.end();
}

}  // namespace

bool regionResidues(RegionPlan& plan, const CellCountOptions& options,
                    std::vector<std::uint64_t>* values) {
    return plan.determinant ? determinantPoints(plan, options, values)
                            : sweepPoints(plan, options, values);
}

RunOutcome combineRegionResidues(const RegionPlan& plan, const std::vector<std::uint64_t>& values,
                                 std::size_t threads, std::vector<mpz_class>* counts) {
    const std::vector<std::uint64_t> primes = largestPrimesBelow62Bits(plan.primeCount);
    CheckMismatch mismatch;
    if (!combineChecked(primes,
                        plan.byTile ? interpolateSplit(plan.points, primes, values) : values,
                        threads, counts, &mismatch)) {
        const std::string what =
            plan.byTile ? "the count of k = " + std::to_string(mismatch.term) : "the count";
        return {RunEnd::failed,
                corruptResiduesText(what, mismatch,
                                    plan.determinant ? "determinant's" : "sweep's"),
                "", 0};
    }
    if (plan.determinant) {
        // det K is the count times one sign, the same for every weight.
        for (mpz_class& count : *counts) {
            count = abs(count);
        }
    }
    return RunOutcome();
}

RunOutcome runRegionCount(RegionPlan& plan, const CellCountOptions& options,
                          std::vector<mpz_class>* counts) {
    counts->clear();
    std::vector<std::uint64_t> values;
    if (!regionResidues(plan, options, &values)) {
        return stoppedOutcome();
    }
    return combineRegionResidues(plan, values, options.threads, counts);
}

std::string regionPlanFigures(const RegionPlan& plan) {
    const std::string primes = countOf(plan.primeCount, "prime");
    const std::string points =
        plan.byTile ? ", " + std::to_string(plan.points.size()) + " points" : std::string();
    if (plan.determinant) {
        return "determinant, " + std::to_string(plan.matrix.blacks) + " x " +
               std::to_string(plan.matrix.whites) + " Kasteleyn matrix (" +
               (kasteleynBanded(plan.matrix)
                    ? "banded, " + std::to_string(plan.matrix.below) + " + " +
                          std::to_string(plan.matrix.above)
                    : std::string("dense")) +
               "), " + primes + points;
    }
    return std::string("sweep by ") + (plan.order.byColumns ? "columns" : "rows") + ", " +
           std::to_string(plan.cells) + " cells: " + cellPlanFigures(plan.sweep) + points;
}
