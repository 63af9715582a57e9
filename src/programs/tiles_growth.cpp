/*
 * Turns the growth rate of a strip or cylinder into the lines that --growth prints. The interval
 * comes from certifyStripGrowth, which reports its iterations to a progress line on the standard
 * error. A failure there becomes a fault naming the tile file, and the text is then left unset.
 */
#include "programs/tiles_growth.h"

#include <unistd.h>

#include <cstdio>

#include "runtime/progress.h"
#include "strip_growth/strip_growth.h"

namespace {

// The significant digits of each end of the interval.
constexpr int printedDigits = 17;

// The progress line's label: where λ is after the iteration, at the nearest.
std::string progressLabel(double low, double high) {
    // Large enough: 45 fixed characters, two numbers of at most 22 each and the final zero make
    // 90.
    char text[96];
    std::snprintf(text, sizeof text, "power iteration, lambda about %.15g .. %.15g, iteration", low,
                  high);
    return text;
}

// The line of a periodic class: what λ then means.
std::string periodLine(int period) {
    const std::string s = std::to_string(period);
    return "Period: " + s + " (a(n) = 0 unless " + s + " divides n; the rate is that of a(" +
           s + "m), a(" + s + "m)^(1/(" + s + "m)) -> lambda)\n";
}

}  // namespace

bool growthText(const CountArguments& a, const TileSet& set, std::string* text,
                CountFault* fault) {
    StripGrowthOptions options;
    options.threads = a.threads;
    options.maxFrontiers = a.maxFrontiers;
    options.stop = a.stop;
    ProgressLine line = startProgress(STDERR_FILENO);
    options.progress = [&](int iteration, double low, double high) {
        // Testing first whether an update is due spares most iterations the formatting of the
        // label.
        if (progressCheckDue(line)) {
            updateProgress(line, iteration, options.maxIterations, ProgressClock::now(),
                           progressLabel(low, high));
        }
    };
    StripGrowth growth;
    std::string problem;
    const bool done = certifyStripGrowth(set.placements, a.width, a.flags.cylinder, options,
                                         &growth, &problem);
    clearProgress(line);
    if (!done) {
        *fault = {countFaultStatus, a.tilePath + ": " + problem};
        return false;
    }
    // The low end goes through decimalBelow and the high end through decimalAbove; one rounding
    // for both could print an interval narrower than the proven one.
    const std::string low = decimalBelow(growth.low, printedDigits);
    const std::string high = decimalAbove(growth.high, printedDigits);
    // Taken from the printed strings, so it matches the digits the reader sees.
    const std::string certain = sharedDigits(low, high);
    *text = "Growth rate: " + low + " .. " + high + "\n" +
            "Certain digits: " + (certain.empty() ? std::string("none") : certain) + "\n" +
            (growth.period > 1 ? periodLine(growth.period) : std::string()) +
            "Frontiers: " + std::to_string(growth.frontiers) + ", iterations: " +
            std::to_string(growth.iterations) + "\n";
    return true;
}
