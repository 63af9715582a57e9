// The modes of the options against the system read: the exponent range of A(t), the
// refusal of --order with a negative exponent, and the iteration count of auto.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <sstream>

#include "programs/kelvorant/run_modes.h"
#include "support/program_state.h"
#include "system/exponent_range.h"

namespace {

// Checks how a system read from text and the option globals together decide a run: the range of
// exponents in the matrix, whether the options accept that range, and the iteration count auto
// derives from it. The fixture gives the options neutral values, -1 standing for no order; a test
// then reads a system, sets the globals it needs and calls the function under test. System and
// options are shared program state, so the loops over several systems call forgetSystem(0) before
// the next read. A refusal carries a line number, 0 when no single record is to blame, and a text.
class RunModesTest : public ProgramStateTest {
  protected:
    void SetUp() override {
        ProgramStateTest::SetUp();
        truncationOrder = -1;
        autoIterations = false;
        rationalMode = false;
        exactMode = false;
    }
    // Running SetUp again puts the options back to neutral, so a mode switched on by one test
    // cannot reach the next one in the same process.
    void TearDown() override {
        SetUp();
        ProgramStateTest::TearDown();
    }
    // A failed ASSERT_TRUE in a helper leaves the helper alone: the calling test records the
    // failure and goes on.
    void read(const std::string& content) {
        ASSERT_TRUE(readSystemText(content)) << console.str();
    }
};

TEST_F(RunModesTest, ExponentRangeOfHandMadeSystems) {
    struct Case {
        const char* content;
        ExponentRange expected;
    };
    // The expected values are anyTerm, smallest, smallestLine and largest. Lines count from 1 with
    // the header, and blank lines count too. In the fourth system the group (-7,0) sets the
    // smallest exponent although its coefficient is 0.
    const Case cases[] = {
        {"t 1 1\n", {false, 0, 0, 0}},
        {"t 1 2\n1 2 0\n2 1 x\n", {false, 0, 0, 0}},
        {"t 1 2\n1 2 (3,1)\n", {true, 3, 2, 3}},
        {"t 1 2\n2 2 (5,1)(-7,0)\n1 1 (4,2)(9,1)\n", {true, -7, 2, 9}},
        // rows in order: row 2, on line 5, comes before row 3
        {"n 0 3\n3 1 (1,1)\n1 3 (2,1)\n\n2 2 (1,1)(2147483647,1)\n", {true, 1, 5, 2147483647}},
        {"n 0 2\n1 1 (-2147483648,1)\n",
         {true, std::numeric_limits<std::int32_t>::min(), 2,
          std::numeric_limits<std::int32_t>::min()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        forgetSystem(0);
        read(c.content);
        ExponentRange range = matrixExponentRange(installedSystem());
        EXPECT_EQ(range.anyTerm, c.expected.anyTerm);
        EXPECT_EQ(range.smallest, c.expected.smallest);
        EXPECT_EQ(range.smallestLine, c.expected.smallestLine);
        EXPECT_EQ(range.largest, c.expected.largest);
    }
}

// Random systems written as text, the range taken from the groups as they are written.
TEST_F(RunModesTest, ExponentRangeOfRandomSystemsMatchesTheWrittenGroups) {
    // The standard fixes the numbers mt19937 gives for a seed, and no distribution is used, so the
    // same 200 systems come up on every platform.
    std::mt19937 random(20261222);
    for (int round = 0; round < 200; ++round) {
        int unknowns = 1 + static_cast<int>(random() % 6);
        std::ostringstream text;
        text << "t 2 " << unknowns << "\n";
        bool any = false;
        std::int32_t smallest = 0;
        std::int32_t largest = 0;
        std::int64_t line = 2;
        for (int row = 1; row <= unknowns; ++row) {
            for (int column = 1; column <= unknowns; ++column, ++line) {
                // An absent entry leaves a blank line, so line numbers run ahead of the count of
                // records.
                if (random() % 2 == 0) {
                    text << "\n";
                    continue;
                }
                text << row << " " << column << " ";
                int groups = static_cast<int>(random() % 4);
                for (int group = 0; group < groups; ++group) {
                    // Exponents run from -20 to 20 and coefficients from -2 to 2; the casts come
                    // before the subtractions to keep them signed. Groups with coefficient 0 still
                    // count for the range.
                    auto exponent = static_cast<std::int32_t>(random() % 41) - 20;
                    text << "(" << exponent << "," << static_cast<int>(random() % 5) - 2 << ")";
                    // The first group replaces the initial 0, which would otherwise win as the
                    // smallest of purely positive exponents.
                    smallest = any ? std::min(smallest, exponent) : exponent;
                    largest = any ? std::max(largest, exponent) : exponent;
                    any = true;
                }
                text << (groups == 0 ? "0" : "") << "\n";
            }
        }
        forgetSystem(0);
        read(text.str());
        ExponentRange range = matrixExponentRange(installedSystem());
        ASSERT_EQ(range.anyTerm, any) << text.str();
        if (any) {
            EXPECT_EQ(range.smallest, smallest) << text.str();
            EXPECT_EQ(range.largest, largest) << text.str();
            std::istringstream lines(text.str());
            std::string recordLine;
            for (std::int64_t at = 1; at <= range.smallestLine; ++at) {
                std::getline(lines, recordLine);
            }
            // Several records may hold the smallest exponent, so the reported line only has to
            // contain it. The parenthesis and the comma delimit the number: "(2," matches neither
            // "(12," nor "(20,".
            std::string group = std::string("(").append(std::to_string(smallest)).append(",");
            EXPECT_NE(recordLine.find(group), std::string::npos)
                << "line " << range.smallestLine << " of\n"
                << text.str();
        }
    }
}

TEST_F(RunModesTest, OrderRefusesANegativeExponentEvenWithAZeroCoefficient) {
    read("t 1 2\n1 1 (1,1)\n2 2 (2,1)(-1,0)\n");
    ModeRefusal refusal;
    EXPECT_TRUE(checkSystemForModes(&refusal)) << "no --order, nothing to refuse";
    // Order 0 already counts as an order given.
    truncationOrder = 0;
    EXPECT_FALSE(checkSystemForModes(&refusal));
    EXPECT_EQ(refusal.line, 3);
    EXPECT_EQ(refusal.problem,
              "--order does not allow negative exponents in A(t), and this record has the "
              "exponent -1");
}

TEST_F(RunModesTest, AutoGivesFloorOfOrderOverTheSmallestExponent) {
    struct Case {
        const char* content;
        std::int64_t order;
        std::int32_t iterations;  // -1: refused, more than 32 bits
    };
    // With smallest exponent m, the i-th power of A(t) starts at t^(i*m) or later, so floor(order
    // / m) iterations settle the terms up to the order: for m = 2 and order 7 the fourth power
    // starts at t^8, and 3 are enough. At the 32-bit edge 4294967295 / 2 gives 2147483647, which
    // fits, and 4294967296 / 2 gives one more, which is refused.
    const Case cases[] = {
        {"n 0 1\n1 1 (1,1)\n", 0, 0},
        {"n 0 1\n1 1 (1,1)\n", 200, 200},
        {"n 0 2\n1 2 (2,1)(3,1)\n2 1 (5,1)\n", 7, 3},
        {"n 0 2\n1 2 (2,1)(3,1)\n2 1 (5,1)\n", 8, 4},
        {"n 0 2\n1 2 (3,1)\n2 1 (3,1)\n", 2, 0},
        {"n 0 2\n1 2 0\n", 1000, 0},  // A(t) = 0: x = e at once
        {"n 0 1\n", 5, 0},
        {"n 0 1\n1 1 (1,1)\n", 2147483647, 2147483647},
        {"n 0 1\n1 1 (2147483647,1)\n", std::numeric_limits<std::int64_t>::max() - 1, -1},
        {"n 0 1\n1 1 (2,1)\n", 4294967295, 2147483647},
        {"n 0 1\n1 1 (2,1)\n", 4294967296, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.content) + " order " + std::to_string(c.order));
        forgetSystem(0);
        read(c.content);
        truncationOrder = c.order;
        autoIterations = true;
        // No row expects -5, so a row expecting 0 proves that the count was written.
        iterationCount = -5;
        ModeRefusal refusal;
        if (c.iterations < 0) {
            EXPECT_FALSE(checkSystemForModes(&refusal));
            EXPECT_EQ(refusal.line, 0);
            EXPECT_EQ(refusal.problem.rfind("ITERATIONS auto would need ", 0), 0u);
            EXPECT_NE(refusal.problem.find(" iterations for --order " + std::to_string(c.order) +
                                           ", more than 2147483647"),
                      std::string::npos)
                << refusal.problem;
            continue;
        }
        ASSERT_TRUE(checkSystemForModes(&refusal)) << refusal.problem;
        EXPECT_EQ(iterationCount, c.iterations);
    }
}

TEST_F(RunModesTest, AutoRefusesASmallestExponentBelowOne) {
    for (const char* content :
         {"n 0 2\n1 2 (1,1)\n2 1 (0,3)(4,1)\n", "n 0 2\n1 2 (1,1)\n2 1 (-2,1)\n"}) {
        SCOPED_TRACE(content);
        forgetSystem(0);
        read(content);
        truncationOrder = 10;
        autoIterations = true;
        ModeRefusal refusal;
        EXPECT_FALSE(checkSystemForModes(&refusal));
        EXPECT_EQ(refusal.line, 3);
    }
    // The text is checked with exponent 0 because a negative exponent also breaks the rule of
    // --order, whose refusal would name the same line.
    ModeRefusal refusal;
    truncationOrder = 10;
    forgetSystem(0);
    read("n 0 2\n1 2 (1,1)\n2 1 (0,3)(4,1)\n");
    checkSystemForModes(&refusal);
    EXPECT_EQ(refusal.problem,
              "ITERATIONS auto needs every exponent of A(t) to be 1 or more, and this record has "
              "the exponent 0");
}

// The exponent 0, refused by auto in the test above, passes here, and the count keeps its 9.
TEST_F(RunModesTest, WithRationalAutoIsLeftToTheClosedForm) {
    read("n 0 1\n1 1 (0,1)\n");
    rationalMode = true;
    exactMode = true;
    autoIterations = true;
    iterationCount = 9;
    ModeRefusal refusal;
    EXPECT_TRUE(checkSystemForModes(&refusal));
    EXPECT_EQ(iterationCount, 9);
}

// Without the closed form and the exact mode built, their refusal names the option.
TEST_F(RunModesTest, PlanningNamesTheModeThatRefuses) {
    read("n 0 1\n1 1 (1,1)\n");
    RunPlan plan;
    ModeRefusal refusal;
    EXPECT_TRUE(planModes(plan, &refusal)) << "the double run needs no plan";
    exactMode = true;
    // Both outcomes are accepted, as the build decides which modes exist; the prefix is checked
    // after a refusal.
    if (!planModes(plan, &refusal)) {
        EXPECT_EQ(refusal.problem.rfind("--exact: ", 0), 0u) << refusal.problem;
    }
    // The exact mode is still on, so with both set a refusal has to name --rational.
    rationalMode = true;
    if (!planModes(plan, &refusal)) {
        EXPECT_EQ(refusal.problem.rfind("--rational: ", 0), 0u) << refusal.problem;
    }
}

}  // namespace
