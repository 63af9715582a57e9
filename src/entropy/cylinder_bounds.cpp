/*
 * Turns the cylinders' certified growth rates into an upper and a lower bound on the entropy per
 * cell, and counts the digits two decimals agree on. The threshold derived from the placements is
 * handed to both bound functions, which pass over rows of odd or smaller width. Both scan the rows
 * and keep the best value, the upper one from the rounded-up ends and the lower one from the
 * rounded-down ends.
 */
#include "entropy/cylinder_bounds.h"

#include <algorithm>
#include <cctype>

#include "entropy/certified_log.h"
#include "strip_growth/strip_growth.h"

namespace {

// The least even circumference from traceFrom on.
int leastEvenFrom(int traceFrom) {
    // The remainder lifts an odd threshold by one: 3 gives 4, 4 stays 4, and 1 gives 2.
    return std::max(2, traceFrom + traceFrom % 2);
}

EntropyUpperBound absentBound(const std::string& why, int needed) {
    EntropyUpperBound bound;
    bound.absence = why;
    bound.neededCircumference = needed;
    return bound;
}

}  // namespace

int placementRows(const std::vector<Placement>& placements) {
    int extent = 1;
    for (const Placement& p : placements) {
        if (p.weight != 0) {
            extent = std::max(extent, p.rows);
        }
    }
    return extent;
}

int traceFromCircumference(const std::vector<Placement>& placements) {
    const int extent = placementRows(placements);
    // With a vertical domino the extent is 2 and the result 3, so 4 is the least even
    // circumference used.
    return extent == 1 ? 1 : extent + 1;
}

EntropyUpperBound entropyUpperBound(const std::vector<EntropyRow>& rows,
                                    const TransferSymmetry& symmetry, int traceFrom) {
    if (!symmetry.symmetric) {
        return absentBound(
            "the width transfer is not known to be symmetric, so the cylinders' traces need "
            "not bound its growth",
            0);
    }
    EntropyUpperBound bound;
    bool computed = false;
    for (const EntropyRow& row : rows) {
        const int m = row.width;
        // An absent cylinder without a reason counts as not computed; one with a reason still sets
        // the flag below, which selects the message.
        if (m % 2 != 0 || m < traceFrom ||
            (!row.cylinder.present && row.cylinder.absence.empty())) {
            continue;
        }
        computed = true;
        if (!row.cylinder.present) {
            continue;
        }
        const double value = logPerDivisor(boundsOf(row.cylinder), m).high;
        if (!bound.present || value < bound.value) {
            bound = {true, value, m, "", 0};
        }
    }
    if (bound.present) {
        return bound;
    }
    const int needed = leastEvenFrom(traceFrom);
    if (computed) {
        return absentBound(
            "no even cylinder of circumference " + std::to_string(needed) + " or more has a tiling",
            0);
    }
    // Of the three absences this one alone passes on a circumference, since here computing a
    // further cylinder could give a bound.
    return absentBound(
        "no even cylinder of circumference " + std::to_string(needed) + " or more was computed",
        needed);
}

bool monomerPlaced(const std::vector<Placement>& placements) {
    return std::any_of(placements.begin(), placements.end(),
                       [](const Placement& p) { return p.weight > 0 && p.cells.size() == 1; });
}

CylinderLowerBound cylinderLowerBound(const std::vector<EntropyRow>& rows,
                                      const TransferSymmetry& symmetry, int traceFrom,
                                      bool monomer) {
    CylinderLowerBound bound;
    if (!symmetry.symmetric || !monomer) {
        return bound;
    }
    const auto usable = [&](const EntropyRow& row) {
        return row.width % 2 == 0 && row.width >= traceFrom && row.cylinder.present;
    };
    for (const EntropyRow& below : rows) {
        for (const EntropyRow& top : rows) {
            // The rows need no order, as both loops run over all of them. Two different even
            // widths differ by at least 2, so the divisor is positive.
            if (!usable(below) || !usable(top) || top.width <= below.width) {
                continue;
            }
            const double value =
                logRatioPerDivisor(boundsOf(top.cylinder), boundsOf(below.cylinder),
                                   top.width - below.width)
                    .low;
            if (!bound.present || value > bound.value) {
                bound = {true, value, top.width, below.width};
            }
        }
    }
    return bound;
}

int certainDigits(const std::string& low, const std::string& high) {
    const std::string shared = sharedDigits(low, high);
    int digits = 0;
    bool leading = true;
    for (const char c : shared) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            continue;
        }
        // Zeros before the first other digit do not count, later ones do: a shared 0.0120 gives 3.
        // Signs and the point were skipped above.
        leading = leading && c == '0';
        digits += leading ? 0 : 1;
    }
    return digits;
}
