/*
 * Runs the certified growth-rate computation for one strip or cylinder and hands back its lines as
 * text. The arguments supply the threads, the frontier limit and the stop flag, and a callback
 * feeds the progress line.
 */
#include "programs/tiles/tiles_growth.h"

#include <unistd.h>

#include <cstdio>

#include "programs/tiles/tiles_limits.h"
#include "runtime/progress.h"
#include "tile_counts/growth_bounds.h"

namespace {

// The progress line's label: where λ is after the iteration, at the nearest.
std::string progressLabel(double low, double high) {
    // The buffer suffices: a number in %.15g takes at most 22 characters, and the fixed words take
    // 45.
    char text[96];
    std::snprintf(text, sizeof text, "power iteration, lambda about %.15g .. %.15g, iteration", low,
                  high);
    return text;
}

}  // namespace

bool growthText(const TilesArguments& a, const TileSet& set, std::string* text,
                TilesFault* fault) {
    StripGrowthOptions options;
    options.threads = a.threads;
    options.maxFrontiers = a.maxStates;
    options.stop = a.stop;
    ProgressLine line = startProgress(STDERR_FILENO);
    options.progress = [&](int iteration, double low, double high) {
        // The label is formatted only when an update is due, which keeps quick iterations cheap.
        if (progressCheckDue(line)) {
            updateProgress(line, iteration, options.maxIterations, ProgressClock::now(),
                           progressLabel(low, high));
        }
    };
    GrowthBounds bounds;
    std::string problem;
    const bool done =
        growthBounds(set.placements, a.width, a.flags.cylinder, options, &bounds, &problem);
    clearProgress(line);
    if (!done) {
        // Only a refusal at the frontier limit gets the hint about --max-states; raising it would
        // not cure other failures.
        const bool frontiers = bounds.outcome.limit == frontierLimit;
        *fault = {tilesFaultStatus,
                  a.tilePath + ": " + (frontiers ? withFrontierOption(problem) : problem)};
        return false;
    }
    *text = growthLines(bounds);
    return true;
}
