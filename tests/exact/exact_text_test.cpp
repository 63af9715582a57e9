// The series text of the exact mode: decimal integers, signs, the zero polynomial,
// and the exponent of w computed without any wrap-around.
#include <gtest/gtest.h>

#include <fstream>

#include "exact/exact_text.h"
#include "report/report.h"
#include "support/exact_state.h"
#include "support/process.h"

namespace {

// Pins the exact series text against literal strings. The first test puts hand-written terms
// straight into the shared exactSeries, seriesKind and wExponentFactor; the other two load an
// example system, run it and format the series the run leaves there. The last one also follows the
// text into the results file and onto the console.
class ExactTextTest : public ExactStateTest {};

TEST_F(ExactTextTest, WritesEachTermAsAnIntegerTimesPowers) {
    struct Case {
        char kind;
        std::int32_t factor;
        std::vector<std::pair<std::int64_t, const char*>> terms;
        const char* text;
    };
    // In kind 't' the power of w is exponent * factor / 4, cut toward zero: 5 * 3 / 4 gives 3, and
    // -2 * 3 / 4 gives -1, not -2. In the last 't' case the product is near -2^93, so 64-bit
    // arithmetic would wrap.
    const Case cases[] = {
        {'d', 0, {}, "0\n"},
        {'t', 4, {}, "0\n"},
        {'d', 0, {{0, "1"}, {8, "12988816"}}, "1*t^0+12988816*t^8\n"},
        {'d', 0, {{2, "-3"}}, "-3*t^2\n"},
        {'d', 0, {{0, "-1"}, {1, "2"}, {2, "-3"}}, "-1*t^0+2*t^1-3*t^2\n"},
        {'t', 4, {{0, "1"}, {1, "1"}}, "1*t^0*w^0+1*t^1*w^1\n"},
        {'t', 3, {{5, "1"}}, "1*t^5*w^3\n"},
        {'t', 3, {{-2, "7"}}, "7*t^-2*w^-1\n"},
        {'t', 2147483647, {{4294967294, "1"}}, "1*t^4294967294*w^2305843007066210304\n"},
        {'t',
         -2147483648,
         {{4611686014132420609, "5"}},
         "5*t^4611686014132420609*w^-2475880076264917541121425408\n"},
        {'d',
         0,
         {{3, "123456789012345678901234567890"}, {4, "-98765432109876543210"}},
         "123456789012345678901234567890*t^3-98765432109876543210*t^4\n"},
    };
    for (const Case& c : cases) {
        seriesKind = c.kind;
        wExponentFactor = c.factor;
        exactSeries.clear();
        for (const auto& [exponent, digits] : c.terms) {
            // The digits go in as text because a value such as 123456789012345678901234567890 fits
            // no built-in integer type.
            exactSeries.push_back({exponent, mpz_class(digits)});
        }
        EXPECT_EQ(exactSeriesText(exactSeries, installedSystem()), c.text);
    }
}

TEST_F(ExactTextTest, TheDominoStripOfWidthFourAfterNineIterations) {
    std::ifstream file(KELVORANT_EXAMPLES_DIR "/domino4.gf");
    ASSERT_TRUE(readSystem(file, "domino4.gf"));
    ASSERT_TRUE(runLoaded(9, -1, 1));
    // The coefficients obey a(n) = a(n-1) + 5a(n-2) + a(n-3) - a(n-4), so the last is 2245 + 5*781
    // + 281 - 95 = 6336.
    EXPECT_EQ(exactSeriesText(exactSeries, installedSystem()),
              "1*t^0+1*t^1+5*t^2+11*t^3+36*t^4+95*t^5+281*t^6+781*t^7+2245*t^8+6336*t^9\n");
}

TEST_F(ExactTextTest, TheReportOfTheSmallExampleInTAndW) {
    std::ifstream file(KELVORANT_EXAMPLES_DIR "/small.gf");
    ASSERT_TRUE(readSystem(file, "small.gf"));
    ASSERT_TRUE(runLoaded(2, -1, 2));
    std::int64_t memory = usedMemory;
    std::filesystem::path folder = makeScratchFolder();
    resultsFileName = (folder / "run1.se").string();
    // Equal ticks make the printed time 0.000, which the exact comparison of the file needs.
    startTicks = endTicks = 0;
    // Drops anything printed so far, so the search below sees only the report's output.
    console.str("");
    ASSERT_TRUE(writeResults(exactSeriesText(exactSeries, installedSystem())));
    const std::string series = "1*t^0*w^0+1*t^1*w^1+1*t^2*w^2+1*t^3*w^3+1*t^4*w^4\n";
    EXPECT_EQ(readFile(folder / "run1.se"),
              "\n\n\n\nThe series expansion of the generating function is:\n\n" + series +
                  "\nAdditional Informations:\n\nIterations number: 2\n\nComputation time "
                  "[seconds]: 0.000 \n\nUsed Memory for data structures[byte]: " +
                  std::to_string(memory) + "\n");
    EXPECT_NE(console.str().find("generating function is:\n\n" + series), std::string::npos);
    std::filesystem::remove_all(folder);
}

}  // namespace
