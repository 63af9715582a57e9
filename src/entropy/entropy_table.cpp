/*
 * Computes certified growth rates for strips and cylinders width by width, then derives from those
 * rows a lower bound, an upper bound and an estimate of the entropy per cell. The ranges and tile
 * properties are set in the table before the rows are filled, because the filling reads the ranges
 * and the bounds read the rest. A width without a tiling is recorded in its row and the run goes
 * on, while a stop or a limit ends it with the fault filled in. The remaining functions turn
 * finished rows into logarithms, decimal text and intervals, rounding lower ends down and upper
 * ends up.
 */
#include "entropy/entropy_table.h"

#include <algorithm>
#include <limits>

#include "closed_form/arb_handles.h"
#include "runtime/stop_flag.h"
#include "strip_growth/strip_growth.h"

namespace {

bool positiveWeights(const std::vector<Placement>& placements, EntropyFault* fault) {
    for (const Placement& p : placements) {
        // Zero is refused as well as negative weights, since the proofs of the bounds need every
        // weight positive.
        if (p.weight <= 0) {
            *fault = {RunEnd::failed,
                      "the entropy needs every weight positive, and a placement of tile " +
                          std::to_string(p.firstTile + 1) + " has weight " +
                          std::to_string(p.weight)};
            return false;
        }
    }
    return true;
}

// One growth rate; false with *fault on a fault other than "no tiling".
bool growthOf(const std::vector<Placement>& placements, int width, bool cylinder,
              const EntropyOptions& options, WidthGrowth* growth, EntropyFault* fault) {
    StripGrowthOptions o;
    o.threads = options.threads;
    o.maxFrontiers = options.maxFrontiers;
    o.stop = options.stop;
    StripGrowth g;
    std::string why;
    *growth = WidthGrowth();
    if (certifyStripGrowth(placements, width, cylinder, o, &g, &why)) {
        // A lower end rounded to 0 is replaced by a smaller positive bound, for the logs.
        *growth = {true, std::max(g.low, std::numeric_limits<double>::denorm_min()), g.high,
                   g.frontiers, "", g.low > 0 ? g.lowTail : 0, g.highTail};
        return true;
    }
    if (g.outcome.end == RunEnd::stopped) {
        *fault = {RunEnd::stopped, why};
        return false;
    }
    // Having no tiling is a result, not a fault. The nonempty absence text matters later:
    // entropyUpperBound takes an absent cylinder with an empty text as one that was not computed.
    if (g.fault == StripGrowthFault::noTiling) {
        growth->absence = "no tiling";
        return true;
    }
    // Every failure left is reported as a limit, and the last field of the fault tells whether the
    // frontier limit caused it.
    std::string where = cylinder ? "cylinder of circumference " : "strip of width ";
    where += std::to_string(width);
    const std::string named = "width " + std::to_string(width) + ": ";
    // The prefix goes because `where` already gives the width: "width 5: ..." becomes "strip of
    // width 5: ...".
    if (why.starts_with(named)) {
        why.erase(0, named.size());  // the width is named once
    }
    *fault = {RunEnd::limit, where + ": " + why, g.outcome.limit == frontierLimit};
    return false;
}

// Whether the table computes the strip of width w, or the cylinder of circumference w.
bool computed(const EntropyTable& table, int w, bool cylinder) {
    return cylinder ? w >= table.cylinderFrom && w <= table.cylinderTo : w <= table.stripTo;
}

bool fillRows(const std::vector<Placement>& placements, const EntropyOptions& options,
              EntropyTable* table, EntropyFault* fault) {
    const int widest = std::max(table->stripTo, table->cylinderTo);
    // Strips 1 to 12 and cylinders 3 to 12 make 12 + 10 = 22 growth rates. The clamp covers a
    // cylinder range that is empty because its start lies past its end.
    const int total =
        table->stripTo + std::max(0, table->cylinderTo - table->cylinderFrom + 1);
    int done = 0;
    for (int w = 1; w <= widest; ++w) {
        EntropyRow row;
        row.width = w;
        for (const bool cylinder : {false, true}) {
            WidthGrowth& g = cylinder ? row.cylinder : row.strip;
            if (!computed(*table, w, cylinder)) {
                continue;
            }
            // Checked before the progress call, so no growth rate is announced that will not be
            // started.
            if (stoppedWith(options.stop, &fault->problem)) {
                fault->end = RunEnd::stopped;
                return false;
            }
            if (options.progress) {
                options.progress(w, cylinder, done, total);
            }
            // A failure leaves the loop before the row is stored, so the table keeps complete rows
            // only.
            if (!growthOf(placements, w, cylinder, options, &g, fault)) {
                return false;
            }
            ++done;
        }
        // Stored even if one side was not computed, so that rows[w - 1] is the row of width w.
        // boundOf indexes by this rule.
        table->rows.push_back(row);
    }
    return true;
}

// The better of the bound and h >= candidate.
void offerBound(EntropyBound* bound, double value, int width, int belowWidth, int divisor,
                bool fromCylinders = false) {
    // The strict comparison keeps the earlier offer on a tie, so the narrower strip, or a strip
    // bound over a later kind, stays.
    if (!bound->present || value > bound->value) {
        *bound = {true, value, width, belowWidth, divisor, fromCylinders};
    }
}

// The strips' bounds, and the Calkin–Wilf bounds where the transfer is symmetric.
EntropyBound boundOf(const EntropyTable& table) {
    EntropyBound bound;
    const auto strip = [&](int w) -> const WidthGrowth& {
        return table.rows[static_cast<std::size_t>(w - 1)].strip;
    };
    const int maxWidth = table.stripTo;
    for (int w = 1; w <= maxWidth; ++w) {
        if (strip(w).present) {
            offerBound(&bound, perCellOf(strip(w), w).low, w, 0, w);
        }
    }
    // With maxWidth 12, q = 5 leaves p = 1 and 2, which set widths 11 and 12 against width 10. The
    // pair q = 2, p = 3 sets width 7 against width 4 and divides by 3.
    for (int q = 1; table.symmetry.symmetric && 2 * q < maxWidth; ++q) {
        for (int p = 1; p + 2 * q <= maxWidth; ++p) {
            const WidthGrowth& top = strip(p + 2 * q);
            const WidthGrowth& below = strip(2 * q);
            if (top.present && below.present) {
                const RealInterval r =
                    logRatioPerDivisor(boundsOf(top), boundsOf(below), p);
                offerBound(&bound, r.low, p + 2 * q, 2 * q, p);
            }
        }
    }
    const CylinderLowerBound c =
        cylinderLowerBound(table.rows, table.symmetry, table.traceFrom, table.monomer);
    // The cylinders may only improve on a strip's bound. An absent bound thus still means that no
    // strip has a tiling, which computeEntropyTable reports as its fault.
    if (c.present && bound.present) {
        offerBound(&bound, c.value, c.circumference, c.belowCircumference,
                   c.circumference - c.belowCircumference, true);
    }
    return bound;
}

EntropyEstimate estimateOf(const EntropyTable& table) {
    std::vector<WidthFigure> figures;
    for (const EntropyRow& row : table.rows) {
        if (row.cylinder.present) {
            // The interval becomes a midpoint and a half-width: 0.28 to 0.32 gives 0.30 with
            // uncertainty 0.02. Skipped rows leave gaps, but the widths stay ascending as
            // extrapolateEntropy requires.
            const RealInterval f = perCellOf(row.cylinder, row.width);
            figures.push_back({row.width, f.low / 2 + f.high / 2, (f.high - f.low) / 2});
        }
    }
    return extrapolateEntropy(figures);
}

}  // namespace

