#include "programs/tiles_growth.h"

#include "strip_growth/strip_growth.h"

namespace {

// The significant digits of each end of the interval.
constexpr int printedDigits = 17;

}  // namespace

bool growthText(const CountArguments& a, const TileSet& set, std::string* text,
                CountFault* fault) {
    StripGrowthOptions options;
    options.threads = a.threads;
    options.maxFrontiers = a.maxFrontiers;
    StripGrowth growth;
    std::string problem;
    if (!certifyStripGrowth(set.placements, a.width, a.flags.cylinder, options, &growth,
                            &problem)) {
        *fault = {countFaultStatus, a.tilePath + ": " + problem};
        return false;
    }
    const std::string low = decimalBelow(growth.low, printedDigits);
    const std::string high = decimalAbove(growth.high, printedDigits);
    const std::string certain = sharedDigits(low, high);
    *text = "Growth rate: " + low + " .. " + high + "\n" +
            "Certain digits: " + (certain.empty() ? std::string("none") : certain) + "\n" +
            "Frontiers: " + std::to_string(growth.frontiers) + ", iterations: " +
            std::to_string(growth.iterations) + "\n";
    return true;
}
