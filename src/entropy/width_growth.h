// The rows of the entropy table: the certified growth rates of the strip of width W
// and of the cylinder of circumference W.
#pragma once

#include <cstddef>
#include <string>

#include "strip_growth/split_bounds.h"

// One certified growth rate, or why there is none.
struct WidthGrowth {
    bool present = false;  // false: no tiling of positive length, or not computed
    double low = 0;        // low <= λ_W <= high
    double high = 0;
    std::size_t frontiers = 0;
    std::string absence;  // when not present: "no tiling", or empty where not computed
    // The ends past the doubles (StripGrowth's): low + lowTail <= λ_W <= high + highTail.
    double lowTail = 0;
    double highTail = 0;
};

// The certified ends of a growth rate with their tails.
inline SplitBounds boundsOf(const WidthGrowth& growth) {
    return {growth.low, growth.lowTail, growth.high, growth.highTail};
}

struct EntropyRow {
    int width = 0;
    WidthGrowth strip;     // not computed past MAXWIDTH
    WidthGrowth cylinder;  // circumference `width`; not computed outside the cylinders' range
};
