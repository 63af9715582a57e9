// The limits of the cell-by-cell plans: the reach of a placement, with its true figure
// and the width; the placements that no rectangle swept can hold, dropped before the
// reach is checked; the frontier figure that the limit bounds; and the estimate from
// the narrower widths that refuses a search far past the limit before it starts; how a
// search ends (done, at a limit, stopped), told by its plan.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "cell_transfer/cell_counts.h"
#include "cell_transfer/frontier_estimate.h"
#include "cell_transfer/frontier_stream.h"
#include "support/cell_counts_of.h"
#include "support/tile_sets.h"

namespace {

std::string bar(int cells) {
    return std::string(static_cast<std::size_t>(cells), '#') + "\n";
}

TileFlags turned() {
    TileFlags flags;
    flags.turn = true;
    return flags;
}

TEST(FrontierLimitsTest, APlacementsReachIsItsFarthestCellOnTheWidth) {
    struct Case {
        int cells;
        int width;
        int length;
        std::string problem;  // empty: planned
    };
    const Case cases[] = {
        {64, 2, 70, "width 2: a placement reaches 126 cells past its first, more than the 63"},
        {31, 3, 40, "width 3: a placement reaches 90 cells past its first"},
        {32, 3, 40, "width 3: a placement reaches 93 cells past its first"},
        {64, 1, 70, ""},
        {32, 2, 40, ""},  // 62 cells
    };
    for (const Case& c : cases) {
        const TileSet set = tileSetOf(bar(c.cells));
        CellCountPlan plan;
        std::string problem;
        const bool planned =
            planCellCounts(set.placements, c.width, false, c.length, {}, &plan, &problem);
        EXPECT_EQ(planned, c.problem.empty()) << c.cells << " on " << c.width << ": " << problem;
        if (!c.problem.empty()) {
            EXPECT_EQ(problem.find(c.problem), 0u) << problem;
            EXPECT_EQ(plan.outcome.end, RunEnd::failed);
        }
    }
}

TEST(FrontierLimitsTest, PlacementsLongerThanTheRectanglesAreDroppedBeforeTheReach) {
    // A bar of 33 beside a monomer: no rectangle of length 5 holds the bar, so every
    // count is 1, at every width.
    const TileSet set = tileSetOf("#\n\n" + bar(33));
    for (int width = 1; width <= 5; ++width) {
        CellCountPlan plan;
        std::string problem;
        ASSERT_TRUE(planCellCounts(set.placements, width, false, 5, {}, &plan, &problem))
            << width << ": " << problem;
        EXPECT_EQ(cellCountsOf(plan), std::vector<mpz_class>(6, 1)) << width;
    }
    // Long enough for the bar, the reach counts again.
    CellCountPlan plan;
    std::string problem;
    EXPECT_FALSE(planCellCounts(set.placements, 2, false, 33, {}, &plan, &problem));
    EXPECT_NE(problem.find("reaches 64 cells"), std::string::npos) << problem;
}

TEST(FrontierLimitsTest, TheFrontiersReachedAreWhatTheLimitBounds) {
    struct Case {
        std::string tiles;
        TileFlags flags;
        int width;
        bool dense;
    };
    const Case cases[] = {
        {"#.\n##\n", turned(), 3, true},   // L-trominoes: dense, 16 slots a row
        {"##\n##\n\n###\n", turned(), 6, false},  // squares and bars of 3: ranked
        {"##\n", turned(), 5, true},
    };
    for (const Case& c : cases) {
        const TileSet set = tileSetOf(c.tiles, c.flags);
        CellCountPlan plan;
        std::string problem;
        ASSERT_TRUE(planCellCounts(set.placements, c.width, false, 4, {}, &plan, &problem))
            << problem;
        EXPECT_EQ(plan.frontiers.dense, c.dense) << c.tiles;
        const std::uint64_t reached = plan.frontiers.reached;
        CellCountOptions limit;
        limit.maxFrontiers = reached;
        EXPECT_TRUE(planCellCounts(set.placements, c.width, false, 4, limit, &plan, &problem))
            << c.tiles << ": " << problem;
        limit.maxFrontiers = reached - 1;
        EXPECT_FALSE(planCellCounts(set.placements, c.width, false, 4, limit, &plan, &problem))
            << c.tiles;
        EXPECT_EQ(plan.outcome.end, RunEnd::limit);
        EXPECT_EQ(plan.outcome.limit, frontierLimit);
        EXPECT_EQ(plan.outcome.figure, reached - 1);
        EXPECT_NE(problem.find("more than " + std::to_string(reached - 1) + " frontiers"),
                  std::string::npos)
            << problem;
    }
}

TEST(FrontierLimitsTest, TheNarrowerWidthsEstimateRefusesASearchFarPastTheLimit) {
    // 2 × 2 squares and bars of 3 with their turns: about 2 · 10^9 frontiers at width
    // 17, past what this machine's memory holds by far; refused from widths of at most
    // probeFrontiers frontiers each.
    const TileSet set = tileSetOf("##\n##\n\n###\n", turned());
    const FrontierLimits limits{1u << 28, std::uint64_t{1} << 33, false, nullptr};
    const FrontierEstimate estimate = estimateFrontiers(set.placements, 17, false, 3, limits);
    ASSERT_TRUE(estimate.made);
    EXPECT_GT(estimate.frontiers, estimateMargin << 28);
    EXPECT_GE(estimate.toWidth - estimate.fromWidth, 3);
    EXPECT_LT(estimate.toWidth, 17);
    CellCountOptions options;
    options.maxFrontiers = 1u << 28;
    CellCountPlan plan;
    std::string problem;
    EXPECT_FALSE(planCellCounts(set.placements, 17, false, 3, options, &plan, &problem));
    EXPECT_EQ(plan.outcome.end, RunEnd::limit);
    EXPECT_EQ(plan.outcome.limit, frontierLimit);
    EXPECT_NE(problem.find("width 17: about "), std::string::npos) << problem;
    EXPECT_NE(problem.find("more than the limit of 268435456"), std::string::npos) << problem;
    // Far within the limit, the search runs: width 8 has 49416 frontiers.
    EXPECT_TRUE(planCellCounts(set.placements, 8, false, 3, options, &plan, &problem)) << problem;
    EXPECT_EQ(plan.frontiers.reached, 49416u);
    // Sets dense at the width asked, and too few narrower widths, make no estimate.
    EXPECT_FALSE(estimateFrontiers(tileSetOf("##\n", turned()).placements, 10, false, 3, limits)
                     .made);
    EXPECT_FALSE(estimateFrontiers(set.placements, 4, false, 3, limits).made);
}

}  // namespace

