// The entropy per cell: the symmetry check of the width transfer, the certified logs,
// the extrapolations on sequences of known limit, the lower bound against the known
// entropies (dominoes, 1×1 and 2×2 squares, monomer-dimers), the same figures for
// every thread count, the refusals, and --entropy and --svg as a user runs them.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <regex>
#include <sstream>

#include "entropy/certified_log.h"
#include "entropy/entropy_table.h"
#include "support/process.h"
#include "support/tile_sets.h"
#include "support/tile_texts.h"
#include "support/tiles_runs.h"

namespace {

const std::string squares = "##\n##\n\n#\n";

// G/π (Catalan's constant over π): the domino entropy.
constexpr long double dominoEntropy = 0.29156090403081878013L;

// One thread and no turning unless a test asks for them. A refusal is recorded without ending the
// test, so callers check that a figure is present before using it.
EntropyTable tableOf(const std::string& text, int maxWidth, const TileFlags& flags = {},
                     std::size_t threads = 1) {
    EntropyOptions options;
    options.threads = threads;
    EntropyTable table;
    EntropyFault fault;
    EXPECT_TRUE(
        computeEntropyTable(tileSetOf(text, flags).placements, maxWidth, options, &table, &fault))
        << fault.problem;
    return table;
}

TEST(EntropyTest, TheWidthTransferIsSymmetricExactlyWhereThePlacementsSaySo) {
    struct Case {
        const char* name;
        std::string text;
        bool turn;
        bool symmetric;
        const char* reason;
    };
    // Two-row placements pass when both rows use the same columns, gaps included, as in the fifth
    // case. The trominoes need turn to bring in the offending placements: unturned, the straight
    // one has a single row and would pass.
    const Case cases[] = {
        {"dominoes", dominoes, false, true, "at most 2 rows"},
        {"monomer-dimers", monomerDimers, false, true, "at most 2 rows"},
        {"1x1 and 2x2 squares", squares, false, true, "at most 2 rows"},
        {"horizontal dominoes alone", "##\n", false, true, "at most 2 rows"},
        {"2x3 rectangles with gaps", "#.#\n#.#\n", false, true, "at most 2 rows"},
        {"L-trominoes", "#.\n##\n", true, false, "other columns in its second row"},
        {"a skew pair of cells", "#.\n.#\n", false, false, "other columns in its second row"},
        {"straight trominoes", "###\n", true, false, "spans 3 rows"},
    };
    for (const Case& c : cases) {
        TileFlags flags;
        flags.turn = c.turn;
        // Only the placements are looked at, no transfer is built, so the reason text is what
        // shows that the right condition decided the answer.
        const TransferSymmetry s = widthTransferSymmetry(tileSetOf(c.text, flags).placements);
        EXPECT_EQ(s.symmetric, c.symmetric) << c.name;
        EXPECT_NE(s.reason.find(c.reason), std::string::npos) << c.name << ": " << s.reason;
    }
}

TEST(EntropyTest, CertifiedLogsAndExponentialsEncloseTheTrueValues) {
    struct Case {
        double a;
        double b;  // 0: log(a)/divisor alone
        int divisor;
        long double expected;
    };
    // The expected values carry more digits than a double holds, so they can be compared with both
    // ends of an enclosure. The fourth case is log(3/2)/2 = 0.2027..., the fifth log(2/3), which
    // is negative and checks that the ends aren't swapped below 0.
    const Case cases[] = {
        {2.0, 0, 1, 0.69314718055994530942L},
        {10.0, 0, 3, 0.76752836433134856133L},
        {1.0, 0, 7, 0.0L},
        {3.0, 2.0, 2, 0.20273255405408219099L},
        {2.0, 3.0, 1, -0.40546510810816438198L},
    };
    for (const Case& c : cases) {
        // Equal ends are passed for an argument known exactly, so whatever width the result has
        // comes from rounding alone.
        const RealInterval r = c.b == 0 ? logPerDivisor(c.a, c.a, c.divisor)
                                        : logRatioPerDivisor(c.a, c.a, c.b, c.b, c.divisor);
        EXPECT_LE(static_cast<long double>(r.low), c.expected) << c.a;
        EXPECT_GE(static_cast<long double>(r.high), c.expected) << c.a;
        EXPECT_LE(r.high - r.low, 1e-15) << c.a;
    }
    // A wider argument widens the result outward: the ends come from the matching ends.
    const RealInterval wide = logRatioPerDivisor(3.0, 3.5, 2.0, 2.5, 1);
    EXPECT_LE(static_cast<long double>(wide.low), std::log(3.0L / 2.5L));
    EXPECT_GE(static_cast<long double>(wide.high), std::log(3.5L / 2.0L));
    // The ends' tails are taken in: log(1 + 2^-60) = 2^-60 - 2^-121 + ..., which the
    // ends without them (both 1) would give as 0.
    const double tail = std::ldexp(1.0, -60);
    // Each end is a pair, a main part and a tail to be added to it. Adding them in a double first
    // would lose the tail, since 1 + 2^-60 rounds to 1.
    const RealInterval tailed = logPerDivisor(SplitBounds{1.0, tail, 1.0, tail}, 1);
    EXPECT_GT(tailed.low, 0.0);
    EXPECT_LE(tailed.low, tail);
    // The true log is below the tail by a relative 2^-61 or so. The small allowance keeps the
    // comparison under the true value, where a proper high end must pass.
    EXPECT_GE(tailed.high, tail * (1 - 1e-15));
    // The denominator is exactly 1, so the numerator's tail is all that makes the ratio's log
    // positive.
    const RealInterval ratio =
        logRatioPerDivisor(SplitBounds{1.0, tail, 1.0, tail}, SplitBounds{1.0, 0, 1.0, 0}, 1);
    EXPECT_GT(ratio.low, 0.0);
    const RealInterval e = expOf({1.0, 1.0});
    EXPECT_LE(static_cast<long double>(e.low), 2.71828182845904523536L);
    EXPECT_GE(static_cast<long double>(e.high), 2.71828182845904523536L);
}

TEST(EntropyTest, ExtrapolationsFindTheLimitsOfModelSequences) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        double (*figure)(int width);
        const char* method;
        double tolerance;
    };
    // The alternating case has a negative rate, so its figures jump from one side of the limit to
    // the other. In the last, the 1/w² term is 0.52 for even widths and -0.26 for odd ones, so a
    // single fit through neighbouring widths would mix two curves.
    const Case cases[] = {
        {"geometric, alternating", [](int w) { return 0.5 + 0.3 * std::pow(-0.45, w); },
         "geometric", 1e-12},
        {"geometric, with a second rate",
         [](int w) { return 0.5 + 0.3 * std::pow(0.6, w) + 0.1 * std::pow(0.2, w); }, "geometric",
         1e-9},
        {"critical, parity-dependent",
         [](int w) {
             const double x = 1.0 / (w * w);
             return 0.5 + (w % 2 == 0 ? 0.52 : -0.26) * x + 0.3 * x * x - 0.1 * x * x * x;
         },
         "power", 1e-9},
    };
    for (const Case& c : cases) {
        std::vector<WidthFigure> figures;
        for (int w = 3; w <= 20; ++w) {
            // The third figure is the uncertainty of the second, set near the rounding of a
            // double, so the apparent error has to come from the fit.
            figures.push_back({w, c.figure(w), 1e-16});
        }
        const EntropyEstimate e = extrapolateEntropy(figures);
        ASSERT_TRUE(e.present) << c.name;
        EXPECT_EQ(e.method, c.method) << c.name;
        EXPECT_NEAR(e.value, 0.5, c.tolerance) << c.name;
        EXPECT_GE(e.error, std::fabs(e.value - 0.5)) << c.name << ": an honest apparent error";
        // Widths 3 to 20 are given. A fit that keeps one parity ends at 19 or 20, and stopping
        // earlier would waste the best figures.
        EXPECT_GE(e.toWidth, 19) << c.name << ": the widest of the parity it keeps";
    }
    // Two figures are too few for a fit, even when they are equal.
    EXPECT_FALSE(extrapolateEntropy({{3, 0.5, 0}, {4, 0.5, 0}}).present);
}

