// Domino strips: the exact series of x1 against the tiling counts of a broken-profile
// count, for widths 2 to 16, up to counts of hundreds of digits.
#include <gtest/gtest.h>

#include "support/exact_state.h"
#include "support/process.h"

namespace {

class ExactDominoTest : public ExactStateTest {
  protected:
    // Reads the generator's system of the strip of the given width.
    void loadStrip(int width) {
        forgetSystem(0);
        ASSERT_TRUE(readSystemText(dominoStripText(width), "strip.gf"));
    }
};

TEST_F(ExactDominoTest, TilingCountsOfEveryWidth) {
    struct Case {
        int width;
        int length;  // the order; the minimum exponent is 1, so as many iterations
        std::int32_t threads;
    };
    // Lengths chosen so that the last counts have at least 150 digits.
    const Case cases[] = {{2, 1000, 1}, {3, 700, 2},   {4, 500, 3},  {5, 400, 1},  {6, 320, 4},
                          {7, 260, 1},  {8, 230, 2},   {9, 200, 3},  {10, 180, 1}, {11, 166, 5},
                          {12, 150, 2}, {13, 140, 15}, {14, 110, 4}, {15, 96, 8},  {16, 84, 3}};
    for (const Case& c : cases) {
        SetUp();
        loadStrip(c.width);
        ASSERT_TRUE(runLoaded(c.length, c.length, c.threads)) << c.width;
        std::vector<mpz_class> counts = model::dominoTilingCounts(c.width, c.length);
        model::ExactPolynomial expected;
        for (std::size_t n = 0; n < counts.size(); ++n) {
            if (counts[n] != 0) {
                expected[static_cast<std::int64_t>(n)] = counts[n];
            }
        }
        ASSERT_EQ(exactSeriesAsMap(), expected) << "width " << c.width;
        EXPECT_GE(counts.back().get_str().size(), 150u) << "width " << c.width;
    }
}

TEST_F(ExactDominoTest, ThirteenByTwoHundredHasThreeHundredFourteenDigits) {
    loadStrip(13);
    ASSERT_TRUE(runLoaded(200, 200, 8));
    ASSERT_EQ(exactSeries.back().exponent, 200);
    EXPECT_EQ(exactSeries.back().coefficient.get_str().size(), 314u);
    // 314 digits are about 2^1041; 17 primes of 62 bits hold twice as much.
    EXPECT_EQ(plan.primes.size(), 17u);
    EXPECT_EQ(exactSeries.back().coefficient, model::dominoTilingCounts(13, 200).back());
}

}  // namespace
