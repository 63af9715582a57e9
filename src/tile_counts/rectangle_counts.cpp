#include "tile_counts/rectangle_counts.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

const mpz_class emptyRectangleCount = 1;

std::vector<RectangleEntry> entriesOf(const RectangleRequest& request, bool symmetric) {
    std::vector<RectangleEntry> entries;
    auto add = [&](int m, int n) {
        const bool swap = symmetric && n < m;  // the narrower side as the width
        const int width = swap ? n : m;
        const int length = swap ? m : n;
        entries.push_back({m, n, width == 0 || length == 0 ? 0 : width, length});
    };
    if (request.shape == RectangleShape::strip) {
        for (int n = request.from; n <= request.length; ++n) {
            entries.push_back({request.width, n, request.width, n});
        }
    } else if (request.shape == RectangleShape::squares) {
        for (int n = request.from; n <= request.length; ++n) {
            add(n, n);
        }
    } else {
        for (int d = 2; d <= request.width + request.length; ++d) {
            for (int m = 1; m < d; ++m) {
                if (m <= request.width && d - m <= request.length) {
                    add(m, d - m);
                }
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
        if (static_cast<int>(sweeps.size()) < e.width) {
            sweeps.resize(static_cast<std::size_t>(e.width));
        }
        WidthSweep& sweep = sweeps[static_cast<std::size_t>(e.width - 1)];
        sweep.width = e.width;
        sweep.length = std::max(sweep.length, e.length);
    }
    std::erase_if(sweeps, [](const WidthSweep& s) { return s.width == 0; });
    return sweeps;
}

bool planSweep(const std::vector<Placement>& placements, const RectangleRequest& request,
               const WidthSweep& sweep, const RectangleCountOptions& options, CellCountPlan* plan,
               std::string* problem) {
    CellCountOptions cells = options.cells;
    cells.progress = {};
    const bool planned = planCellCounts(placements, sweep.width, request.cylinder,
                                        sweep.length, cells, plan, problem);
    if (!options.agree) {
        return planned;
    }
    if (options.agree(planned, planned ? std::string() : *problem)) {
        return true;
    }
    problem->clear();  // reported by the process that failed
    return false;
}

bool sweepWidth(const CellCountPlan& plan, const CellCountOptions& cells,
                const RectangleCountOptions& options, std::vector<mpz_class>* counts,
                std::string* problem) {
    if (options.sweep) {
        return options.sweep(plan, cells, counts, problem);
    }
    try {
        return runCellCounts(plan, cells, counts, problem);
    } catch (const std::bad_alloc&) {
        *problem = "width " + std::to_string(plan.strip.width) +
                   ": out of memory in the sweep, which counted on about " +
                   std::to_string((plan.memoryBytes + (1 << 20) - 1) >> 20) + " MiB";
        return false;
    }
}

}  // namespace

bool closedUnderQuarterTurn(const std::vector<Placement>& placements) {
    std::vector<Tile> turned;
    for (const Placement& p : placements) {
        Tile tile;
        tile.weight = p.weight;
        for (const TileCell& c : p.cells) {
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
    layout.quarterTurnSymmetric = !request.cylinder && closedUnderQuarterTurn(placements);
    layout.entries = entriesOf(request, layout.quarterTurnSymmetric);
    layout.sweeps = sweepsOf(layout.entries);
    return layout;
}

bool countRectangles(const std::vector<Placement>& placements, const RectangleRequest& request,
                     const RectangleLayout& layout, const RectangleCountOptions& options,
                     WidthCounts* counts, std::string* problem) {
    const std::vector<WidthSweep>& sweeps = layout.sweeps;
    counts->assign(sweeps.empty() ? 0 : static_cast<std::size_t>(sweeps.back().width) + 1, {});
    if (sweeps.empty()) {
        return true;
    }
    CellCountPlan widest;
    if (!planSweep(placements, request, sweeps.back(), options, &widest, problem)) {
        return false;
    }
    if (options.planned) {
        options.planned(widest);
    }
    for (const WidthSweep& sweep : sweeps) {
        CellCountPlan narrower;
        const bool isWidest = sweep.width == sweeps.back().width;
        if (!isWidest && !planSweep(placements, request, sweep, options, &narrower, problem)) {
            return false;
        }
        CellCountOptions cells = options.cells;
        cells.progress = {};
        if (options.progress) {
            cells.progress = [&options, &sweep](const CellProgress& p) {
                options.progress(sweep.width, p);
            };
        }
        std::vector<mpz_class> swept;
        if (!sweepWidth(isWidest ? widest : narrower, cells, options, &swept, problem)) {
            return false;
        }
        (*counts)[static_cast<std::size_t>(sweep.width)] = std::move(swept);
    }
    return true;
}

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
        const std::size_t label =
            request.shape == RectangleShape::table ? index++ : static_cast<std::size_t>(e.n);
        text += std::to_string(label) + " " + rectangleCount(e, counts).get_str() + "\n";
    }
    return text;
}

std::string planFigures(const CellCountPlan& plan) {
    const std::uint64_t mebibytes = (plan.memoryBytes + (1 << 20) - 1) >> 20;
    return "width " + std::to_string(plan.strip.width) + ": " +
           std::to_string(plan.frontiers.total) + " frontiers (" +
           (plan.frontiers.dense      ? "dense"
            : plan.frontiers.streamed ? "streamed"
                                      : "ranked") +
           ", " +
           std::to_string(plan.frontiers.largestRow) + " slots), " +
           std::to_string(plan.primeCount) + (plan.primeCount == 1 ? " prime" : " primes") +
           ", about " + std::to_string(mebibytes) + " MiB (" +
           std::to_string(plan.primesInFlight) + " in flight: " +
           std::to_string(plan.primesInFlight * sizeof(std::uint64_t)) + " bytes a slot, " +
           std::to_string(plan.vectorsInFlight) +
           (plan.vectorsInFlight == 1 ? " vector" : " vectors") + ")";
}