TEST(EntropyTest, TheLowerBoundNeverExceedsTheKnownEntropies) {
    struct Case {
        const char* name;
        std::string text;
        int maxWidth;
        long double entropyAtMost;  // a proven or exact upper end of the true h
        long double boundAtLeast;   // what the bound reaches on this table
        bool calkinWilf;
    };
    // The log of 1.342643951125 is taken because the known constant begins 1.342643951124 and goes
    // on; rounding its last digit up keeps the limit above the true entropy.
    const Case cases[] = {
        {"dominoes", dominoes, 12, dominoEntropy, 0.2906L, true},
        // McKay: 1.342643951124... for the growth per cell.
        {"1x1 and 2x2 squares", squares, 12, std::log(1.342643951125L), 0.2944L, true},
        // Friedland and Peled's proven upper bound 0.66279899.
        {"monomer-dimers", monomerDimers, 10, 0.66279899L, 0.66279L, true},
    };
    for (const Case& c : cases) {
        const EntropyTable table = tableOf(c.text, c.maxWidth);
        ASSERT_TRUE(table.bound.present) << c.name;
        EXPECT_LE(static_cast<long double>(table.bound.value), c.entropyAtMost) << c.name;
        // A bound of 0 would pass the check before this one, so the table must also come close to
        // the entropy.
        EXPECT_GE(static_cast<long double>(table.bound.value), c.boundAtLeast) << c.name;
        // A nonzero belowWidth shows that the bound rests on a second, narrower width and not on
        // one strip alone.
        EXPECT_EQ(table.bound.belowWidth != 0, c.calkinWilf) << c.name;
        for (const EntropyRow& row : table.rows) {
            ASSERT_TRUE(row.strip.present) << c.name << row.width;
            // Strips laid side by side tile a wider one, so with positive weights no single strip
            // can grow faster per cell than the plane. This holds at each width, not just at the
            // one the bound was taken from.
            EXPECT_LE(static_cast<long double>(perCellOf(row.strip, row.width).low),
                      c.entropyAtMost)
                << c.name << row.width;
        }
    }
}

