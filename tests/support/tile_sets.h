// A tile set and its column system from a tile file's text, for tests that expect the
// text to be valid: a fault fails the test (with its message) and gives empty records.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cell_transfer/cell_counts.h"
#include "tiles/tiles.h"

inline TileSet tileSetOf(const std::string& text, const TileFlags& flags = {}) {
    TileSet set;
    TileFault fault;
    EXPECT_TRUE(readTileSet(text, flags, set, &fault)) << fault.problem;
    return set;
}

inline TransferSystem columnSystemOf(const std::string& text, int width,
                                     const TileFlags& flags = {}) {
    TransferSystem system;
    TileFault fault;
    EXPECT_TRUE(tileSystemOfText(text, width, flags, system, &fault)) << fault.problem;
    return system;
}

// The plan's counts by runCellCounts; empty when the run stopped or a count failed its
// check (the problem then fails the test unless it is "stopped").
inline std::vector<mpz_class> cellCountsOf(const CellCountPlan& plan,
                                           const CellCountOptions& options = {}) {
    std::vector<mpz_class> counts;
    std::string problem;
    if (!runCellCounts(plan, options, &counts, &problem)) {
        EXPECT_EQ(problem, "stopped");
    }
    return counts;
}
