// The certified growth rates of strips: dominoes against Kasteleyn's product, small
// sets of positive weights against the closed form's growth rate, the period of the
// class and the growth along the lengths it allows, the same bits for every thread
// count, the stop flag and the progress, the decimals rounded outward, the refusals,
// and --growth as a user runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <random>
#include <regex>

#include "closed_form/growth.h"
#include "run_paths/run_plan.h"
#include "strip_growth/strip_growth.h"
#include "support/kasteleyn.h"
#include "support/process.h"
#include "support/program_state.h"
#include "support/tile_enumeration.h"
#include "support/tile_sets.h"
#include "support/tile_texts.h"
#include "support/tiles_runs.h"
#include "tiles/gf_writer.h"
#include "tiles/tiles.h"

namespace {

// Every certified interval in these tests comes either from this helper or from a direct call of
// certifyStripGrowth where a refusal is expected or possible. The text becomes placements under
// the flags, and flags.cylinder is passed a second time because the certifier takes it apart from
// them. A failed run fails the test through EXPECT_TRUE but still returns the growth, since
// ASSERT_TRUE can't be used in a function that returns a value; the caller's own checks then run
// on whatever it holds.
StripGrowth growthOf(const std::string& text, int width, const TileFlags& flags = {},
                     std::size_t threads = 1, std::size_t slotsPerThread = 0) {
    StripGrowthOptions options;
    options.threads = threads;
    options.slotsPerThread = slotsPerThread;
    StripGrowth growth;
    std::string problem;
    EXPECT_TRUE(certifyStripGrowth(tileSetOf(text, flags).placements, width, flags.cylinder,
                                   options, &growth, &problem))
        << problem;
    return growth;
}

TEST(StripGrowthTest, DominoStripsContainKasteleynsGrowthRate) {
    for (int width = 1; width <= 12; ++width) {
        const StripGrowth growth = growthOf(dominoes, width);
        const long double expected = model::kasteleynGrowthRate(width);
        // Kasteleyn's value carries the long double's few ulps of error.
        const long double slack = expected * 1e-18L;
        // The slack widens both comparisons, so the reference's own rounding can't fail a correct
        // interval.
        EXPECT_LE(static_cast<long double>(growth.low), expected + slack) << width;
        EXPECT_GE(static_cast<long double>(growth.high), expected - slack) << width;
        // Holding the value is not enough, as an interval from 0 to infinity would too, so the
        // relative width is bounded as well.
        EXPECT_LT(growth.high - growth.low, 1e-12 * growth.low) << width;
    }
}

TEST(StripGrowthTest, APeriodicClassGivesTheGrowthOfItsNonzeroCounts) {
    // L-trominoes on width 3: a(2m) = 2^m, a(2m + 1) = 0, so λ = sqrt 2.
    TileFlags flags;
    // The 2^m needs the turned copies: a block of 3 by 2 is cut into two facing L's in two ways,
    // and one orientation alone tiles no such strip.
    flags.turn = true;
    const StripGrowth growth = growthOf("#.\n##\n", 3, flags);
    const long double root = 1.4142135623730950488L;
    // No slack is needed: the root is irrational and the doubles nearest to it are about 1e-16
    // away, far more than the error of the long double literal.
    EXPECT_LE(static_cast<long double>(growth.low), root);
    EXPECT_GE(static_cast<long double>(growth.high), root);
    EXPECT_LT(growth.high - growth.low, 1e-14);
}

TEST(StripGrowthTest, ThePeriodIsTheGcdOfTheLengthsTheStripTiles) {
    struct Case {
        const char* name;
        std::string text;
        int width;
        bool turn;
        bool cylinder;
        int period;
        long double rate;  // 0: Kasteleyn's value for dominoes of the width
    };
    // One row of bars of weight 2 gives a(3m) = 2^m, so λ = 2^(1/3). Each further row multiplies
    // by the same factor: width 2 gives 2^(2/3) and three rows give 2^(3/3) = 2.
    const long double cubeRootOfTwo = 1.2599210498948731648L;
    // The period is a gcd, not the shortest length. Bars of 3 and 5 tile the lengths 3 and 5, so
    // it is 1 though length 1 has no tiling; bars of 4 and 6 give 2 though length 2 has none.
    // Dominoes on an odd width need an even length to cover an even number of cells.
    const Case cases[] = {
        {"dominoes, width 1", dominoes, 1, false, false, 2, 0},
        {"dominoes, width 2", dominoes, 2, false, false, 1, 0},
        {"dominoes, width 3", dominoes, 3, false, false, 2, 0},
        {"dominoes, width 4", dominoes, 4, false, false, 1, 0},
        {"dominoes, width 7", dominoes, 7, false, false, 2, 0},
        {"dominoes, width 8", dominoes, 8, false, false, 1, 0},
        {"L-trominoes, width 3", "#.\n##\n", 3, true, false, 2, 1.4142135623730950488L},
        {"a bar of 3 of weight 2, width 1", "weight 2\n###\n", 1, false, false, 3,
         cubeRootOfTwo},
        {"a bar of 3 of weight 2, width 2", "weight 2\n###\n", 2, false, false, 3,
         cubeRootOfTwo * cubeRootOfTwo},
        {"a bar of 3 of weight 2, cylinder of 3", "weight 2\n###\n", 3, false, true, 3,
         2.0L},
        {"bars of 3 and 5, width 1", "###\n\n#####\n", 1, false, false, 1, 0},
        {"bars of 4 and 6, width 1", "####\n\n######\n", 1, false, false, 2, 0},
    };
    for (const Case& c : cases) {
        TileFlags flags;
        flags.turn = c.turn;
        flags.cylinder = c.cylinder;
        const StripGrowth growth = growthOf(c.text, c.width, flags);
        EXPECT_EQ(growth.period, c.period) << c.name;
        const long double rate = c.text == dominoes ? model::kasteleynGrowthRate(c.width) : c.rate;
        // A 0 on a set other than dominoes means no expected rate, so the row tests its period
        // alone. For dominoes the 0 has been replaced by Kasteleyn's value before this line.
        if (rate == 0) {
            continue;
        }
        const long double slack = rate * 1e-18L;
        EXPECT_LE(static_cast<long double>(growth.low), rate + slack) << c.name;
        EXPECT_GE(static_cast<long double>(growth.high), rate - slack) << c.name;
        EXPECT_LT(growth.high - growth.low, 1e-14 * growth.low) << c.name;
    }
}

// The doubles from low up to high, both counted (1 when they are equal), up to 100.
int doublesSpanned(double low, double high) {
    int count = 1;
    // Each step moves to the next double, so an end two doubles above low gives 3. The cap turns a
    // very wide interval into a plain failed comparison instead of a walk over an enormous number
    // of doubles.
    for (double x = low; x < high && count < 100; x = std::nextafter(x, INFINITY)) {
        ++count;
    }
    return count;
}

TEST(StripGrowthTest, CertifiedIntervalsCloseToAFewDoubles) {
    // λ certified from exact sums on integers: each end within an ulp or two of it,
    // where T·v rounded down and up in doubles left about 1e-15 relative between them
    // (a dozen doubles).
    TileFlags turned, cylinder;
    turned.turn = true;
    cylinder.cylinder = true;
    // Copied after cylinder is set, so this one carries both flags.
    TileFlags turnedCylinder = cylinder;
    turnedCylinder.turn = true;
    const std::pair<const char*, StripGrowth> cases[] = {
        {"dominoes, width 10", growthOf(dominoes, 10)},
        {"dominoes, cylinder of 8", growthOf(dominoes, 8, cylinder)},
        {"monomer-dimers, width 12", growthOf(monomerDimers, 12)},
        {"monomer-dimers by turning, cylinder of 14",
         growthOf(monomerDimersByTurn, 14, turnedCylinder)},
        {"weights 2 and 3, width 9", growthOf("weight 2\n#\n\nweight 3\n##\n", 9, turned)},
        {"L-trominoes, width 3 (period 2)", growthOf("#.\n##\n", 3, turned)},
    };
    for (const auto& [name, growth] : cases) {
        // Four doubles with both ends counted are three steps from low to high. The message prints
        // 17 significant digits, enough to tell neighbouring doubles apart.
        EXPECT_LE(doublesSpanned(growth.low, growth.high), 4)
            << name << ": " << decimalBelow(growth.low, 17) << " .. "
            << decimalAbove(growth.high, 17);
    }
}

TEST(StripGrowthTest, SumsPastTheIntegersBitsFallBackToTheRoundedDoubles) {
    // A bar of 3 of weight 2^45 on width 1: period 3, and T^3 multiplies by 2^45, past
    // the 128 bits of the integers; the doubles' bounds still hold λ = 2^15.
    const StripGrowth growth = growthOf("weight 35184372088832\n###\n", 1);
    EXPECT_EQ(growth.period, 3);
    EXPECT_LE(growth.low, 32768.0);
    EXPECT_GE(growth.high, 32768.0);
    // The bound is looser than the 1e-14 of the other periodic sets, because here the interval
    // comes from rounded doubles.
    EXPECT_LT(growth.high - growth.low, 1e-12 * growth.low);
}

TEST(StripGrowthTest, BarsOfFourAndSixGrowAsTheirRecurrenceSays) {
    // a(2m) = a(2m - 4) + a(2m - 6): along the even lengths x^3 = x + 1, λ^2 its root.
    const long double plastic = 1.3247179572447460260L;
    const StripGrowth growth = growthOf("####\n\n######\n", 1);
    // The root x is the growth over two columns, so the rate for one column is its square root,
    // about 1.151.
    const long double rate = std::sqrt(plastic);
    EXPECT_LE(static_cast<long double>(growth.low), rate * (1 + 1e-18L));
    EXPECT_GE(static_cast<long double>(growth.high), rate * (1 - 1e-18L));
    EXPECT_LT(growth.high - growth.low, 1e-14);
}

// The closed form goes through a system held in the program's state, so its tests use the fixture
// for that state rather than plain TEST.
class StripGrowthClosedFormTest : public ProgramStateTest {};

// The growth rate of the closed form of the set's column system, in long double.
long double closedFormGrowth(const std::string& text, int width, const TileFlags& flags) {
    TransferSystem system;
    TileFault fault;
    EXPECT_TRUE(tileSystemOfText(text, width, flags, system, &fault)) << fault.problem;
    std::string gf;
    EXPECT_TRUE(gfText(system, gf, &fault)) << fault.problem;
    EXPECT_TRUE(readSystemText(gf, "strip.gf"));
    RationalFunction form;
    std::string problem;
    EXPECT_TRUE(closedFormOfSystem(installedSystem(), 2, nullptr, form, &problem)) << problem;
    GrowthFigures figures;
    EXPECT_TRUE(growthOfClosedForm(form, figures, &problem)) << problem;
    // stold throws when the text holds no number, so a failed step above may end the test here
    // with an exception.
    return std::stold(figures.growthRate);
}

TEST_F(StripGrowthClosedFormTest, IntervalsContainTheClosedFormsGrowthRate) {
    // Each shape is a list of cells. The last one is two cells that touch only at a corner, so
    // sets with a tile in two pieces are drawn too.
    const std::vector<std::vector<std::pair<int, int>>> shapes = {
        {{0, 0}},         {{0, 0}, {0, 1}},         {{0, 0}, {1, 0}, {1, 1}},
        {{0, 0}, {0, 1}, {0, 2}}, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}}};
    // The seed is fixed, so a failing trial comes back on the next run. All draws share this one
    // generator: adding, removing or reordering a draw changes every later trial. The
    // distributions' mapping is left to the standard library, so another library may draw other
    // sets.
    std::mt19937 random(20261225);
    int compared = 0;
    for (int trial = 0; trial < 24; ++trial) {
        std::vector<model::TileSpec> tiles;
        const int count = std::uniform_int_distribution<int>(1, 3)(random);
        for (int t = 0; t < count; ++t) {
            // The braces fix the order of the draws, shape first and then weight. The same shape
            // may come up twice in a set, each time with its own weight.
            tiles.push_back({shapes[random() % shapes.size()],
                             std::uniform_int_distribution<long>(1, 3)(random)});
        }
        TileFlags flags;
        flags.turn = random() % 2 == 0;
        flags.cylinder = random() % 3 == 0;
        const int width = std::uniform_int_distribution<int>(1, 4)(random);
        const std::string text = model::tileFileText(tiles);
        StripGrowth growth;
        std::string problem;
        if (!certifyStripGrowth(tileSetOf(text, flags).placements, width, flags.cylinder, {},
                                &growth, &problem)) {
            // A random set may have no tiling on its width, and that refusal is expected. Weights
            // are drawn from 1 to 3, so a complaint about weights, or any other problem, fails the
            // test.
            EXPECT_NE(problem.find("no tiling"), std::string::npos) << problem;
            continue;
        }
        // The framework runs SetUp() once per test, but each trial reads a new system into the
        // program's state, so it is called again before each reading.
        SetUp();
        const long double expected = closedFormGrowth(text, width, flags);
        const long double slack = expected * 1e-16L;  // the 17 digits printed
        EXPECT_LE(static_cast<long double>(growth.low), expected + slack) << text << width;
        EXPECT_GE(static_cast<long double>(growth.high), expected - slack) << text << width;
        EXPECT_LT(growth.high - growth.low, 1e-11 * growth.low) << text << width;
        ++compared;
    }
    // At least 13 of the 24 trials must reach the comparison; otherwise refusals could leave the
    // test passing with little compared.
    EXPECT_GT(compared, 12);
}