TEST(EntropyTest, WithoutASymmetricTransferOnlyTheStripsBoundIsTaken) {
    TileFlags flags;
    flags.turn = true;
    const EntropyTable table = tableOf("#.\n##\n", 8, flags);
    EXPECT_FALSE(table.symmetry.symmetric);
    EXPECT_EQ(table.bound.belowWidth, 0);
    // Rows are stored by width from 1, so width w is at index w - 1.
    const EntropyRow& row = table.rows[static_cast<std::size_t>(table.bound.width - 1)];
    // Both sides are the same double carried through, hence the exact comparison.
    EXPECT_EQ(table.bound.value, perCellOf(row.strip, row.width).low);
}

TEST(EntropyTest, TheDominoEstimateAgreesWithKasteleynWithinItsError) {
    const EntropyTable table = tableOf(dominoes, 14);
    ASSERT_TRUE(table.estimate.present);
    EXPECT_EQ(table.estimate.method, "power");
    // Without this limit a huge error would make the agreement checked next worthless.
    EXPECT_LT(table.estimate.error, 1e-5);
    EXPECT_LE(std::fabs(static_cast<long double>(table.estimate.value) - dominoEntropy),
              static_cast<long double>(table.estimate.error));
    EXPECT_LE(static_cast<long double>(table.bound.value), dominoEntropy);
}

TEST(EntropyTest, ThreadsNeverChangeAFigure) {
    // Pointers are listed so that the loop doesn't copy the texts.
    for (const std::string* text : {&dominoes, &monomerDimers, &squares}) {
        const EntropyTable one = tableOf(*text, 9, {}, 1);
        const EntropyTable four = tableOf(*text, 9, {}, 4);
        ASSERT_EQ(one.rows.size(), four.rows.size());
        for (std::size_t i = 0; i < one.rows.size(); ++i) {
            // Compared bit for bit, with no tolerance: floating-point sums depend on their order,
            // so a result that varied with how threads share the work would show here.
            EXPECT_EQ(one.rows[i].strip.low, four.rows[i].strip.low);
            EXPECT_EQ(one.rows[i].strip.high, four.rows[i].strip.high);
            EXPECT_EQ(one.rows[i].cylinder.low, four.rows[i].cylinder.low);
            EXPECT_EQ(one.rows[i].cylinder.high, four.rows[i].cylinder.high);
        }
        EXPECT_EQ(one.bound.value, four.bound.value);
        EXPECT_EQ(one.estimate.value, four.estimate.value);
        EXPECT_EQ(one.estimate.error, four.estimate.error);
    }
}

