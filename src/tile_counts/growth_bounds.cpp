/*
 * Wraps the certified interval for λ in decimal text and formats it for output. growthBounds fills
 * a GrowthBounds, which growthLines then prints; after a failure only its fault and outcome have
 * been set.
 */
#include "tile_counts/growth_bounds.h"

bool growthBounds(const std::vector<Placement>& placements, int width, bool cylinder,
                  const StripGrowthOptions& options, GrowthBounds* bounds, std::string* problem) {
    StripGrowth growth;
    if (!certifyStripGrowth(placements, width, cylinder, options, &growth, problem)) {
        bounds->fault = growth.fault;
        bounds->outcome = growth.outcome;
        return false;
    }
    // The ends are rounded outward, the low one down and the high one up, so the printed interval
    // still encloses λ. The shared digits are taken from these rounded decimals, and so agree with
    // what is printed.
    bounds->low = decimalBelow(growth.low, growthBoundDigits);
    bounds->high = decimalAbove(growth.high, growthBoundDigits);
    bounds->certain = sharedDigits(bounds->low, bounds->high);
    bounds->frontiers = growth.frontiers;
    bounds->iterations = growth.iterations;
    bounds->period = growth.period;
    return true;
}

namespace {

// The line of a periodic class: what λ then means.
std::string periodLine(int period) {
    const std::string s = std::to_string(period);
    return "Period: " + s + " (a(n) = 0 unless " + s + " divides n; the rate is that of a(" + s +
           "m), a(" + s + "m)^(1/(" + s + "m)) -> lambda)\n";
}

}  // namespace

std::string growthLines(const GrowthBounds& bounds) {
    return "Growth rate: " + bounds.low + " .. " + bounds.high + "\n" +
           "Certain digits: " + (bounds.certain.empty() ? std::string("none") : bounds.certain) +
           "\n" + (bounds.period > 1 ? periodLine(bounds.period) : std::string()) +
           "Frontiers: " + std::to_string(bounds.frontiers) +
           ", iterations: " + std::to_string(bounds.iterations) + "\n";
}