int firstCylinder(const std::vector<Placement>& placements) {
    return 2 * placementRows(placements) - 1;
}

bool computeEntropyTable(const std::vector<Placement>& placements, int maxWidth,
                         const EntropyOptions& options, EntropyTable* table, EntropyFault* fault) {
    const FlintThreadCaches caches;
    *table = EntropyTable();
    // The table was reset just before, so a refused weight leaves it empty rather than holding an
    // earlier result.
    if (!positiveWeights(placements, fault)) {
        return false;
    }
    table->stripTo = maxWidth;
    table->cylinderFrom = firstCylinder(placements);
    table->cylinderTo = options.cylinderWidth > 0 ? options.cylinderWidth : maxWidth;
    table->traceFrom = traceFromCircumference(placements);
    table->monomer = monomerPlaced(placements);
    table->symmetry = widthTransferSymmetry(placements);
    // On failure the rows finished so far stay in the table, with no bounds or estimate.
    if (!fillRows(placements, options, table, fault)) {
        return false;
    }
    table->bound = boundOf(*table);
    table->upper = entropyUpperBound(table->rows, table->symmetry, table->traceFrom);
    if (!table->bound.present) {
        *fault = {RunEnd::failed, "no strip of width 1 to " + std::to_string(maxWidth) +
                                      " has a tiling of positive length, so no entropy"};
        return false;
    }
    table->estimate = estimateOf(*table);
    return true;
}