TEST(EntropyTest, WidthsWithoutTilingsAreRowsWithoutAGrowthRate) {
    // 2x2 squares alone tile no strip of odd width, and no cylinder of odd circumference.
    const EntropyTable table = tableOf("##\n##\n", 8);
    // The squares have two rows, so the cylinders start at 3 and the loop asks nothing of smaller
    // circumferences.
    EXPECT_EQ(table.cylinderFrom, 3);
    for (const EntropyRow& row : table.rows) {
        EXPECT_EQ(row.strip.present, row.width % 2 == 0) << row.width;
        if (row.width % 2 == 1) {
            // An odd width is an expected row with its reason, not a failure of the whole table.
            EXPECT_EQ(row.strip.absence, "no tiling") << row.width;
        }
        if (row.width >= 3) {
            EXPECT_EQ(row.cylinder.present, row.width % 2 == 0) << row.width;
        }
    }
    EXPECT_TRUE(table.bound.present);
    EXPECT_LE(table.bound.value, 0.0) << "one tiling of each even strip: h = 0";
}

TEST(EntropyTest, RefusalsNameWhatIsWrong) {
    struct Case {
        std::string text;
        int maxWidth;
        bool stop;
        std::uint64_t maxFrontiers;
        RunEnd end;
        const char* named;
    };
    // The cases cover the three ways to end: failed for input that can't be treated, stopped for
    // the caller's flag, and limit for too many frontiers. With a limit of 20, widths 1 and 2
    // still pass, and the message has to name width 3, where it was exceeded.
    const Case cases[] = {
        {"weight -1\n##\n\n#\n#\n", 4, false, 0, RunEnd::failed, "every weight positive"},
        {"weight 0\n#\n\n##\n", 4, false, 0, RunEnd::failed, "every weight positive"},
        {"##\n##\n", 1, false, 0, RunEnd::failed, "no strip of width 1 to 1 has a tiling"},
        {dominoes, 4, true, 0, RunEnd::stopped, "stopped"},
        {monomerDimers, 8, false, 20, RunEnd::limit, "strip of width 3: more than 20 frontiers"},
    };
    for (const Case& c : cases) {
        // The flag is already set when the computation starts, so the stop case doesn't depend on
        // timing. The other cases pass a null pointer and can't be stopped.
        const std::atomic<bool> stop{true};
        EntropyOptions options;
        options.stop = c.stop ? &stop : nullptr;
        options.maxFrontiers = c.maxFrontiers;
        EntropyTable table;
        EntropyFault fault;
        EXPECT_FALSE(
            computeEntropyTable(tileSetOf(c.text).placements, c.maxWidth, options, &table, &fault));
        EXPECT_EQ(fault.end, c.end) << fault.problem;
        EXPECT_NE(fault.problem.find(c.named), std::string::npos) << fault.problem;
    }
}

TEST(EntropyTest, CylindersStartWhereNoTileMeetsItself) {
    struct Case {
        std::string text;
        bool turn;
        int first;
    };
    // The first circumference follows the tallest placement: 1 row gives 1, 2 rows give 3, and 3
    // rows, as the turned straight tromino has, give 5. Unturned horizontal dominoes have one row
    // and start at 1.
    const Case cases[] = {
        {"#\n", false, 1}, {dominoes, false, 3}, {"###\n", true, 5}, {"##\n", false, 1}};
    for (const Case& c : cases) {
        TileFlags flags;
        flags.turn = c.turn;
        EXPECT_EQ(firstCylinder(tileSetOf(c.text, flags).placements), c.first) << c.text;
    }
}

