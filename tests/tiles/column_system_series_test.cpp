// The counts of kelvorant-tiles' systems, read by the real kelvorant in exact mode,
// against known sequences and against an independent enumeration of random sets.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "support/process.h"
#include "support/tile_enumeration.h"
#include "support/tiles_runs.h"

namespace {

constexpr int longest = 8;

std::vector<mpz_class> sequence(std::initializer_list<long> values) {
    std::vector<mpz_class> out;
    for (long v : values)
        out.emplace_back(v);
    return out;
}

std::string exampleFile(const std::string& name) {
    return readFile(std::filesystem::path(KELVORANT_TILE_EXAMPLES) / name);
}

TEST(TilesCountsTest, KnownSequences) {
    struct Case {
        std::string tiles;
        int width;
        std::vector<std::string> flags;
        std::vector<mpz_class> counts;
    };
    const std::string domino = "##\n";
    const Case cases[] = {
        {domino, 8, {"--turn"}, sequence({1, 1, 34, 153, 2245, 14824, 167089, 1292697, 12988816})},
        {"#\n\n" + domino, 2, {"--turn"}, sequence({1, 2, 7, 22, 71, 228, 733, 2356, 7573})},
        {domino, 4, {"--turn", "--cylinder"}, sequence({1, 2, 9, 32, 121, 450, 1681, 6272, 23409})},
        {exampleFile("dominoes.txt"),
         8,
         {},
         sequence({1, 1, 34, 153, 2245, 14824, 167089, 1292697, 12988816})},
        {exampleFile("monomer-dimers.txt"),
         2,
         {},
         sequence({1, 2, 7, 22, 71, 228, 733, 2356, 7573})},
    };
    for (const Case& c : cases) {
        const ColumnSystemCounts g = columnSystemCounts(c.tiles, c.width, c.flags, longest);
        EXPECT_EQ(g.counts, c.counts) << c.tiles << " width " << c.width;
    }
}

TEST(TilesCountsTest, DominoesOfEveryWidthMatchTheDominoGenerator) {
    for (int width = 1; width <= 9; ++width) {
        const auto folder = makeScratchFolder();
        ProcessOptions options;
        options.workingDirectory = folder;
        ASSERT_EQ(runExecutable(dominoGenerator(), "", options, {std::to_string(width), "d.gf"})
                      .exitStatus,
                  0);
        const ProcessResult run = runExecutable(kelvorantExecutable(), "", options,
                                                {"--exact", "--order", "8", "d.gf", "auto", "r"});
        EXPECT_EQ(columnSystemCounts("##\n", width, {"--turn"}, longest).counts,
                  printedSeriesCounts(run.output, longest))
            << "width " << width;
    }
}

TEST(TilesCountsTest, ExamplesAgreeWithTheEnumeration) {
    struct Case {
        std::string file;
        std::vector<model::TileSpec> tiles;
        bool turn;
        int width;
    };
    const model::TileSpec monomer{{{0, 0}}, 1};
    const Case cases[] = {
        {"l-trominoes.txt", {{{{0, 0}, {1, 0}, {1, 1}}, 1}}, true, 4},
        {"straight-trominoes.txt", {{{{0, 0}, {0, 1}, {0, 2}}, 1}}, true, 3},
        {"squares-and-monomers.txt", {{{{0, 0}, {0, 1}, {1, 0}, {1, 1}}, 1}, monomer}, false, 4},
        {"weighted-mixed.txt",
         {{{{0, 0}}, 2},
          {{{0, 0}, {0, 1}}, 3},
          {{{0, 0}, {1, 0}}, 3},
          {{{0, 0}, {1, 0}, {1, 1}}, -1},
          {{{0, 0}, {0, 1}, {1, 1}}, -1},
          {{{1, 0}, {0, 1}, {1, 1}}, -1},
          {{{0, 0}, {1, 0}, {0, 1}}, -1}},
         false,
         3},
    };
    for (const Case& c : cases) {
        model::TilingProblem problem{c.tiles, c.turn, false, false, c.width};
        std::vector<std::string> flags;
        if (c.turn)
            flags.push_back("--turn");
        EXPECT_EQ(columnSystemCounts(exampleFile(c.file), c.width, flags, longest).counts,
                  model::tilingCounts(problem, longest))
            << c.file;
    }
}

// A random polyomino of 1 to 4 cells, grown cell by cell from one; one time in four
// 1 to 4 cells scattered in a 3 x 3 box, which need not touch.
std::vector<std::pair<int, int>> randomPolyomino(std::mt19937& random) {
    const int size = std::uniform_int_distribution<int>(1, 4)(random);
    if (random() % 4 == 0) {
        std::set<std::pair<int, int>> cells;
        while (static_cast<int>(cells.size()) < size)
            cells.insert({static_cast<int>(random() % 3), static_cast<int>(random() % 3)});
        return {cells.begin(), cells.end()};
    }
    std::vector<std::pair<int, int>> cells{{0, 0}};
    std::set<std::pair<int, int>> taken{{0, 0}};
    while (static_cast<int>(cells.size()) < size) {
        auto [r, c] =
            cells[std::uniform_int_distribution<std::size_t>(0, cells.size() - 1)(random)];
        const int direction = std::uniform_int_distribution<int>(0, 3)(random);
        const int dr[] = {1, -1, 0, 0}, dc[] = {0, 0, 1, -1};
        std::pair<int, int> next{r + dr[direction], c + dc[direction]};
        if (taken.insert(next).second)
            cells.push_back(next);
    }
    return cells;
}

TEST(TilesCountsTest, RandomSetsAgreeWithTheEnumeration) {
    std::mt19937 random(20261223);
    for (int trial = 0; trial < 80; ++trial) {
        model::TilingProblem problem;
        const int tileCount = std::uniform_int_distribution<int>(1, 3)(random);
        for (int t = 0; t < tileCount; ++t)
            problem.tiles.push_back(
                {randomPolyomino(random), std::uniform_int_distribution<long>(-2, 3)(random)});
        problem.turn = random() % 2 == 0;
        problem.mirror = random() % 2 == 0;
        problem.cylinder = random() % 3 == 0;
        problem.width = std::uniform_int_distribution<int>(1, 5)(random);
        std::vector<std::string> flags;
        if (problem.turn)
            flags.push_back("--turn");
        if (problem.mirror)
            flags.push_back("--mirror");
        if (problem.cylinder)
            flags.push_back("--cylinder");
        const std::string text = model::tileFileText(problem.tiles);
        std::string described = text + "width " + std::to_string(problem.width);
        for (const std::string& f : flags)
            described += " " + f;
        EXPECT_EQ(columnSystemCounts(text, problem.width, flags, longest).counts,
                  model::tilingCounts(problem, longest))
            << described;
    }
}

// a(0..longest) of kelvorant-tiles --count: the cell-by-cell counts.
std::vector<mpz_class> cellByCellCounts(const std::string& tileText, int width,
                                        const std::vector<std::string>& flags) {
    std::vector<std::string> arguments = flags;
    arguments.insert(arguments.end(),
                     {"--count", std::to_string(longest), "tiles.txt", std::to_string(width)});
    const ProcessResult run = runTiles(tileText, arguments).result;
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    return bFileValues(run.output);
}

// On a cylinder a placement is the set of cells it covers: the orientations of one
// tile, and the positions of one orientation, that land on one set are one placement,
// and a shape that would cover a cell twice is none; distinct tiles on one set stay
// distinct. The counts are worked out by hand.
TEST(TilesCountsTest, NarrowCylindersCountEachCellSetOnce) {
    struct Case {
        const char* why;
        std::vector<model::TileSpec> tiles;
        bool turn;
        bool mirror;
        int width;
        std::vector<mpz_class> counts;
    };
    const model::TileSpec lTromino{{{0, 0}, {1, 0}, {1, 1}}, 1};
    const model::TileSpec domino{{{0, 0}, {0, 1}}, 1};
    const model::TileSpec bar{{{0, 0}, {0, 1}, {0, 2}}, 1};
    const model::TileSpec verticalS{{{0, 0}, {1, 0}, {1, 1}, {2, 1}}, 1};
    const Case cases[] = {
        // Each L covers a whole column and one cell of the next: the 2 x 3 cylinder
        // has 2 partitions, its four quarter turns land in pairs on one cell set.
        {"L-trominoes, circumference 2",
         {lTromino},
         true,
         false,
         2,
         sequence({1, 0, 0, 2, 0, 0, 4, 0, 0})},
        {"L-trominoes with the reflections too", {lTromino}, true, true, 2,
         sequence({1, 0, 0, 2, 0, 0, 4, 0, 0})},
        // The vertical S and its mirror image both cover a 2 x 2 block.
        {"vertical S and Z on circumference 2", {verticalS}, false, true, 2,
         sequence({1, 0, 1, 0, 1, 0, 1, 0, 1})},
        // The vertical bar covers the whole column from each of its 3 rows.
        {"vertical bar, circumference 3", {{{{0, 0}, {1, 0}, {2, 0}}, 1}}, false, false, 3,
         sequence({1, 1, 1, 1, 1, 1, 1, 1, 1})},
        {"bars of both directions, circumference 3", {bar}, true, false, 3,
         sequence({1, 1, 1, 2, 3, 4, 6, 9, 13})},
        // The vertical domino covers the column from either row: the 2 x n strip's
        // Fibonacci numbers.
        {"dominoes, circumference 2", {domino}, true, false, 2,
         sequence({1, 1, 2, 3, 5, 8, 13, 21, 34})},
        // Two tiles of one shape: each cell set twice, a(n) = 2a(n-1) + 4a(n-2).
        {"two domino tiles, circumference 2",
         {domino, {{{0, 0}, {1, 0}}, 1}},
         true,
         false,
         2,
         sequence({1, 2, 8, 24, 80, 256, 832, 2688, 8704})},
        // A vertical domino, and a vertical bar, would cover a cell twice.
        {"dominoes, circumference 1", {domino}, true, false, 1,
         sequence({1, 0, 1, 0, 1, 0, 1, 0, 1})},
        {"bars, circumference 2", {bar}, true, false, 2, sequence({1, 0, 0, 1, 0, 0, 1, 0, 0})},
        {"L-trominoes, circumference 1", {lTromino}, true, true, 1,
         sequence({1, 0, 0, 0, 0, 0, 0, 0, 0})},
        // Narrow for none of its shapes, the skew tromino with two cells in a column and
        // its row mirror land on one cell set: each pair of columns holds one of each
        // kind, in 3 ways.
        {"skew trominoes, circumference 3 (their extent)",
         {{{{0, 0}, {1, 0}, {2, 1}}, 1}},
         false,
         true,
         3,
         sequence({1, 0, 3, 0, 9, 0, 27, 0, 81})},
    };
    for (const Case& c : cases) {
        std::vector<std::string> flags{"--cylinder"};
        if (c.turn)
            flags.push_back("--turn");
        if (c.mirror)
            flags.push_back("--mirror");
        const std::string text = model::tileFileText(c.tiles);
        EXPECT_EQ(columnSystemCounts(text, c.width, flags, longest).counts, c.counts) << c.why;
        EXPECT_EQ(cellByCellCounts(text, c.width, flags), c.counts) << c.why;
        model::TilingProblem problem{c.tiles, c.turn, c.mirror, true, c.width};
        EXPECT_EQ(model::tilingCounts(problem, longest), c.counts) << c.why << " (enumerated)";
    }
}

// --list with --cylinder and a WIDTH lists the cell sets of that cylinder, and
// --growth grows from them: the L-trominoes of circumference 2 have a(3k) = 2^k.
TEST(TilesCountsTest, NarrowCylindersListAndGrowFromTheirCellSets) {
    const std::string lTromino = "#.\n##\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string shown;
    };
    const Case cases[] = {
        {{"--list", "--turn", "--cylinder", "tiles.txt", "2"}, "; 2 placements from 1 tile\n"},
        {{"--list", "--turn", "--cylinder", "tiles.txt", "3"}, "; 4 placements from 1 tile\n"},
        {{"--list", "--turn", "--cylinder", "tiles.txt", "1"}, "; 0 placements from 1 tile\n"},
        {{"--list", "--turn", "--cylinder", "tiles.txt"}, "; 4 placements from 1 tile\n"},
        {{"--growth", "--turn", "--cylinder", "tiles.txt", "2"}, "Certain digits: 1.2599210498"},
    };
    for (const Case& c : cases) {
        const ProcessResult run = runTiles(lTromino, c.arguments).result;
        EXPECT_EQ(run.exitStatus, 0) << run.errors;
        EXPECT_NE(run.output.find(c.shown), std::string::npos) << c.shown << run.output;
    }
}

TEST(TilesCountsTest, LargeCoefficientsAreSplitAndReadBackExactly) {
    // A monomer of weight 3·10^9 on a strip of width 1: a(n) = (3·10^9)^n, the one
    // coefficient past 32 bits.
    const ColumnSystemCounts g = columnSystemCounts("weight 3000000000\n#\n", 1, {}, longest);
    std::vector<mpz_class> expected;
    for (int n = 0; n <= longest; ++n) {
        mpz_class power;
        mpz_ui_pow_ui(power.get_mpz_t(), 3000000000ul, static_cast<unsigned long>(n));
        expected.push_back(power);
    }
    EXPECT_EQ(g.counts, expected);
}

}  // namespace
