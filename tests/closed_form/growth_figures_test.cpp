// The growth figures of the closed form: fractions made by hand with known asymptotics
// (a period 2, a negative root, a double pole, a polynomial), the root isolation's
// order and stop, and the domino strips against Kasteleyn's product formula (the test
// support's, in long double).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "closed_form/arb_handles.h"
#include "closed_form/closed_form.h"
#include "closed_form/growth.h"
#include "closed_form/root_isolation.h"
#include "run_paths/run_plan.h"
#include "support/kasteleyn.h"
#include "support/process.h"
#include "support/program_state.h"

namespace {

using Polynomial = std::vector<mpz_class>;

RationalFunction fraction(Polynomial numerator, Polynomial denominator) {
    RationalFunction form;
    form.numerator = std::move(numerator);
    form.denominator = std::move(denominator);
    return form;
}

long double valueOf(const std::string& text) { return std::stold(text); }

// |a - b| <= tolerance, in long double.
::testing::AssertionResult near(long double a, long double b, long double tolerance) {
    if (std::fabs(a - b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << static_cast<double>(a) << " is not within "
                                         << static_cast<double>(tolerance) << " of "
                                         << static_cast<double>(b);
}

struct HandGrowth {
    const char* name;
    Polynomial numerator;
    Polynomial denominator;
    long double growthRate;
    std::int64_t period;
    std::int64_t poleOrder;
    std::vector<long double> constants;  // NAN where the figure must be exactly "0"
};

// a(n) derived by hand for each.
const std::vector<HandGrowth> handGrowths = {
    // a(n) = 2^n
    {"geometric", {1}, {1, -2}, 2.0L, 1, 1, {1.0L}},
    // a(n) = F(n+1): C = phi/sqrt(5)
    {"Fibonacci", {1}, {1, -1, -1}, 1.6180339887498948482L, 1, 1, {0.72360679774997896964L}},
    // a(2m) = a(2m+1) = 2^m: lambda = sqrt 2, C_0 = 1, C_1 = 1/sqrt 2
    {"period 2", {1, 1}, {1, 0, -2}, 1.4142135623730950488L, 2, 1,
     {1.0L, 0.70710678118654752440L}},
    // a(2m) = 1, a(2m+1) = 0: the odd class is exactly zero
    {"period 2 with a zero class", {1}, {1, 0, -1}, 1.0L, 2, 1, {1.0L, NAN}},
    // a(n) = (-3)^n: the sign turns, period 2, constants for n mod 2
    {"negative root", {1}, {1, 3}, 3.0L, 2, 1, {1.0L, -1.0L}},
    // a(n) = (-1)^n: the nearest root -1 is a square root of unity
    {"alternating", {1}, {1, 1}, 1.0L, 2, 1, {1.0L, -1.0L}},
    // a(n) = 1, 0, -1, 0, ...: Q = H(t^2), H's root -1, roots ±i, period 4
    {"negative root of H", {1}, {1, 0, 1}, 1.0L, 4, 1, {1.0L, NAN, -1.0L, NAN}},
    // roots exp(±iπ/3): a(n) = 1, 1, 0, -1, -1, 0, ...; period 6, no constant
    {"conjugate pair", {1}, {1, -1, 1}, 1.0L, 6, 1, {}},
    // roots exp(±2iπ/3) of 1 + t + t^2: a(n) = 1, -1, 0, ...; period 3
    {"cube roots of unity", {1}, {1, 1, 1}, 1.0L, 3, 1, {}},
    // (1 - t)(1 - t + t^2): the roots 1 and exp(±iπ/3) on one circle, period 6
    {"a real root beside a pair", {1}, {1, -2, 2, -1}, 1.0L, 6, 1, {}},
    // 1/(1 - t + 3t^2): a(n) = 3^(n/2)·(c·cos(nθ) + d·sin(nθ)), θ/π irrational
    {"irrational argument", {1}, {1, -1, 3}, 1.7320508075688772935L, 0, 1, {}},
    // a(n) = n + 1: a double pole, no constant
    {"double pole", {1}, {1, -2, 1}, 1.0L, 1, 2, {}},
    // a(n) = (n + 1)·2^n with period 2 as well: Q = (1 - 2t^2)^2
    {"double pole of period 2", {1}, {1, 0, -4, 0, 4}, 1.4142135623730950488L, 2, 2, {}},
};

TEST(ClosedFormGrowthTest, HandMadeFractionsGiveTheirAsymptotics) {
    for (const HandGrowth& c : handGrowths) {
        GrowthFigures figures;
        std::string problem;
        ASSERT_TRUE(growthOfClosedForm(fraction(c.numerator, c.denominator), figures, &problem))
            << c.name << ": " << problem;
        EXPECT_TRUE(near(valueOf(figures.growthRate), c.growthRate, 1e-18L * c.growthRate)) << c.name;
        EXPECT_EQ(figures.period, c.period) << c.name;
        EXPECT_EQ(figures.poleOrder, c.poleOrder) << c.name;
        ASSERT_EQ(figures.leadingConstants.size(), c.constants.size()) << c.name;
        for (std::size_t r = 0; r < c.constants.size(); ++r) {
            if (std::isnan(c.constants[r])) {
                EXPECT_EQ(figures.leadingConstants[r], "0") << c.name << " class " << r;
            } else {
                EXPECT_TRUE(near(valueOf(figures.leadingConstants[r]), c.constants[r], 1e-18L))
                    << c.name << " class " << r;
            }
        }
    }
}

// Every root in its own ball, accurate to the precision asked, in the promised order:
// the real ones exactly real and ascending, then the pairs, the upper one first; and
// a stop ends the isolation with false.
TEST(ClosedFormGrowthTest, RootsAreIsolatedInOrderAndAStopEndsTheIsolation) {
    struct Case {
        std::vector<long> coefficients;  // ascending powers of t
        std::vector<double> real;        // the real roots, ascending
        std::vector<std::pair<double, double>> upper;  // the nonreal ones above the axis
    };
    const std::vector<Case> cases = {
        {{1, -3, 2}, {0.5, 1.0}, {}},                      // (1 - t)(1 - 2t)
        {{1, 0, 1}, {}, {{0.0, 1.0}}},                     // 1 + t^2
        {{1, 0, 0, -8}, {0.5}, {{-0.25, std::sqrt(3.0) / 4}}},  // 1 - 8t^3
        {{2, -1, 2, -1}, {2.0}, {{0.0, 1.0}}},             // (2 - t)(1 + t^2)
    };
    const slong precision = 200;
    for (const Case& c : cases) {
        Poly p;
        for (std::size_t i = 0; i < c.coefficients.size(); ++i) {
            fmpz_poly_set_coeff_si(p.value, static_cast<slong>(i), c.coefficients[i]);
        }
        slong degree = fmpz_poly_degree(p.value);
        ComplexBalls roots(degree);
        ASSERT_TRUE(isolateRoots(roots.value, p.value, precision));
        ASSERT_EQ(static_cast<std::size_t>(degree), c.real.size() + 2 * c.upper.size());
        slong at = 0;
        for (double x : c.real) {
            EXPECT_TRUE(arb_is_zero(acb_imagref(roots.value + at)));
            EXPECT_NEAR(arf_get_d(arb_midref(acb_realref(roots.value + at)), ARF_RND_NEAR), x,
                        1e-12);
            EXPECT_GE(acb_rel_accuracy_bits(roots.value + at), precision);
            ++at;
        }
        for (const auto& [x, y] : c.upper) {
            for (double sign : {1.0, -1.0}) {
                const acb_struct* root = roots.value + at;
                EXPECT_NEAR(arf_get_d(arb_midref(acb_realref(root)), ARF_RND_NEAR), x, 1e-12);
                EXPECT_NEAR(arf_get_d(arb_midref(acb_imagref(root)), ARF_RND_NEAR), sign * y,
                            1e-12);
                EXPECT_GE(acb_rel_accuracy_bits(root), precision);
                ++at;
            }
        }
        for (slong i = 0; i < degree; ++i) {
            for (slong j = i + 1; j < degree; ++j) {
                EXPECT_FALSE(acb_overlaps(roots.value + i, roots.value + j));
            }
        }
        std::atomic<bool> stop{true};
        EXPECT_FALSE(isolateRoots(roots.value, p.value, precision, &stop));
    }
}

TEST(ClosedFormGrowthTest, TheFiguresArePrintedToThirtyDigitsOrAsThePoleOrder) {
    GrowthFigures figures;
    std::string problem;
    ASSERT_TRUE(growthOfClosedForm(fraction({1}, {1, -1, -1}), figures, &problem));
    EXPECT_EQ(growthText(figures),
              "Growth rate: 1.61803398874989484820458683437\n"
              "Period: 1\n"
              "Leading constant: 0.723606797749978969640917366873\n");
    ASSERT_TRUE(growthOfClosedForm(fraction({1, 1}, {1, 0, -2}), figures, &problem));
    EXPECT_EQ(growthText(figures),
              "Growth rate: 1.41421356237309504880168872421\n"
              "Period: 2\n"
              "Leading constants: 1.00000000000000000000000000000 (n = 0 mod 2), "
              "0.707106781186547524400844362105 (n = 1 mod 2)\n");
    ASSERT_TRUE(growthOfClosedForm(fraction({1}, {1, -2, 1}), figures, &problem));
    EXPECT_EQ(growthText(figures),
              "Growth rate: 1.00000000000000000000000000000\n"
              "Period: 1\n"
              "Leading constant: none, the pole has order 2\n");
    ASSERT_TRUE(growthOfClosedForm(fraction({1}, {1, -1, 1}), figures, &problem));
    EXPECT_EQ(growthText(figures),
              "Growth rate: 1.00000000000000000000000000000\n"
              "Period: 6\n"
              "Leading constants: none, the roots of Q nearest to 0 are not real\n");
    ASSERT_TRUE(growthOfClosedForm(fraction({1, 1}, {1}), figures, &problem));
    EXPECT_EQ(growthText(figures), "Growth rate: 0 (x1 is a polynomial)\n");
}

// The period line says only what is proven: a period where the nearest roots are
// 1/lambda times roots of unity, "none" where the degree leaves no order that fits
// a conjugate pair, "not decided" otherwise, with the roots found; the rate wherever
// their common modulus is certain.
TEST(ClosedFormGrowthTest, ThePeriodLineSaysWhatIsProven) {
    struct Case {
        const char* name;
        Polynomial numerator;
        Polynomial denominator;
        const char* periodLine;
    };
    const std::vector<Case> cases = {
        {"1/(1 + t)", {1}, {1, 1}, "Period: 2\n"},
        {"1/(1 - t + t^2)", {1}, {1, -1, 1}, "Period: 6\n"},
        {"1/(1 - t + 3t^2)", {1}, {1, -1, 3},
         "Period: none, the roots of Q nearest to 0 are not 1/lambda times roots of unity (2 "
         "roots of modulus 0.577350269189625764509148780502, at arguments 0.406785250661331*pi, "
         "-0.406785250661331*pi)\n"},
        // The system of a weight -1 #### and a weight 1 ###### on width 2: six roots
        // whose moduli agree to every bit tried, four off the axis at arguments that no
        // root of unity fits; that six moduli are one is not proven, so neither is
        // "none".
        {"six tied roots", {1, 0, 1, 0, 0, 0, -1}, {1, 0, 1, 0, -1, 0, -3, 0, -1, 0, -1, 0, 1},
         "Period: not decided, the roots of Q nearest to 0 are 6 roots of modulus "
         "0.826031357654186955968987001998, at arguments 0*pi, 1.00000000000000*pi, "
         "0.409064526761620*pi, -0.590935473238380*pi, -0.409064526761620*pi, "
         "0.590935473238380*pi, and no period is proven\n"},
    };
    for (const Case& c : cases) {
        GrowthFigures figures;
        std::string problem;
        ASSERT_TRUE(growthOfClosedForm(fraction(c.numerator, c.denominator), figures, &problem))
            << c.name << ": " << problem;
        std::string text = growthText(figures);
        std::size_t start = text.find("Period: ");
        ASSERT_NE(start, std::string::npos) << c.name;
        EXPECT_EQ(text.substr(start, text.find('\n', start) + 1 - start), c.periodLine) << c.name;
    }
    GrowthFigures figures;
    std::string problem;
    ASSERT_TRUE(growthOfClosedForm(fraction({1, 0, 1, 0, 0, 0, -1},
                                            {1, 0, 1, 0, -1, 0, -3, 0, -1, 0, -1, 0, 1}),
                                   figures, &problem));
    EXPECT_EQ(figures.growthRate, "1.21060779440608593277065315194");
    EXPECT_EQ(figures.period, 0);
    EXPECT_FALSE(figures.periodNone);
}

// P = F(m-1) - F(m)·t, F the Fibonacci numbers, nearly vanishes at Q's root
// u0 = (sqrt 5 - 1)/2: |P(u0)| = u0^m, about 2^-69424 for m = 100000, while P's
// coefficients have 69424 bits, so no precision tried (up to 2^16 bits) makes the
// leading constant certain. The growth rate is certain; the failure says what is not.
TEST(ClosedFormGrowthTest, AConstantThatNoPrecisionMakesCertainIsSaid) {
    mpz_class high;
    mpz_class low;
    mpz_fib2_ui(high.get_mpz_t(), low.get_mpz_t(), 100000);
    RationalFunction form = fraction({low, -high}, {1, -1, -1});
    GrowthFigures figures;
    std::string problem;
    EXPECT_FALSE(growthOfClosedForm(form, figures, &problem));
    EXPECT_EQ(problem,
              "the growth rate is 1.61803398874989484820458683437 with period 1, but the "
              "leading constant could not be made certain to 30 digits at up to 65536 bits");
    // The report says it too, never "not found: " with nothing after it.
    form.degreeBound = 2;
    form.coefficientsChecked = 5;
    std::string report = rationalReportText(form);
    EXPECT_NE(report.find("Growth rate: not found: the growth rate is 1.6180339887498948"),
              std::string::npos)
        << report.substr(report.size() - 300);
}

class DominoGrowthTest : public ProgramStateTest {};

TEST_F(DominoGrowthTest, DominoStripsGrowAsKasteleynsProductFormulaSays) {
    for (int width = 1; width <= 12; ++width) {
        SetUp();
        ASSERT_TRUE(readSystemText(dominoStripText(width), "strip.gf"));
        RationalFunction form;
        std::string problem;
        ASSERT_TRUE(closedFormOfSystem(installedSystem(), 3, nullptr, form, &problem)) << problem;
        GrowthFigures figures;
        ASSERT_TRUE(growthOfClosedForm(form, figures, &problem)) << width << ": " << problem;
        long double expected = model::kasteleynGrowthRate(width);
        EXPECT_TRUE(near(valueOf(figures.growthRate), expected, 1e-16L * expected)) << width;
        // Odd widths tile only strips of even length: Q is a polynomial in t^2.
        EXPECT_EQ(figures.period, width % 2 == 1 ? 2 : 1) << width;
        EXPECT_EQ(figures.poleOrder, 1) << width;
        ASSERT_EQ(figures.leadingConstants.size(), static_cast<std::size_t>(figures.period));
        if (width % 2 == 1) {
            EXPECT_EQ(figures.leadingConstants[1], "0") << width;
        }
        EXPECT_GT(valueOf(figures.leadingConstants[0]), 0.0L) << width;
    }
}

}  // namespace
