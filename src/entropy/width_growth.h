// The rows of the entropy table: the certified growth rates of the strip of width W
// and of the cylinder of circumference W.
#pragma once

#include <cstddef>
#include <string>

// One certified growth rate, or why there is none.
struct WidthGrowth {
    bool present = false;  // false: no tiling of positive length, or not computed
    double low = 0;        // low <= λ_W <= high
    double high = 0;
    std::size_t frontiers = 0;
    std::string absence;  // when not present: "no tiling", or empty where not computed
};

struct EntropyRow {
    int width = 0;
    WidthGrowth strip;     // not computed past MAXWIDTH
    WidthGrowth cylinder;  // circumference `width`; not computed outside the cylinders' range
};
