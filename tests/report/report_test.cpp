// The number formats and the series text of the report.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "report/number_format.h"
#include "report/report.h"
#include "support/program_state.h"

namespace {

// Plain tests pin the number helpers by exact result, and a fixture then pins the line of text
// built from such numbers. The fixture packs exponent and coefficient pairs into a component and
// hands it to seriesText, whose output also depends on the globals seriesKind and wExponentFactor.
// So each series test sets the kind before it asks for text, and kind 't' needs the factor as
// well.
TEST(NumberFormat, CoefficientsHaveSevenDigitsAndAThreeDigitExponent) {
    // A negative zero keeps its sign, while a NaN loses it.
    const std::pair<double, const char*> cases[] = {
        {1.0, "1.000000e+000"},
        {-0.5, "-5.000000e-001"},
        {1.5e8, "1.500000e+008"},
        {0.0, "0.000000e+000"},
        {-0.0, "-0.000000e+000"},
        {12988816.0, "1.298882e+007"},
        {1.7976931348623157e308, "1.797693e+308"},
        {5e-324, "4.940656e-324"},
        {-1e-10, "-1.000000e-010"},
        {9999998.5, "9.999998e+006"},  // a tie, rounded to even
        {9999999.5, "1.000000e+007"},  // a tie that carries into the exponent
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (auto [value, text] : cases) {
        EXPECT_EQ(formatCoefficient(value), text) << value;
    }
}

TEST(NumberFormat, SecondsHaveThreeDecimals) {
    EXPECT_EQ(formatSeconds(0.25), "0.250");
    EXPECT_EQ(formatSeconds(12.5), "12.500");
    EXPECT_EQ(formatSeconds(0.0), "0.000");
    EXPECT_EQ(formatSeconds(2147483.647), "2147483.647");
}

// The product is divided by 4 toward zero: 3 * 5 = 15 gives 3, and -3 * 2 = -6 gives -1, not -2.
TEST(NumberFormat, WExponentTruncatesTheWrappedProduct) {
    EXPECT_EQ(wExponent(4, 3), 3);
    EXPECT_EQ(wExponent(3, 5), 3);
    EXPECT_EQ(wExponent(3, 2), 1);
    EXPECT_EQ(wExponent(-3, 2), -1);
    EXPECT_EQ(wExponent(0, 100), 0);
    // The wrap to 32 bits comes before the division: 2 * 2^30 = 2^31 becomes the smallest value,
    // and 2^16 * 2^16 = 2^32 becomes 0.
    EXPECT_EQ(wExponent(2, 1073741824), std::numeric_limits<std::int32_t>::min() / 4);
    EXPECT_EQ(wExponent(65536, 65536), 0);
}

class SeriesTest : public ProgramStateTest {
  protected:
    DenseArena arena;

    std::string series(const std::vector<TermValue>& terms) {
        PackedPolynomial component;
        storeList(component, arena, buildPolynomial(terms));
        return seriesText(component);
    }
};

TEST_F(SeriesTest, TermsAreJoinedWithAPlusOnlyBeforePositiveCoefficients) {
    seriesKind = 'n';
    EXPECT_EQ(series({}), "0\n");
    EXPECT_EQ(series({{0, 1.0}}), "1.000000e+000*t^0\n");
    EXPECT_EQ(series({{0, -2.0}, {2, -1.0}, {3, 4.0}}),
              "-2.000000e+000*t^0-1.000000e+000*t^2+4.000000e+000*t^3\n");
    // Infinities follow the same sign rule: the leading one gets no plus, and the negative one
    // brings its own minus.
    EXPECT_EQ(series({{-1, std::numeric_limits<double>::infinity()},
                      {1, 1.0},
                      {2, -std::numeric_limits<double>::infinity()}}),
              "inf*t^-1+1.000000e+000*t^1-inf*t^2\n");
    // The gap between the exponents prints no zero terms.
    EXPECT_EQ(series({{0, 1.0}, {1000000, 2.0}}), "1.000000e+000*t^0+2.000000e+000*t^1000000\n");
}

TEST_F(SeriesTest, KindTAddsTheWExponent) {
    seriesKind = 't';
    wExponentFactor = 4;
    EXPECT_EQ(series({{0, 1.0}, {1, 2.0}}), "1.000000e+000*t^0*w^0+2.000000e+000*t^1*w^1\n");
    wExponentFactor = 3;
    // 5 * 3 = 15, and 15 / 4 truncates to 3.
    EXPECT_EQ(series({{5, 1.0}}), "1.000000e+000*t^5*w^3\n");
    wExponentFactor = -3;
    EXPECT_EQ(series({{2, -1.0}}), "-1.000000e+000*t^2*w^-1\n");
}

}  // namespace