TEST_F(StripGrowthClosedFormTest, TheTailsCarryTheBoundsPastTheDoubles) {
    // low + lowTail and high + highTail hold the closed form's growth rate (30 digits,
    // read as a long double) and lie within 2e-17 of it relative, where the doubles
    // alone leave an ulp or more, 1.1e-16 relative or more.
    struct Case {
        std::string text;
        int width;
        bool turn;
    };
    const Case cases[] = {{monomerDimers, 1, false},
                          {monomerDimers, 2, false},
                          {monomerDimers, 3, false},
                          {monomerDimers, 4, false},
                          {"weight 2\n#\n\nweight 3\n##\n", 3, true},
                          {dominoes, 4, false}};
    for (const Case& c : cases) {
        TileFlags flags;
        flags.turn = c.turn;
        const StripGrowth growth = growthOf(c.text, c.width, flags);
        SetUp();
        const long double expected = closedFormGrowth(c.text, c.width, flags);
        const long double slack = expected * 1e-18L;  // the long double's reading
        // The cast comes before the sum. Added in double, a tail below half an ulp would be
        // rounded away and the sum would be the double alone.
        const long double low = static_cast<long double>(growth.low) + growth.lowTail;
        const long double high = static_cast<long double>(growth.high) + growth.highTail;
        // The signs say that the tails only tighten: low moves up and high moves down, so the two
        // doubles without their tails are still bounds.
        EXPECT_GE(growth.lowTail, 0.0) << c.text << c.width;
        EXPECT_LE(growth.highTail, 0.0) << c.text << c.width;
        EXPECT_LE(low, expected + slack) << c.text << c.width;
        EXPECT_GE(high, expected - slack) << c.text << c.width;
        EXPECT_LT(high - low, expected * 2e-17L) << c.text << c.width;
    }
}