RealInterval perCellOf(const WidthGrowth& growth, int width) {
    return logPerDivisor(boundsOf(growth), width);
}

RealInterval stepOf(const WidthGrowth& growth, const WidthGrowth& narrower) {
    // The divisor is 1 because the two widths differ by one; the caller must pass neighbours, as
    // the widths are not checked here.
    return logRatioPerDivisor(boundsOf(growth), boundsOf(narrower), 1);
}

std::string signedDecimal(double x, bool up, int digits) {
    if (x == 0) {
        return "0";
    }
    if (x > 0) {
        return up ? decimalAbove(x, digits) : decimalBelow(x, digits);
    }
    // Below zero the directions swap, since rounding up means a smaller magnitude: -0.126 to two
    // digits is -0.12 up and -0.13 down.
    std::string text = "-";
    text += up ? decimalBelow(-x, digits) : decimalAbove(-x, digits);
    return text;
}

EntropyInterval entropyIntervalOf(const EntropyTable& table) {
    if (!table.upper.present) {
        return {};
    }
    // The lower bound is read without a check, so the table must be one that computeEntropyTable
    // completed.
    EntropyInterval interval{true, signedDecimal(table.bound.value, false, entropyBoundDigits),
                             signedDecimal(table.upper.value, true, entropyBoundDigits), 0};
    interval.certainDigits = certainDigits(interval.low, interval.high);
    return interval;
}

std::vector<WidthInterval> intervalsByWidth(const EntropyTable& table) {
    std::vector<WidthInterval> intervals;
    for (std::size_t w = 1; w <= table.rows.size(); ++w) {
        EntropyTable upTo;
        upTo.rows.assign(table.rows.begin(), table.rows.begin() + static_cast<std::ptrdiff_t>(w));
        // boundOf reads rows up to stripTo, so this may pass neither the rows copied nor the
        // strips computed. With strips to 8 and cylinders to 12, the prefix of 5 rows uses 5 and
        // that of 10 uses 8.
        upTo.stripTo = std::min(table.stripTo, static_cast<int>(w));
        upTo.symmetry = table.symmetry;
        upTo.traceFrom = table.traceFrom;
        upTo.monomer = table.monomer;
        const EntropyBound low = boundOf(upTo);
        const EntropyUpperBound high =
            entropyUpperBound(upTo.rows, table.symmetry, table.traceFrom);
        if (low.present && high.present) {
            intervals.push_back({static_cast<int>(w), low.value, high.value});
        }
    }
    return intervals;
}
