#include "cell_transfer/frontier_estimate.h"

#include <cmath>
#include <cstdio>

#include "cell_transfer/cell_moves.h"
#include "runtime/stop_flag.h"

namespace {

// The fewest frontiers and the fewest widths between the two ends that the growth is
// taken from: the frontiers of the narrowest strips, and of sets whose tiles repeat
// every two or three rows, grow unevenly from one width to the next.
constexpr std::uint64_t fewestProbedFrontiers = 12;
constexpr int fewestProbedWidths = 3;

// The frontiers a narrower strip's search reaches; 0 when it passes probeFrontiers,
// would be dense, or was stopped.
std::uint64_t probedFrontiers(const std::vector<Placement>& placements, int width,
                              bool cylinder, int longestLength, const FrontierLimits& limits) {
    CellStrip strip;
    std::string problem;
    if (!makeCellStrip(placements, width, cylinder, longestLength, &strip, &problem)) {
        return 0;
    }
    const FrontierLimits probe{probeFrontiers, limits.memoryBytes, true, limits.stop, true};
    FrontierPlan plan;
    return planFrontiers(strip, probe, &plan, &problem) ? plan.reached : 0;
}

}  // namespace

FrontierEstimate estimateFrontiers(const std::vector<Placement>& placements, int width,
                                   bool cylinder, int longestLength,
                                   const FrontierLimits& limits) {
    FrontierEstimate estimate;
    CellStrip strip;
    std::string problem;
    if (!makeCellStrip(placements, width, cylinder, longestLength, &strip, &problem) ||
        strip.stateBits <= FrontierSet::largestBitmapBits) {
        return estimate;
    }
    std::vector<std::uint64_t> reached(static_cast<std::size_t>(width), 0);
    int last = 0;
    for (int narrower = 1; narrower < width; ++narrower) {
        const std::uint64_t found =
            probedFrontiers(placements, narrower, cylinder, longestLength, limits);
        if (stopAsked(limits.stop)) {
            return estimate;
        }
        if (found == 0) {
            break;  // past the probe's size: the widths from here on are larger still
        }
        reached[static_cast<std::size_t>(narrower)] = found;
        last = found != 0 ? narrower : last;
    }
    int first = 0;
    for (int w = 1; w + fewestProbedWidths <= last; ++w) {
        if (reached[static_cast<std::size_t>(w)] >= fewestProbedFrontiers) {
            first = w;
        }
    }
    if (first == 0) {
        return estimate;
    }
    const double ends = static_cast<double>(reached[static_cast<std::size_t>(last)]) /
                        static_cast<double>(reached[static_cast<std::size_t>(first)]);
    estimate.growth = std::pow(ends, 1.0 / (last - first));
    const double carried = static_cast<double>(reached[static_cast<std::size_t>(last)]) *
                           std::pow(estimate.growth, width - last);
    estimate.frontiers = carried >= 1.8e19 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(carried);
    estimate.fromWidth = first;
    estimate.toWidth = last;
    estimate.made = true;
    return estimate;
}

bool estimatePastLimit(const FrontierEstimate& estimate, std::uint64_t maxFrontiers,
                       std::string* problem) {
    if (!estimate.made || estimate.frontiers / estimateMargin <= maxFrontiers) {
        return false;
    }
    char growth[32];
    std::snprintf(growth, sizeof growth, "%.2f", estimate.growth);
    *problem = "about " + std::to_string(estimate.frontiers) + " frontiers by the growth of widths " +
               std::to_string(estimate.fromWidth) + " to " + std::to_string(estimate.toWidth) +
               " (" + growth + " a width), more than the limit of " +
               std::to_string(maxFrontiers);
    return true;
}