TEST(StripGrowthTest, ThreadsNeverChangeTheBounds) {
    struct Case {
        const std::string& text;
        int width;
        bool cylinder;
    };
    const Case cases[] = {{monomerDimers, 15, false}, {monomerDimers, 15, true}};
    for (const Case& c : cases) {
        TileFlags flags;
        flags.cylinder = c.cylinder;
        // The run on one thread is the reference. The comparisons below are exact, with no
        // tolerance, so a sum whose rounding depended on how the work was split would show.
        const StripGrowth one = growthOf(c.text, c.width, flags, 1);
        for (const std::size_t threads : {std::size_t{2}, std::size_t{3}, std::size_t{8}}) {
            const StripGrowth many = growthOf(c.text, c.width, flags, threads);
            EXPECT_EQ(many.low, one.low) << threads;
            EXPECT_EQ(many.high, one.high) << threads;
            EXPECT_EQ(many.lowTail, one.lowTail) << threads;
            EXPECT_EQ(many.highTail, one.highTail) << threads;
            EXPECT_EQ(many.iterations, one.iterations) << threads;
        }
    }
}

TEST(StripGrowthTest, ThreadsSharingSmallRowsNeverChangeTheFigures) {
    // A member for every 16 slots, so that teams of up to eight run on small rows, and
    // rows of several of the pieces the members claim (4096 slots: monomer-dimers on
    // width 14, dominoes on 15), on classes of period 1 and 2, strips and a cylinder.
    struct Case {
        const std::string& text;
        int width;
        bool cylinder;
    };
    // The odd domino widths, 9 and 15, are the classes of period 2; the others have period 1.
    const Case cases[] = {
        {dominoes, 10, false}, {dominoes, 9, false}, {monomerDimers, 8, true},
        {monomerDimers, 14, false}, {dominoes, 15, false}};
    for (const Case& c : cases) {
        TileFlags flags;
        flags.cylinder = c.cylinder;
        // The reference run also takes 16 slots per thread, so the number of threads is the only
        // difference between the runs compared.
        const StripGrowth one = growthOf(c.text, c.width, flags, 1, 16);
        for (const std::size_t threads : {std::size_t{2}, std::size_t{5}, std::size_t{8}}) {
            const StripGrowth many = growthOf(c.text, c.width, flags, threads, 16);
            EXPECT_EQ(many.low, one.low) << c.width << " " << threads;
            EXPECT_EQ(many.high, one.high) << c.width << " " << threads;
            EXPECT_EQ(many.iterations, one.iterations) << c.width << " " << threads;
            EXPECT_EQ(many.period, one.period) << c.width << " " << threads;
            // Equal iterations and extrapolations show that the runs took the same steps, not
            // merely that they ended at the same bounds.
            EXPECT_EQ(many.extrapolations, one.extrapolations) << c.width << " " << threads;
        }
    }
}