TEST(EntropyTest, TheEntropyModeAsAUserRunsIt) {
    const std::filesystem::path folder = makeScratchFolder();
    const ProcessResult run =
        runTilesIn(folder, dominoes, {"--entropy", "6", "--threads", "2", "tiles.txt"}).result;
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    const std::regex growth(
        "Growth rate: ([0-9.]+) \\.\\. ([0-9.]+) \\((strip, width|cylinder, "
        "circumference) [0-9]+\\)\n");
    // Counts the matches by walking the iterator, with a default-constructed one as the end.
    const auto lines = std::distance(
        std::sregex_iterator(run.output.begin(), run.output.end(), growth), std::sregex_iterator());
    // Six strips, widths 1 to 6, and four cylinders, circumferences 3 to 6, as dominoes have no
    // cylinder below 3.
    EXPECT_EQ(lines, 6 + 4) << run.output;
    std::smatch found;
    ASSERT_TRUE(
        std::regex_search(run.output, found, std::regex("\nEntropy lower bound: ([0-9.]+)\n")))
        << run.output;
    // The printed digits are checked, not the stored value: rounding the bound up for display
    // could lift it above the entropy.
    EXPECT_LE(std::stold(found[1].str()), dominoEntropy);
    ASSERT_TRUE(std::regex_search(run.output, found,
                                  std::regex("\nEntropy estimate: ([0-9.]+) \\+- ([0-9.e+-]+)\n")))
        << run.output;
    // The printed error is itself the tolerance, so the two numbers must be true together as a
    // user reads them.
    EXPECT_NEAR(std::stod(found[1].str()), static_cast<double>(dominoEntropy),
                std::stod(found[2].str()));
    const ProcessResult again =
        runTilesIn(folder, dominoes, {"--entropy", "6", "--threads", "1", "tiles.txt"}).result;
    // The whole output is compared, so it may not show times, thread counts or an order that
    // depends on the threads.
    EXPECT_EQ(again.output, run.output) << "the same text for every thread count";
}

TEST(EntropyTest, EntropyUsageErrorsNameTheFlag) {
    struct Usage {
        std::vector<std::string> arguments;
        const char* named;
    };
    // Each case expects the message to name the flag at fault. For both width flags 0 and 65 are
    // tried, one value at each side of the accepted range.
    const Usage usages[] = {
        {{"--entropy", "6", "tiles.txt", "4"}, "--entropy takes no WIDTH"},
        {{"--entropy", "0", "tiles.txt"}, "--entropy '0'"},
        {{"--entropy", "65", "tiles.txt"}, "--entropy '65'"},
        {{"--entropy", "4", "--bfile", "b.txt", "tiles.txt"}, "--bfile does not go with --entropy"},
        {{"--entropy", "4", "--cylinder", "tiles.txt"}, "--cylinder does not go with --entropy"},
        {{"--entropy", "4", "--growth", "tiles.txt"}, "--growth does not go with --entropy"},
        {{"--count", "3", "--svg", "x.svg", "tiles.txt", "2"},
         "--svg draws the figures of --entropy"},
        {{"--entropy", "4", "--sample", "3", "tiles.txt"}, "--sample does not go with"},
        {{"--entropy-cylinders", "8", "tiles.txt", "4"},
         "--entropy-cylinders does not go with writing a system; it goes with --entropy"},
        {{"--entropy", "4", "--entropy-cylinders", "0", "tiles.txt"}, "--entropy-cylinders '0'"},
        {{"--entropy", "4", "--entropy-cylinders", "65", "tiles.txt"}, "--entropy-cylinders '65'"},
    };
    const std::filesystem::path folder = makeScratchFolder();
    for (const Usage& u : usages) {
        const ProcessResult bad = runTilesIn(folder, dominoes, u.arguments).result;
        // A wrong command line ends with 64, while a correct one whose tiles can't be treated ends
        // with 1, as the run with the negative weight shows. Scripts can tell the two apart.
        EXPECT_EQ(bad.exitStatus, 64) << u.named;
        EXPECT_NE(bad.errors.find(u.named), std::string::npos) << bad.errors;
    }
    const ProcessResult negative =
        runTilesIn(folder, "weight -2\n#\n", {"--entropy", "3", "tiles.txt"}).result;
    EXPECT_EQ(negative.exitStatus, 1);
    EXPECT_NE(negative.errors.find("every weight positive"), std::string::npos) << negative.errors;
    const ProcessResult help = runTilesIn(folder, "", {"--help"}).result;
    EXPECT_NE(help.output.find("--entropy MAXWIDTH"), std::string::npos);
}

