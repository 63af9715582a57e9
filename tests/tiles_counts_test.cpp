// The counts of kelvorant-tiles' systems, read by the real kelvorant in exact mode,
// against known sequences and against an independent enumeration of random sets.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "support/process.h"
#include "support/tile_enumeration.h"

namespace {

// Checks tile counts end to end: a test turns a tile description into a system with the generator,
// has kelvorant expand that system as a series, and compares the coefficients of that printed
// series with numbers obtained another way. countsThroughPrograms drives both programs and
// seriesCounts turns printed text back into integers, so the tests differ mainly in where the
// expected values come from: fixed lists, a second generator, the model's enumeration or plain
// powers. The constant ties the sides together, since the expansion order, the vector length and
// the enumeration limit have to agree for the vectors to compare equal.
constexpr int longest = 8;

struct Generated {
    std::vector<mpz_class> counts;  // a(0..longest)
    std::string generatorErrors;
};

// a(0..longest) from "c*t^e" terms of the printed series; absent terms are zero.
std::vector<mpz_class> seriesCounts(const std::string& output) {
    std::vector<mpz_class> counts(longest + 1, 0);
    const std::string marker = "The series expansion of the generating function is:\n\n";
    const std::size_t at = output.find(marker);
    EXPECT_NE(at, std::string::npos) << output;
    // EXPECT_NE records the failure but lets execution go on, and ASSERT cannot be used in a
    // function that returns a value, so the zero vector is returned before npos is used as an
    // offset.
    if (at == std::string::npos)
        return counts;
    // If no newline follows, the length still reaches npos and substr cuts it at the end of the
    // output. The line needs a name because the regex iterators point into it.
    const std::string line = output.substr(
        at + marker.size(), output.find('\n', at + marker.size()) - at - marker.size());
    // Only terms with both a written coefficient and a written exponent match. "+34*t^2" stores 34
    // at index 2, after the plus is dropped because GMP's string parser rejects it. The exponent
    // is used directly as an index, so the output must come from a run of order at most longest.
    const std::regex term(R"(([+-]?[0-9]+)\*t\^([0-9]+))");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), term);
         it != std::sregex_iterator(); ++it)
        counts[std::stoul((*it)[2])] =
            mpz_class((*it)[1].str().front() == '+' ? (*it)[1].str().substr(1) : (*it)[1].str());
    return counts;
}

// Writes the system of the tile file with kelvorant-tiles and reads its series to
// t^longest with kelvorant --exact.
Generated countsThroughPrograms(const std::string& tileText, int width,
                                const std::vector<std::string>& flags) {
    const auto folder = makeScratchFolder();
    writeFile(folder / "tiles.txt", tileText);
    std::vector<std::string> arguments = flags;
    // The positional arguments go after the flags. The file names are relative and resolve because
    // both programs run in the scratch folder, where the second picks up the strip.gf left by the
    // first.
    arguments.insert(arguments.end(), {"tiles.txt", std::to_string(width), "strip.gf"});
    ProcessOptions options;
    options.workingDirectory = folder;
    const ProcessResult generated = runExecutable(tilesGenerator(), "", options, arguments);
    EXPECT_EQ(generated.exitStatus, 0) << generated.errors;
    const ProcessResult run = runExecutable(
        kelvorantExecutable(), "", options,
        {"--exact", "--order", std::to_string(longest), "strip.gf", "auto", "results"});
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    return {seriesCounts(run.output), generated.errors};
}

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
    // Index 0 is the empty strip, counted once. With monomers and dominoes at width 2, a(2) = 7:
    // one tiling without dominoes, four with one, two with two. On the cylinder of width 4, a(1) =
    // 2 because a ring of four cells pairs up in two ways, where a flat row has one.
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
        const Generated g = countsThroughPrograms(c.tiles, c.width, c.flags);
        EXPECT_EQ(g.counts, c.counts) << c.tiles << " width " << c.width;
    }
}

TEST(TilesCountsTest, DominoesOfEveryWidthMatchTheDominoGenerator) {
    for (int width = 1; width <= 9; ++width) {
        const auto folder = makeScratchFolder();
        ProcessOptions options;
        options.workingDirectory = folder;
        // ASSERT ends the test here, since the next run has nothing to read without d.gf.
        ASSERT_EQ(runExecutable(dominoGenerator(), "", options, {std::to_string(width), "d.gf"})
                      .exitStatus,
                  0);
        // The order is written out and must equal longest. For odd widths the odd lengths hold an
        // odd number of cells, so their counts are zero.
        const ProcessResult run = runExecutable(kelvorantExecutable(), "", options,
                                                {"--exact", "--order", "8", "d.gf", "auto", "r"});
        EXPECT_EQ(countsThroughPrograms("##\n", width, {"--turn"}).counts, seriesCounts(run.output))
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
    // These cells and weights must describe the same tiles as the named file. A tiling counts as
    // the product of its weights: for weighted-mixed.txt at width 3, a(1) = 2·2·2 + 2·(3·2) = 20.
    // That set spells out its orientations because turn is off.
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
        EXPECT_EQ(countsThroughPrograms(exampleFile(c.file), c.width, flags).counts,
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
        // The set ignores repeated cells, so the loop runs until size distinct ones exist; nine
        // are available and at most four are wanted.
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
        // A neighbour already taken adds nothing and the loop draws again. Cells may get negative
        // coordinates, such as (-1, 0) from the first cell.
        if (taken.insert(next).second)
            cells.push_back(next);
    }
    return cells;
}

TEST(TilesCountsTest, RandomSetsAgreeWithTheEnumeration) {
    // The fixed seed repeats the same trials with a given standard library, though distributions
    // may differ between libraries. Adding or reordering a draw changes the trials after it.
    std::mt19937 random(20261223);
    for (int trial = 0; trial < 80; ++trial) {
        model::TilingProblem problem;
        const int tileCount = std::uniform_int_distribution<int>(1, 3)(random);
        // Weights may be negative or zero, and nothing stops two tiles of a set from being equal,
        // so both sides must agree on those cases too.
        for (int t = 0; t < tileCount; ++t)
            problem.tiles.push_back(
                {randomPolyomino(random), std::uniform_int_distribution<long>(-2, 3)(random)});
        problem.turn = random() % 2 == 0;
        problem.mirror = random() % 2 == 0;
        problem.cylinder = random() % 3 == 0;
        // A tile can be wider than the strip, also when the strip is closed into a cylinder.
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
        EXPECT_EQ(countsThroughPrograms(text, problem.width, flags).counts,
                  model::tilingCounts(problem, longest))
            << described;
    }
}

TEST(TilesCountsTest, LargeCoefficientsAreSplitAndReadBackExactly) {
    // A monomer of weight 3·10^9 on a strip of width 1: a(n) = (3·10^9)^n, the one
    // coefficient past 32 bits.
    const Generated g = countsThroughPrograms("weight 3000000000\n#\n", 1, {});
    std::vector<mpz_class> expected;
    for (int n = 0; n <= longest; ++n) {
        mpz_class power;
        // The powers are built in GMP because they outgrow long, which sequence takes: a(8) is
        // 6561·10^72. At n = 0 the result is 1, matching the empty strip.
        mpz_ui_pow_ui(power.get_mpz_t(), 3000000000ul, static_cast<unsigned long>(n));
        expected.push_back(power);
    }
    EXPECT_EQ(g.counts, expected);
}

}  // namespace