TEST(StripGrowthTest, TheStopFlagEndsTheRunAndTheProgressFollowsTheIterations) {
    const std::vector<Placement> placements = tileSetOf(dominoes).placements;
    std::string problem;
    StripGrowth growth;
    {
        // The flag is already set when the call begins, so the run must refuse without completing.
        std::atomic<bool> stop{true};
        StripGrowthOptions options;
        options.stop = &stop;
        EXPECT_FALSE(certifyStripGrowth(placements, 8, false, options, &growth, &problem));
        EXPECT_EQ(problem, "the computation was stopped");
    }
    {
        // Asked from the progress after the third iteration: the fourth never runs.
        std::atomic<bool> stop{false};
        StripGrowthOptions options;
        options.stop = &stop;
        int last = 0;
        options.progress = [&](int iteration, double, double) {
            last = iteration;
            // Stores false at every iteration but the third, so the run goes on until then.
            stop.store(iteration == 3);
        };
        // Cleared so that the message checked below must come from this call and not from the one
        // before.
        problem.clear();
        EXPECT_FALSE(certifyStripGrowth(placements, 8, false, options, &growth, &problem));
        EXPECT_EQ(problem, "the computation was stopped");
        EXPECT_EQ(last, 3);
    }
    StripGrowthOptions options;
    std::vector<int> seen;
    bool ordered = true;
    options.progress = [&](int iteration, double low, double high) {
        seen.push_back(iteration);
        ordered = ordered && low <= high;
    };
    ASSERT_TRUE(certifyStripGrowth(placements, 8, false, options, &growth, &problem)) << problem;
    // Fatal, because front() and back() below are undefined on an empty vector.
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(ordered);
    EXPECT_EQ(seen.front(), 1);
    EXPECT_EQ(seen.back(), growth.iterations);
    // Equal neighbours count as sorted, so this only asks that the iteration number never goes
    // back.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST(StripGrowthTest, DecimalsAreRoundedOutward) {
    // The double nearest to 0.1 is slightly above it, 0.1000000000000000055..., so at 17 digits
    // the two directions differ in the last one. 1.5 is exact, and both directions agree on it.
    EXPECT_EQ(decimalBelow(0.1, 17), "0.10000000000000000");
    EXPECT_EQ(decimalAbove(0.1, 17), "0.10000000000000001");
    EXPECT_EQ(decimalBelow(1.5, 3), "1.50");
    EXPECT_EQ(decimalAbove(1.5, 3), "1.50");
    // The count is of significant digits: places before the point are filled with zeros, and
    // leading zeros after it are not counted.
    EXPECT_EQ(decimalAbove(123456.0, 3), "124000");
    EXPECT_EQ(decimalBelow(0.000123456, 2), "0.00012");
    // Rounding up carries into a new place, so the result shows one digit more than the two asked
    // for.
    EXPECT_EQ(decimalAbove(9.999, 2), "10.0");
    EXPECT_EQ(sharedDigits("1.2345", "1.2351"), "1.23");
    // Digits are shared only when the whole parts agree. 12.5 and 13.5 both begin with 1, but a
    // lone 1 would read as a number of another size, so the answer is empty.
    EXPECT_EQ(sharedDigits("0.999", "1.000"), "");
    EXPECT_EQ(sharedDigits("12.5", "13.5"), "");
}