TEST(EntropyTest, TheSvgIsWrittenWholeOrNotAtAll) {
    const std::filesystem::path folder = makeScratchFolder();
    // An older picture is put there first, so the refused run has something it could destroy.
    writeFile(folder / "figure.svg", "old picture\n");
    const ProcessResult refused =
        runTilesIn(folder, "weight -2\n#\n", {"--entropy", "3", "--svg", "figure.svg", "tiles.txt"})
            .result;
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(readFile(folder / "figure.svg"), "old picture\n");
    // The folder's listing also shows that the refused run left no partial or temporary file
    // behind.
    EXPECT_EQ(folderContents(folder), (std::set<std::string>{"figure.svg", "tiles.txt"}));
    const ProcessResult run =
        runTilesIn(folder, monomerDimers, {"--entropy", "6", "--svg", "figure.svg", "tiles.txt"})
            .result;
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    const std::string svg = readFile(folder / "figure.svg");
    EXPECT_EQ(svg.substr(0, 5), "<?xml");
    // The closing tag shows that the picture was written to its end, not just begun.
    EXPECT_NE(svg.find("</svg>\n"), std::string::npos);
    EXPECT_NE(svg.find("lower bound"), std::string::npos);
    EXPECT_NE(svg.find("estimate"), std::string::npos);
    EXPECT_EQ(folderContents(folder), (std::set<std::string>{"figure.svg", "tiles.txt"}));
    // The picture is aimed at the tile file itself. The run has to refuse, as writing would
    // replace the user's input.
    const ProcessResult intoInput =
        runTilesIn(folder, dominoes, {"--entropy", "3", "--svg", "tiles.txt", "tiles.txt"}).result;
    EXPECT_EQ(intoInput.exitStatus, 1);
    EXPECT_EQ(readFile(folder / "tiles.txt"), dominoes);
    const ProcessResult noFolder =
        runTilesIn(folder, dominoes, {"--entropy", "3", "--svg", "none/figure.svg", "tiles.txt"})
            .result;
    EXPECT_EQ(noFolder.exitStatus, 1);
    // The message gives the path as the user typed it, relative to the working folder.
    EXPECT_NE(noFolder.errors.find("none/figure.svg: cannot be written"), std::string::npos)
        << noFolder.errors;
}

}  // namespace

namespace {

TEST(EntropyTest, TheReadmeShowsWhatTheEntropyModePrints) {
    // Used just to find the example in the README. The program is run directly, without a shell,
    // so the file name here and in the arguments of the run must be kept the same by hand.
    const std::string command = "kelvorant-tiles --entropy 12 monomer-dimers.txt | grep Entropy";
    const std::string readme =
        readFile(std::filesystem::path(KELVORANT_EXAMPLES_DIR).parent_path() / "README.md");
    const std::size_t at = readme.find("    $ " + command + "\n");
    ASSERT_NE(at, std::string::npos);
    // Continues after the line break that ends the command, so the command itself isn't taken as
    // output.
    std::istringstream rest(readme.substr(readme.find('\n', at) + 1));
    std::string shown;
    // Collects the indented lines under the command with their four spaces removed. The first line
    // without that indent, a blank one included, ends the example.
    for (std::string line; std::getline(rest, line) && line.starts_with("    ");) {
        shown += line.substr(4) + "\n";
    }
    ProcessOptions options;
    // The command names its file without a folder, so it has to run where the example files are.
    options.workingDirectory = std::filesystem::path(KELVORANT_EXAMPLES_DIR) / "tiles";
    const ProcessResult run =
        runExecutable(tilesGenerator(), "", options, {"--entropy", "12", "monomer-dimers.txt"});
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    std::istringstream lines(run.output);
    std::string printed;
    for (std::string line; std::getline(lines, line);) {
        // Does the work of the grep in the shown command: lines holding the word with a capital E
        // are kept, in order.
        if (line.find("Entropy") != std::string::npos) {
            printed += line + "\n";
        }
    }
    // Compared character for character, so a change to a digit or to the wording of these lines
    // means changing the README too.
    EXPECT_EQ(shown, printed);
}

}  // namespace
