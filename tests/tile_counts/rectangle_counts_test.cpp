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
#include "tile_counts/rectangle_split.h"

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

// Keeps the widths it is told the plans of.
struct PlannedWidths : CountObserver {
    std::vector<int> widths;
    void planned(const CellCountPlan& widest) override { widths.push_back(widest.strip.width); }
};

TEST(TileCountsTest, TheTablesCountsAreEachWidthsOwnAndItsLinesFollowTheAntidiagonals) {
    const TileSet set = tileSetOf("##\n", turned());
    const RectangleRequest request{RectangleShape::table, 3, 3, false};
    CountRequest count{&set.placements, request, {}};
    count.cells.threads = 2;
    PlannedWidths observer;
    const RectangleCounts made = countRectangles(count, &observer);
    ASSERT_TRUE(made.outcome.done()) << made.outcome.problem;
    EXPECT_EQ(observer.widths, std::vector<int>{3});  // told once, of the widest
    // T(1, 1), T(1, 2), T(2, 1), T(1, 3), T(2, 2), T(3, 1), T(2, 3), T(3, 2), T(3, 3).
    EXPECT_EQ(rectangleLines(request, made.layout, made.counts),
              "1 0\n2 1\n3 1\n4 0\n5 2\n6 0\n7 3\n8 3\n9 0\n");
    for (int width = 1; width <= 3; ++width) {
        CellCountPlan plan;
        std::string problem;
        ASSERT_TRUE(planCellCounts(set.placements, width, false, 3, {}, &plan, &problem));
        EXPECT_EQ(made.counts[static_cast<std::size_t>(width)], cellCountsOf(plan)) << width;
    }
    const RectangleRequest squares{RectangleShape::squares, 0, 4, false};
    const RectangleCounts square = countRectangles({&set.placements, squares, {}});
    ASSERT_TRUE(square.outcome.done());
    EXPECT_EQ(rectangleLines(squares, square.layout, square.counts), "0 1\n1 0\n2 2\n3 0\n4 36\n");
}

// The count split by the set's first tile ends as the count does: done, stopped, or at
// the same limit (the split plans the widths narrowest first, so its problem may name
// another width).
void expectSplitEndsAs(const TileSet& set, const CountRequest& count, const RunOutcome& counted) {
    WidthSplits split;
    const RunOutcome outcome =
        splitRectangles(count, 0, set.tiles[0].cells.size(),
                        rectangleLayout(count.rectangles, set.placements), nullptr, &split);
    EXPECT_EQ(outcome.end, counted.end) << counted.problem;
    EXPECT_EQ(outcome.limit, counted.limit);
    EXPECT_EQ(outcome.figure, counted.figure);
}

TEST(TileCountsTest, AStopOrALimitEndsTheCountsWithTheirOutcome) {
    const TileSet set = tileSetOf(monomerDimersByTurn, turned());
    const RectangleRequest request{RectangleShape::squares, 0, 10, false};
    std::atomic<bool> stop{true};
    CountRequest stopped{&set.placements, request, {}};
    stopped.cells.stop = &stop;
    EXPECT_EQ(countRectangles(stopped).outcome.end, RunEnd::stopped);
    expectSplitEndsAs(set, stopped, countRectangles(stopped).outcome);
    CountRequest limited{&set.placements, request, {}};
    limited.cells.maxFrontiers = 100;
    PlannedWidths observer;
    const RunOutcome outcome = countRectangles(limited, &observer).outcome;
    EXPECT_EQ(outcome.end, RunEnd::limit);
    EXPECT_EQ(outcome.problem, "width 10: more than 100 frontiers");
    EXPECT_EQ(outcome.limit, frontierLimit);
    EXPECT_EQ(outcome.figure, 100u);
    EXPECT_TRUE(observer.widths.empty());  // the widest is refused before anything is computed
    expectSplitEndsAs(set, limited, outcome);
    CountRequest small{&set.placements, request, {}};
    small.cells.maxFrontiers = 1 << 30;  // the memory, not the frontiers, is the limit
    small.cells.memoryBytes = 1 << 16;
    const RunOutcome memory = countRectangles(small).outcome;
    EXPECT_EQ(memory.end, RunEnd::limit) << memory.problem;
    EXPECT_EQ(memory.limit, memoryLimitName);
    EXPECT_EQ(memory.figure, 1u << 16);
    expectSplitEndsAs(set, small, memory);
    const CountRequest done{&set.placements, {RectangleShape::squares, 0, 3, false}, {}};
    expectSplitEndsAs(set, done, RunOutcome());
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
        RunEnd end;
        std::string limit;
    };
    const Case faults[] = {
        {"weight -1\n##\n\n#\n", true, 3, StripGrowthFault::weights, RunEnd::failed, ""},
        // Upright dominoes, an odd width.
        {"#\n#\n", false, 3, StripGrowthFault::noTiling, RunEnd::failed, ""},
        {monomerDimersByTurn, true, 12, StripGrowthFault::limits, RunEnd::limit, frontierLimit},
        // A bar of 64 reaches 126 cells on width 2.
        {std::string(64, '#') + "\n", false, 2, StripGrowthFault::limits, RunEnd::failed, ""},
    };
    for (const Case& c : faults) {
        StripGrowthOptions options;
        options.maxFrontiers = 100;
        GrowthBounds none;
        EXPECT_FALSE(growthBounds(tileSetOf(c.tiles, turned(c.turn)).placements, c.width, false,
                                  options, &none, &problem))
            << c.tiles;
        EXPECT_EQ(none.fault, c.fault) << c.tiles << problem;
        EXPECT_EQ(none.outcome.end, c.end) << c.tiles << problem;
        EXPECT_EQ(none.outcome.limit, c.limit) << c.tiles << problem;
        EXPECT_EQ(none.outcome.problem, problem);
    }
    std::atomic<bool> stop{true};
    StripGrowthOptions stopped;
    stopped.stop = &stop;
    EXPECT_FALSE(growthBounds(dominoes.placements, 8, false, stopped, &bounds, &problem));
    EXPECT_EQ(bounds.outcome.end, RunEnd::stopped);
    EXPECT_EQ(bounds.fault, StripGrowthFault::none);
    EXPECT_EQ(problem, "the computation was stopped");
}

}  // namespace

namespace {

TEST(TileCountsTest, TheTablesLayoutIsLinearInItsEntries) {
    // A table of one row and 400000 columns: its layout looks at each entry once and
    // at each antidiagonal once (not at every m below each antidiagonal).
    const TileSet set = tileSetOf("##\n", turned());
    struct Case {
        RectangleRequest request;
        std::size_t entries;
    };
    const Case cases[] = {
        {{RectangleShape::table, 1, 400000, false}, 400000},
        {{RectangleShape::table, 64, 20000, false}, 64 * 20000},
        {{RectangleShape::table, 3, 3, false}, 9},
        {{RectangleShape::strip, 2, 400000, false}, 400001},
        {{RectangleShape::squares, 0, 64, false}, 65},
    };
    for (const Case& c : cases) {
        const RectangleLayout layout = rectangleLayout(c.request, set.placements);
        ASSERT_EQ(layout.entries.size(), c.entries);
        const std::size_t antidiagonals =
            static_cast<std::size_t>(c.request.width + c.request.length);
        EXPECT_LE(layout.steps, c.entries + antidiagonals) << c.request.width;
    }
}

}  // namespace
