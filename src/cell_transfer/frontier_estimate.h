// An estimate, from the narrower strips, of the frontiers the search of a strip would
// reach, so that a set far past the limit is refused in a fraction of a second rather
// than after a search to the limit (which may take minutes and most of the memory).
// The narrower strips are searched while they stay small (probeFrontiers each), and
// their growth from width to width, carried to the width asked, is the estimate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cell_transfer/frontier_sets.h"
#include "tiles/placements.h"

// The most frontiers one narrower strip's search may reach for the estimate (searched
// in hash tables, a few tens of bytes a frontier).
inline constexpr std::uint64_t probeFrontiers = std::uint64_t{1} << 20;

// An estimate is refused on only when it is this many times the limit: it is no
// bound, and the growth of the narrower widths overshoots more often than not.
inline constexpr std::uint64_t estimateMargin = 2;

struct FrontierEstimate {
    bool made = false;            // false: too few narrower widths to go by
    std::uint64_t frontiers = 0;  // about this many at the width asked
    int fromWidth = 0;            // the narrower widths whose growth it carries
    int toWidth = 0;
    double growth = 0;            // the factor a width
};

// The estimate for the strip of `width` (cylinder: the cylinders) of the placements
// (see makeCellStrip for longestLength), from the widths below it whose search reaches
// at most probeFrontiers; made only for a strip whose frontiers are too many bits for
// a dense plan, and only from widths with a dozen frontiers or more, three widths
// apart or more. Holds at most about probeFrontiers frontiers at a time; stops early
// when limits.stop is set (then not made).
FrontierEstimate estimateFrontiers(const std::vector<Placement>& placements, int width,
                                   bool cylinder, int longestLength,
                                   const FrontierLimits& limits);

// Whether the estimate is past estimateMargin times the frontier limit; then *problem
// says so with the figures: "about 2900000000 frontiers by the growth of widths 8 to
// 11 (3.38 a width), more than the limit of 270000000".
bool estimatePastLimit(const FrontierEstimate& estimate, std::uint64_t maxFrontiers,
                       std::string* problem);