namespace {

TEST(FrontierLimitsTest, EachSearchTellsHowItEndedByThePlansEnd) {
    struct Case {
        int width;
        bool stop;
        std::uint64_t maxFrontiers;
        RunEnd end;
    };
    // The stored search looks at the stop every 65,536 frontiers: width 18 has more.
    const Case cases[] = {
        {18, true, std::uint64_t{1} << 30, RunEnd::stopped},
        {4, false, 2, RunEnd::limit},
        {4, false, std::uint64_t{1} << 20, RunEnd::done},
    };
    const TileSet set = tileSetOf("#\n\n##\n", turned());
    for (const Case& c : cases) {
        CellStrip strip;
        std::string problem;
        ASSERT_TRUE(makeCellStrip(set.placements, c.width, false, 8, &strip, &problem)) << problem;
        const std::atomic<bool> stop{c.stop};
        const FrontierLimits limits{c.maxFrontiers, std::uint64_t{1} << 30, true, &stop, true};
        FrontierPlan stored;
        EXPECT_EQ(planFrontiers(strip, limits, &stored, &problem), c.end == RunEnd::done);
        EXPECT_EQ(stored.end, c.end) << c.width << ": " << problem;
        FrontierPlan streamed;
        EXPECT_EQ(planStreamedFrontiers(strip, 8, limits, 1, &streamed, &problem),
                  c.end == RunEnd::done);
        EXPECT_EQ(streamed.end, c.end) << c.width << ": " << problem;
    }
}

}  // namespace
