// Sampling: the frequencies of the tilings of small strips over many seeds against
// their weights, and the program's --sample and --svg.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "support/process.h"
#include "support/tile_enumeration.h"
#include "tiles/tiles.h"

namespace {

// Checks the tiling sampler both through the library and through the program. In the library tests
// control runs from readTileSet through tileSystem and prepareSampler to drawTiling, each step
// filling the object the next one takes, so the order is fixed and a failure leaves its reason in
// the shared TileFault. The statistical test joins drawn tilings to independently enumerated
// weights by their text picture. The program tests start a child process and compare its exit
// status, output, errors and files. The later tests pin the tilings of given seeds and draw a
// strip too long for exact counts.
struct Case {
    const char* name;
    std::vector<model::TileSpec> tiles;
    bool cylinder;
    int width;
    int length;
};

// The chi-square statistic of the drawn pictures against the weights.
double chiSquare(const std::map<std::string, mpz_class>& weights,
                 const std::map<std::string, int>& drawn, int draws) {
    // Weights are summed as big integers, so the shares below come from an exact total.
    mpz_class total = 0;
    for (const auto& [picture, weight] : weights)
        total += weight;
    double statistic = 0;
    for (const auto& [picture, weight] : weights) {
        // For the 2 x 3 monomer-dimer case the total is 1 + 7*3 + 11*9 + 3*27 = 202, so a tiling
        // of three dominoes (weight 27) is expected 20000*27/202, about 2673 times. The weight
        // must not be zero, since the statistic divides by this value.
        const double expected = draws * (mpq_class(weight, total)).get_d();
        const auto found = drawn.find(picture);
        // A tiling that was never drawn has no entry in the map. It counts as 0 and adds its whole
        // expected count to the statistic.
        const double observed = found == drawn.end() ? 0 : found->second;
        statistic += (observed - expected) * (observed - expected) / expected;
    }
    return statistic;
}

TEST(TilesSamplingTest, FrequenciesFollowTheWeights) {
    const model::TileSpec monomer{{{0, 0}}, 1};
    // The L-tromino comes in one orientation only. It has four positions on the 3 x 3 strip, and
    // just one pair of them is disjoint, which gives 6 tilings: weight 1 once, 5 four times and 25
    // once.
    const Case cases[] = {
        // 22 tilings, dominoes three times as heavy as a monomer
        {"monomer-dimers 2 x 3",
         {{{{0, 0}}, 1}, {{{0, 0}, {0, 1}}, 3}, {{{0, 0}, {1, 0}}, 3}},
         false,
         2,
         3},
        // 20 tilings on the cylinder of circumference 3
        {"cylinder", {{{{0, 0}}, 2}, {{{0, 0}, {1, 0}}, 1}, {{{0, 0}, {0, 1}}, 1}}, true, 3, 2},
        {"L-trominoes and monomers", {{{{0, 0}, {1, 0}, {1, 1}}, 5}, monomer}, false, 3, 3},
    };
    // The exact counts; the scaled ones; the scaled ones with an error bound that
    // leaves every choice to the exact counts of its column.
    enum class Draw { exact, scaled, scaledDecidedExactly };
    constexpr int draws = 20000;
    for (const Draw mode : {Draw::exact, Draw::scaled, Draw::scaledDecidedExactly}) {
        for (const Case& c : cases) {
            const model::TilingProblem problem{c.tiles, false, false, c.cylinder, c.width};
            const auto weights = model::tilingsByPicture(problem, c.length);
            // The bound below divides by the number of tilings less one, so a case with a single
            // tiling could not be judged.
            ASSERT_GE(weights.size(), 5u) << c.name;
            TileFlags flags;
            flags.cylinder = c.cylinder;
            TileSet set;
            TransferSystem system;
            TilingSampler sampler;
            TileFault fault;
            // The && chain stops at the first step that fails, so no step sees a half-filled
            // object and the message shows that step's fault. An exact budget of 0 forces scaled
            // counts even on strips this small.
            ASSERT_TRUE(readTileSet(model::tileFileText(c.tiles), flags, set, &fault) &&
                        tileSystem(set, c.width, flags, system, &fault) &&
                        prepareSampler(system, set.placements, c.length, sampler, &fault, nullptr,
                                       0, mode == Draw::exact ? exactCountsBudget : 0))
                << c.name << ": " << fault.problem;
            // Without this check a budget that was ignored would let the scaled rounds test the
            // exact path again unnoticed.
            ASSERT_EQ(sampler.exact, mode == Draw::exact) << c.name;
            if (mode == Draw::scaledDecidedExactly) {
                // Set after the preparation and before the first draw, so that drawTiling works
                // with this figure.
                sampler.scaledError = 0.5;
            }
            std::map<std::string, int> drawn;
            // The seeds are fixed, so the outcome is repeatable: a failure here is not a matter of
            // chance between runs.
            for (int seed = 1; seed <= draws; ++seed) {
                Tiling tiling;
                ASSERT_TRUE(drawTiling(sampler, static_cast<std::uint64_t>(seed), tiling, &fault));
                const std::string picture = textPicture(tiling);
                // chiSquare walks the weights only, so a drawn picture that is no tiling would go
                // uncounted there. It has to be caught here.
                ASSERT_TRUE(weights.count(picture)) << c.name << ": a tiling that is none:\n"
                                                    << picture;
                ++drawn[picture];
            }
            // The chi-square quantile of probability 1 - 10^-4 for the degrees of freedom
            // (Wilson-Hilferty): a sound sampler passes it for all but one seed range in 10^4.
            const double k = static_cast<double>(weights.size() - 1);
            const double z = 3.719;
            // With 22 tilings k is 21, 2/(9k) is about 0.0106 and its root about 0.1029, so the
            // bound is 21 * 1.372^3, about 54.2.
            const double bound = k * std::pow(1 - 2 / (9 * k) + z * std::sqrt(2 / (9 * k)), 3);
            EXPECT_LT(chiSquare(weights, drawn, draws), bound)
                << c.name << " draw " << static_cast<int>(mode);
        }
    }
}

TEST(TilesSamplingTest, TheProgramDrawsTextAndSvgPictures) {
    const auto folder = makeScratchFolder();
    // Blank lines separate the tiles: a monomer, a domino along the strip and a domino across it.
    writeFile(folder / "tiles.txt", "#\n\n##\n\n#\n#\n");
    ProcessOptions options;
    options.workingDirectory = folder;
    const std::vector<std::string> arguments{"--sample", "12",    "--seed",    "7",
                                             "--svg",    "t.svg", "tiles.txt", "4"};
    const ProcessResult first = runExecutable(tilesGenerator(), "", options, arguments);
    ASSERT_EQ(first.exitStatus, 0) << first.errors;
    // The same seed in a new process must give the same picture, so nothing but the arguments may
    // feed the draw.
    const ProcessResult again = runExecutable(tilesGenerator(), "", options, arguments);
    EXPECT_EQ(first.output, again.output);
    // Four rows of 12 letters, each with its newline, make 52 characters. As an ASSERT it also
    // keeps front() below from reading an empty string.
    ASSERT_EQ(first.output.size(), 4u * 13u);
    EXPECT_EQ(first.output.front(), 'a');
    // The cast matters because isalpha is undefined for negative char values.
    for (char ch : first.output)
        EXPECT_TRUE(ch == '\n' || std::isalpha(static_cast<unsigned char>(ch)));
    const std::string svg = readFile(folder / "t.svg");
    EXPECT_EQ(svg.substr(0, 5), "<?xml");
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

TEST(TilesSamplingTest, RefusalsOfSampling) {
    struct Refusal {
        std::string tiles;
        std::vector<std::string> arguments;
        std::string message;
    };
    const Refusal cases[] = {
        {"#\n#\n",
         {"--sample", "2", "tiles.txt", "3"},
         "kelvorant-tiles: tiles.txt: the strip of width 3 and length 2 has no tiling\n"},
        {"#\n\nweight -1\n##\n",
         {"--sample", "2", "tiles.txt", "3"},
         "kelvorant-tiles: tiles.txt: line 3: sampling needs every weight to be positive; this "
         "tile's is -1\n"},
        {"#\n",
         {"--sample", "0", "tiles.txt", "3"},
         "kelvorant-tiles: --sample '0': the length must be an integer from 1 to 1000000\n"
         "Try 'kelvorant-tiles --help'.\n"},
        {"#\n",
         {"--svg", "x.svg", "tiles.txt", "3"},
         "kelvorant-tiles: --svg draws the tiling of --sample, which is not given\n"
         "Try 'kelvorant-tiles --help'.\n"},
    };
    for (const Refusal& c : cases) {
        const auto folder = makeScratchFolder();
        writeFile(folder / "tiles.txt", c.tiles);
        ProcessOptions options;
        options.workingDirectory = folder;
        const ProcessResult r = runExecutable(tilesGenerator(), "", options, c.arguments);
        EXPECT_NE(r.exitStatus, 0);
        EXPECT_EQ(r.errors, c.message);
        EXPECT_EQ(r.output, "");
        // The last case names this file, so its refusal has to come before the picture is created.
        EXPECT_FALSE(std::filesystem::exists(folder / "x.svg"));
    }
}

}  // namespace

namespace {

// The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
// After a failure the test goes on with whatever the set holds.
TileSet examplesSet(const std::string& text, bool turn) {
    TileFlags flags;
    flags.turn = turn;
    TileSet set;
    TileFault fault;
    EXPECT_TRUE(readTileSet(text, flags, set, &fault)) << fault.problem;
    return set;
}

// Every cell of the width × length strip in exactly one tile.
bool coversOnce(const Tiling& tiling) {
    std::vector<int> covered(static_cast<std::size_t>(tiling.width) *
                             static_cast<std::size_t>(tiling.length));
    for (const PlacedTile& tile : tiling.tiles) {
        for (const TileCell& cell : tile.cells) {
            // Checked before the index is formed: a row equal to the width would otherwise count
            // towards the next column, and a cell past the end would write outside the vector.
            if (cell.row < 0 || cell.row >= tiling.width || cell.column < 0 ||
                cell.column >= tiling.length) {
                return false;
            }
            // Cells are laid out column by column: with width 4, row 1 of column 2 is entry 2*4 +
            // 1 = 9.
            ++covered[static_cast<std::size_t>(cell.column) *
                          static_cast<std::size_t>(tiling.width) +
                      static_cast<std::size_t>(cell.row)];
        }
    }
    // A 0 is a gap and a 2 or more an overlap; both fail.
    return std::all_of(covered.begin(), covered.end(), [](int n) { return n == 1; });
}

}  // namespace

// The draws of the lengths whose exact counts fit keep the tilings they always gave.
TEST(TilesSamplingTest, ExactDrawsKeepTheirTilings) {
    struct Pinned {
        std::vector<std::string> arguments;
        std::string tiling;
    };
    const std::string examples = std::string(KELVORANT_EXAMPLES_DIR) + "/tiles/";
    // These strings fix how a seed turns into choices and also how tiles get their letters. In the
    // first, 4 x 24 cells make 48 dominoes, lettered a to z and then A to V.
    const Pinned cases[] = {
        {{"--turn", "--sample", "24", "--seed", "7", examples + "dominoes.txt", "4"},
         "aafgikmmrsswwAAEEILMOOSS\nbbfgiknnrtvxxBDFFILMPPTT\ncddhjlopptvyzBDGGJJNQQUV\n"
         "ceehjloqquuyzCCHHKKNRRUV\n"},
        {{"--turn", "--sample", "12", "--seed", "3", examples + "l-trominoes.txt", "6"},
         "aadhhkknqqvv\naddfhknnqttv\nbbffillorrtw\nbeeiilooruww\ncegjjmppsuux\nccggjmmpssxx\n"},
        {{"--sample", "20", "--seed", "12345", examples + "squares-and-monomers.txt", "3"},
         "addgjmprsvyABBEEHKNN\nbddhknqqtwzzBBEEILNN\ncefiloqquxzzCDFGJMOP\n"},
    };
    for (const Pinned& c : cases) {
        const ProcessResult r = runExecutable(tilesGenerator(), "", {}, c.arguments);
        ASSERT_EQ(r.exitStatus, 0) << r.errors;
        // The last argument is the width, so the one before it names the example file.
        EXPECT_EQ(r.output, c.tiling) << c.arguments[c.arguments.size() - 2];
    }
}

// Past the exact budget the counts are doubles, linear in the length: a long strip is
// drawn, each cell once, the same for the same seed; a draw that cannot fit is refused
// before it starts, with its figure.
TEST(TilesSamplingTest, LongStripsAreDrawnFromScaledCounts) {
    const TileSet set = examplesSet("##\n", true);
    // Left at the defaults: turning was done when the set was read, so its placements already hold
    // both orientations.
    TileFlags flags;
    TransferSystem system;
    TileFault fault;
    ASSERT_TRUE(tileSystem(set, 4, flags, system, &fault)) << fault.problem;
    TilingSampler sampler;
    ASSERT_TRUE(prepareSampler(system, set.placements, 200000, sampler, &fault)) << fault.problem;
    EXPECT_FALSE(sampler.exact);
    // One count for each unknown at each of the lengths 0 to 200000, hence 200001 rows.
    EXPECT_EQ(sampler.scaled.size(), 200001u * system.unknownCount());
    EXPECT_LT(sampler.scaledError, 1e-9);
    Tiling first;
    Tiling again;
    ASSERT_TRUE(drawTiling(sampler, 5, first, &fault) && drawTiling(sampler, 5, again, &fault));
    EXPECT_TRUE(coversOnce(first));
    // 4 * 200000 cells, two to a domino.
    EXPECT_EQ(first.tiles.size(), 400000u);
    EXPECT_EQ(textPicture(first), textPicture(again));
    Tiling other;
    ASSERT_TRUE(drawTiling(sampler, 6, other, &fault));
    // The strip has so many tilings that two seeds agreeing by chance is out of the question.
    EXPECT_NE(textPicture(first), textPicture(other));

    TilingSampler small;
    EXPECT_FALSE(
        prepareSampler(system, set.placements, 1000000, small, &fault, nullptr, 100 << 20));
    // Bytes are rounded up to whole MB: 2^20 + 1 bytes would read as 2 MB. The limit passed above,
    // 100 << 20 bytes, is the 100 MB of the message.
    EXPECT_EQ(
        fault.problem,
        "the draw of length 1000000 takes about " +
            std::to_string(
                (sampleMemoryEstimate(system, set.placements, 1000000) + (1 << 20) - 1) >> 20) +
            " MB (its counts and the tiling), more than the 100 MB this process may use");
}
