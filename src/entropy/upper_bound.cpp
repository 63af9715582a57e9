/*
 * Finds the smallest upper bound on the entropy per cell that the computed even cylinders give, or
 * the reason why there is none. The row extent of the placements decides the circumference from
 * which cylinders count. A digit counter measures how far the printed bounds agree.
 */
#include "entropy/upper_bound.h"

#include <algorithm>
#include <cctype>

#include "entropy/certified_log.h"
#include "strip_growth/strip_growth.h"

namespace {

// The least even circumference from traceFrom on.
int leastEvenFrom(int traceFrom) {
    // An odd start moves up by one: 3 gives 4, 4 stays 4, and 1 gives 2.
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
        // Placements of weight 0 add nothing to a count, so they do not widen the extent.
        if (p.weight != 0) {
            extent = std::max(extent, p.rows);
        }
    }
    return extent;
}

int traceFromCircumference(const std::vector<Placement>& placements) {
    const int extent = placementRows(placements);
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
        // A symmetric matrix has real eigenvalues, so the trace of an even power sums nonnegative
        // terms and is at least the largest one. Odd powers can cancel and are skipped.
        if (m % 2 != 0 || m < traceFrom || (!row.cylinder.present && row.cylinder.absence.empty())) {
            continue;
        }
        // Set before the presence test, so that "computed but without a tiling" and "not computed"
        // get different reasons below.
        computed = true;
        if (!row.cylinder.present) {
            continue;
        }
        // The upper end is passed as both ends, as only the result's upper end is used.
        const double value = logPerDivisor(row.cylinder.high, row.cylinder.high, m).high;
        if (!bound.present || value < bound.value) {
            bound = {true, value, m, "", 0};
        }
    }
    if (bound.present) {
        return bound;
    }
    const int needed = leastEvenFrom(traceFrom);
    if (computed) {
        return absentBound("no even cylinder of circumference " + std::to_string(needed) +
                               " or more has a tiling",
                           0);
    }
    return absentBound("no even cylinder of circumference " + std::to_string(needed) +
                           " or more was computed",
                       needed);
}

int certainDigits(const std::string& low, const std::string& high) {
    const std::string shared = sharedDigits(low, high);
    int digits = 0;
    bool leading = true;
    for (const char c : shared) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            continue;
        }
        // Zeros before the first nonzero digit do not count, later ones do: a shared "0.0290"
        // gives 3.
        leading = leading && c == '0';
        digits += leading ? 0 : 1;
    }
    return digits;
}