TEST(StripGrowthTest, WeightsNotPositiveAndStripsWithNoTilingAreRefused) {
    struct Case {
        std::string text;
        int width;
        const char* named;
    };
    // One weight of zero or less is enough to refuse the set, whatever the other tile weighs. In
    // the last case the bar of 3 stands across a strip of width 2 and turning is off, so it never
    // fits.
    const Case cases[] = {
        {"weight -1\n##\n\n#\n#\n", 2, "every weight positive"},
        {"weight 0\n#\n\n##\n", 2, "every weight positive"},
        {"#\n#\n#\n", 2, "no tiling of positive length"},
    };
    for (const Case& c : cases) {
        StripGrowth growth;
        std::string problem;
        EXPECT_FALSE(certifyStripGrowth(tileSetOf(c.text).placements, c.width, false, {}, &growth,
                                        &problem));
        EXPECT_NE(problem.find(c.named), std::string::npos) << problem;
    }
}

TEST(StripGrowthTest, TheGrowthModeAsAUserRunsIt) {
    const TilesRun run = runTiles(dominoes, {"--growth", "--threads", "2", "tiles.txt", "2"});
    EXPECT_EQ(run.result.exitStatus, 0) << run.result.errors;
    std::smatch found;
    ASSERT_TRUE(std::regex_search(run.result.output, found,
                                  std::regex("Growth rate: ([0-9.]+) \\.\\. ([0-9.]+)\n")))
        << run.result.output;
    // Dominoes on width 2 are counted by the Fibonacci numbers, 1, 2, 3, 5, so the rate is the
    // golden ratio. The printed ends are rounded outward and must hold it without slack.
    const long double golden = 1.6180339887498948482L;
    EXPECT_LE(std::stold(found[1].str()), golden);
    EXPECT_GE(std::stold(found[2].str()), golden);
    EXPECT_NE(run.result.output.find("Certain digits: 1.6180339887498"), std::string::npos)
        << run.result.output;
    struct Usage {
        std::vector<std::string> arguments;
        const char* named;
    };
    // Mistakes in the arguments exit with 64, the usual status for wrong usage, and the message
    // names the argument at fault. A well-formed command on a set that can't be certified exits
    // with 1, as the negative weight below does.
    const Usage usages[] = {
        {{"--growth", "tiles.txt"}, "--growth TILES WIDTH"},
        {{"--growth", "--bfile", "b.txt", "tiles.txt", "2"}, "--bfile"},
        {{"--growth", "--count", "3", "tiles.txt", "2"}, "--count does not go with --growth"},
        {{"--growth", "tiles.txt", "0"}, "the width '0'"},
    };
    for (const Usage& u : usages) {
        const TilesRun bad = runTiles(dominoes, u.arguments);
        EXPECT_EQ(bad.result.exitStatus, 64) << u.named;
        EXPECT_NE(bad.result.errors.find(u.named), std::string::npos) << bad.result.errors;
    }
    const TilesRun negative = runTiles("weight -2\n#\n", {"--growth", "tiles.txt", "3"});
    EXPECT_EQ(negative.result.exitStatus, 1);
    EXPECT_NE(negative.result.errors.find("every weight positive"), std::string::npos)
        << negative.result.errors;
    const TilesRun odd = runTiles(dominoes, {"--growth", "tiles.txt", "3"});
    EXPECT_EQ(odd.result.exitStatus, 0) << odd.result.errors;
    // The newline at the front requires Period to begin a line of its own.
    EXPECT_NE(odd.result.output.find("\nPeriod: 2 (a(n) = 0 unless 2 divides n"),
              std::string::npos)
        << odd.result.output;
    // This looks back at the first run, on width 2: with period 1 the line is left out.
    EXPECT_EQ(run.result.output.find("Period"), std::string::npos) << run.result.output;
    const TilesRun help = runTiles("", {"--help"});
    EXPECT_NE(help.result.output.find("--growth"), std::string::npos);
}

