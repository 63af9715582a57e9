// The count modes' work as a library: which widths a strip, the squares or the table
// sweep and to which lengths, the counts of every sweep (the widest planned first, a
// stop ending them), their b-file lines, and the growth interval's decimals and lines.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <atomic>

#include "cell_transfer/cell_counts.h"
#include "support/cell_counts_of.h"
#include "support/tile_sets.h"
#include "support/tile_texts.h"
#include "tile_counts/growth_bounds.h"
#include "tile_counts/rectangle_counts.h"

namespace {

std::vector<std::pair<int, int>> sweepsOf(const RectangleLayout& layout) {
    std::vector<std::pair<int, int>> sweeps;
    for (const WidthSweep& s : layout.sweeps) {
        sweeps.emplace_back(s.width, s.length);
    }
    return sweeps;
}

TEST(TileCountsTest, EachShapeSweepsEachWidthOnceToTheLongestLengthItNeeds) {
    struct Case {
        std::string tiles;
        bool turn;
        RectangleRequest request;
        bool symmetric;
        std::vector<std::pair<int, int>> sweeps;
        std::size_t entries;
    };
    const Case cases[] = {
        {monomerDimersByTurn, true, {RectangleShape::strip, 5, 7, false}, true, {{5, 7}}, 8},
        // The squares of a set closed under the quarter turn: n × n from width n.
        {monomerDimersByTurn,
         true,
         {RectangleShape::squares, 0, 4, false},
         true,
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}},
         5},
        // The table of a symmetric set: the narrower side is the width.
        {monomerDimersByTurn,
         true,
         {RectangleShape::table, 3, 6, false},
         true,
         {{1, 6}, {2, 6}, {3, 6}},
         18},
        {monomerDimersByTurn,
         true,
         {RectangleShape::table, 6, 2, false},
         true,
         {{1, 6}, {2, 6}},
         12},
        // Horizontal dominoes alone are not symmetric; nor is a cylinder.
        {"##\n",
         false,
         {RectangleShape::table, 4, 2, false},
         false,
         {{1, 2}, {2, 2}, {3, 2}, {4, 2}},
         8},
        {monomerDimersByTurn,
         true,
         {RectangleShape::table, 3, 2, true},
         false,
         {{1, 2}, {2, 2}, {3, 2}},
         6},
        {monomerDimersByTurn, true, {RectangleShape::table, 0, 5, false}, true, {}, 0},
        // From n = 3: the narrower squares are not swept; the strip sweeps its width whole.
        {monomerDimersByTurn, true, {RectangleShape::squares, 0, 5, false, 3}, true,
         {{3, 3}, {4, 4}, {5, 5}}, 3},
        {monomerDimersByTurn, true, {RectangleShape::squares, 0, 4, false, 4}, true, {{4, 4}}, 1},
        {monomerDimersByTurn, true, {RectangleShape::strip, 5, 7, false, 6}, true, {{5, 7}}, 2},
    };
    for (const Case& c : cases) {
        const TileSet set = tileSetOf(c.tiles, turned(c.turn, c.request.cylinder));
        const RectangleLayout layout = rectangleLayout(c.request, set.placements);
        EXPECT_EQ(layout.quarterTurnSymmetric, c.symmetric) << c.tiles;
        EXPECT_EQ(sweepsOf(layout), c.sweeps) << c.tiles << " " << c.request.width;
        EXPECT_EQ(layout.entries.size(), c.entries) << c.tiles;
        for (const RectangleEntry& e : layout.entries) {
            if (e.width != 0) {
                const bool straight = e.width == e.m && e.length == e.n;
                const bool swapped = e.width == e.n && e.length == e.m;
                EXPECT_TRUE(straight || (c.symmetric && swapped)) << e.m << " x " << e.n;
            }
        }
    }
}

