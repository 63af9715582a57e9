#include "programs/tiles_growth.h"

#include "tile_counts/growth_bounds.h"

bool growthText(const CountArguments& a, const TileSet& set, std::string* text,
                CountFault* fault) {
    StripGrowthOptions options;
    options.threads = a.threads;
    options.maxFrontiers = a.maxFrontiers;
    GrowthBounds bounds;
    std::string problem;
    if (!growthBounds(set.placements, a.width, a.flags.cylinder, options, &bounds, &problem)) {
        *fault = {countFaultStatus, a.tilePath + ": " + problem};
        return false;
    }
    *text = growthLines(bounds);
    return true;
}