TEST(StripGrowthTest, CtrlCEndsTheGrowthModeByItsSignalWithNothingPrinted) {
    // The domino strip of width 22 takes seconds: the signal comes during the search
    // for the frontiers, the period's sweeps or the iteration, and ends the run there.
    for (const int afterMilliseconds : {300, 1500}) {
        const std::filesystem::path folder = makeScratchFolder();
        writeFile(folder / "tiles.txt", dominoes);
        ProcessOptions options;
        options.workingDirectory = folder;
        ProcessControls controls;
        controls.interruptAfterMilliseconds = afterMilliseconds;
        // A run that ignored the signal would be cut off here and reported by timedOut, instead of
        // hanging the tests.
        controls.timeoutSeconds = 120;
        const ProcessResult r = runExecutable(
            tilesGenerator(), "", options, {"--growth", "--threads", "2", "tiles.txt", "22"},
            controls);
        EXPECT_FALSE(r.timedOut);
        // A fast machine may finish first; that round passes if the run succeeded, and the checks
        // on the signal are skipped.
        if (r.signal == 0) {  // it was done before the signal came
            EXPECT_EQ(r.exitStatus, 0) << r.errors;
            continue;
        }
        // The process must die by SIGINT itself, not catch it and exit with a status, so that its
        // parent can see it was interrupted. Both streams must be empty: no partial bounds and no
        // message.
        EXPECT_EQ(r.signal, SIGINT) << afterMilliseconds;
        EXPECT_EQ(r.output, "") << afterMilliseconds;
        EXPECT_EQ(r.errors, "") << afterMilliseconds;
    }
}

}  // namespace