TEST(TileCountsTest, TheTablesCountsAreEachWidthsOwnAndItsLinesFollowTheAntidiagonals) {
    const TileSet set = tileSetOf("##\n", turned());
    const RectangleRequest request{RectangleShape::table, 3, 3, false};
    const RectangleLayout layout = rectangleLayout(request, set.placements);
    std::vector<int> plannedWidths;
    RectangleCountOptions options;
    options.cells.threads = 2;
    options.planned = [&](const CellCountPlan& widest) {
        plannedWidths.push_back(widest.strip.width);
    };
    WidthCounts counts;
    std::string problem;
    ASSERT_TRUE(countRectangles(set.placements, request, layout, options, &counts, &problem))
        << problem;
    EXPECT_EQ(plannedWidths, std::vector<int>{3});  // told once, of the widest
    // T(1, 1), T(1, 2), T(2, 1), T(1, 3), T(2, 2), T(3, 1), T(2, 3), T(3, 2), T(3, 3).
    EXPECT_EQ(rectangleLines(request, layout, counts),
              "1 0\n2 1\n3 1\n4 0\n5 2\n6 0\n7 3\n8 3\n9 0\n");
    for (int width = 1; width <= 3; ++width) {
        CellCountPlan plan;
        ASSERT_TRUE(planCellCounts(set.placements, width, false, 3, {}, &plan, &problem));
        EXPECT_EQ(counts[static_cast<std::size_t>(width)], cellCountsOf(plan)) << width;
    }
    const RectangleRequest squares{RectangleShape::squares, 0, 4, false};
    const RectangleLayout squareLayout = rectangleLayout(squares, set.placements);
    ASSERT_TRUE(countRectangles(set.placements, squares, squareLayout, {}, &counts, &problem));
    EXPECT_EQ(rectangleLines(squares, squareLayout, counts), "0 1\n1 0\n2 2\n3 0\n4 36\n");
}

TEST(TileCountsTest, AStopOrALimitEndsTheCountsWithTheirProblem) {
    const TileSet set = tileSetOf(monomerDimersByTurn, turned());
    const RectangleRequest request{RectangleShape::squares, 0, 10, false};
    const RectangleLayout layout = rectangleLayout(request, set.placements);
    WidthCounts counts;
    std::string problem;
    std::atomic<bool> stop{true};
    RectangleCountOptions stopped;
    stopped.cells.stop = &stop;
    EXPECT_FALSE(countRectangles(set.placements, request, layout, stopped, &counts, &problem));
    EXPECT_EQ(problem, "stopped");
    RectangleCountOptions limited;
    limited.cells.maxFrontiers = 100;
    bool planned = false;
    limited.planned = [&](const CellCountPlan&) { planned = true; };
    EXPECT_FALSE(countRectangles(set.placements, request, layout, limited, &counts, &problem));
    EXPECT_EQ(problem, "width 10: more than 100 frontiers");
    EXPECT_FALSE(planned);  // the widest is refused before anything is computed
}

TEST(TileCountsTest, TheGrowthIntervalsDecimalsAndLines) {
    const TileSet dominoes = tileSetOf("##\n", turned());
    GrowthBounds bounds;
    std::string problem;
    ASSERT_TRUE(growthBounds(dominoes.placements, 2, false, {}, &bounds, &problem)) << problem;
    // The golden ratio 1.6180339887498948482...
    EXPECT_LE(bounds.low, "1.6180339887498948");
    EXPECT_GE(bounds.high, "1.6180339887498949");
    EXPECT_EQ(bounds.certain, sharedDigits(bounds.low, bounds.high));
    EXPECT_EQ(growthLines(bounds), "Growth rate: " + bounds.low + " .. " + bounds.high +
                                       "\nCertain digits: " + bounds.certain + "\nFrontiers: " +
                                       std::to_string(bounds.frontiers) + ", iterations: " +
                                       std::to_string(bounds.iterations) + "\n");
    struct Case {
        std::string tiles;
        bool turn;
        int width;
        StripGrowthFault fault;
    };
    const Case faults[] = {
        {"weight -1\n##\n\n#\n", true, 3, StripGrowthFault::weights},
        {"#\n#\n", false, 3, StripGrowthFault::noTiling},  // upright dominoes, an odd width
        {monomerDimersByTurn, true, 12, StripGrowthFault::limits},
    };
    for (const Case& c : faults) {
        StripGrowthOptions options;
        options.maxFrontiers = 100;
        GrowthBounds none;
        EXPECT_FALSE(growthBounds(tileSetOf(c.tiles, turned(c.turn)).placements, c.width, false,
                                  options, &none, &problem))
            << c.tiles;
        EXPECT_EQ(none.fault, c.fault) << c.tiles << problem;
    }
    std::atomic<bool> stop{true};
    StripGrowthOptions stopped;
    stopped.stop = &stop;
    EXPECT_FALSE(growthBounds(dominoes.placements, 8, false, stopped, &bounds, &problem));
    EXPECT_EQ(bounds.fault, StripGrowthFault::stopped);
    EXPECT_EQ(problem, "the computation was stopped");
}

}  // namespace
