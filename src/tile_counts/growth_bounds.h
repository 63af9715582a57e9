// The certified growth rate of a strip's tilings as decimals, what kelvorant-tiles
// --growth prints, for every front end (the command line, the Python module).
//
//   GrowthBounds bounds;
//   if (growthBounds(set.placements, 4, false, {}, &bounds, &problem)) {
//       bounds.low;              // "2.4142135623730949"
//       growthLines(bounds);     // "Growth rate: 2.41... .. 2.41...\nCertain digits: ..."
//   }
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "strip_growth/strip_growth.h"
#include "tiles/placements.h"

// The significant digits of each end of the interval.
inline constexpr int growthBoundDigits = 17;

struct GrowthBounds {
    std::string low;            // a decimal of growthBoundDigits significant digits, at most λ
    std::string high;           // one at least λ
    std::string certain;        // the digits low and high share (sharedDigits); empty: none
    std::size_t frontiers = 0;  // reached by the search, what --max-states bounds
    int iterations = 0;         // of the power iteration, each an application of T^period
    int period = 1;             // s: a(n) = 0 unless s divides n
    RunOutcome outcome;  // certifyStripGrowth's: done, stopped, a limit or failed
    StripGrowthFault fault = StripGrowthFault::none;  // why there are no bounds, unless stopped
};

// λ of the width × n rectangles (cylinders) by certifyStripGrowth, its ends written
// down and up. False with certifyStripGrowth's problem and bounds->fault its reason.
bool growthBounds(const std::vector<Placement>& placements, int width, bool cylinder,
                  const StripGrowthOptions& options, GrowthBounds* bounds, std::string* problem);

// The lines of --growth: "Growth rate: LOW .. HIGH", "Certain digits: ..." (or "none"),
// where the period s is above 1 "Period: s (...)" saying what λ then means, and
// "Frontiers: F, iterations: I", each ending with a line feed.
std::string growthLines(const GrowthBounds& bounds);
