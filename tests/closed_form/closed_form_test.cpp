// The closed form P/Q: domino strips against tiling counts from a broken-profile count
// (the test support's), hand-derived generating functions, random systems against the slow
// exact model beyond the coefficients the proof uses, and the refusals.
#include <gtest/gtest.h>

#include <random>

#include "closed_form/closed_form.h"
#include "closed_form/rational_text.h"
#include "closed_form/system_bounds.h"
#include "exact/exact_run.h"
#include "support/exact_model.h"
#include "support/exact_series_model.h"
#include "support/process.h"
#include "support/program_state.h"

namespace {

using Polynomial = std::vector<mpz_class>;

class ClosedFormTest : public ProgramStateTest {
  protected:
    void SetUp() override {
        ProgramStateTest::SetUp();
        autoIterations = true;
        threadCount = 1;
        truncationOrder = -1;
        plan = {};
    }

    static bool load(const std::string& text) {
        return readSystemText(text);
    }

    // prepareRationalRun with the run state's options; the order and the count it
    // chooses are copied into the run state, as the programs do.
    static bool prepare(ClosedFormPlan& prepared, std::string* problem) {
        if (!prepareRationalRun(installedSystem(), {autoIterations, iterationCount, threadCount},
                                prepared, problem)) {
            return false;
        }
        truncationOrder = prepared.truncationOrder;
        iterationCount = prepared.iterations;
        return true;
    }

    // prepareRationalRun, the model's exact run and findRationalFunction.
    RationalFunction closedForm(const std::string& system) {
        EXPECT_TRUE(load(system)) << console.str();
        std::string problem;
        EXPECT_TRUE(prepare(plan, &problem)) << problem;
        ExactSeries series =
            model::sparseExactSeries(model::exactIteration(iterationCount, truncationOrder));
        RationalFunction result;
        EXPECT_TRUE(findRationalFunction(plan, series, result, &problem)) << problem;
        return result;
    }

    // x1 to t^(order) from the model, with enough iterations for all of it to be final.
    static Polynomial modelSeries(std::int64_t order, std::int64_t smallestExponent) {
        return model::exactIteration(order / smallestExponent, order);
    }

    ClosedFormPlan plan;
};

TEST_F(ClosedFormTest, DominoStripsExpandToTheTilingCounts) {
    for (int width = 1; width <= 8; ++width) {
        SetUp();
        RationalFunction result = closedForm(dominoStripText(width));
        std::int64_t states = unknownCount;
        EXPECT_EQ(result.degreeBound, states) << width;  // every exponent is 1
        EXPECT_EQ(truncationOrder, 2 * states);
        EXPECT_EQ(iterationCount, 2 * states);
        EXPECT_EQ(result.coefficientsChecked, 2 * states + 1);
        EXPECT_EQ(result.denominator[0], 1);
        std::size_t count = static_cast<std::size_t>(2 * states) + 60;
        EXPECT_EQ(model::expandFraction(result.numerator, result.denominator, count),
                  model::dominoTilingCounts(width, static_cast<int>(count) - 1))
            << width;
    }
}

TEST_F(ClosedFormTest, NarrowDominoStripsPrintTheirKnownFractions) {
    const std::vector<std::pair<int, std::string>> cases = {
        {1, "1/(1-t^2)"},
        {2, "1/(1-t-t^2)"},
        {3, "(1-t^2)/(1-4*t^2+t^4)"},
        {4, "(1-t^2)/(1-t-5*t^2-t^3+t^4)"},
    };
    for (const auto& [width, text] : cases) {
        SetUp();
        RationalFunction result = closedForm(dominoStripText(width));
        EXPECT_EQ(fractionText(result.numerator, result.denominator), text) << width;
    }
}

struct HandCase {
    const char* name;
    const char* system;
    Polynomial numerator;
    Polynomial denominator;
    std::int64_t degreeBound;
};

// Each fraction derived by hand from the equations in the comment.
const std::vector<HandCase> handCases = {
    // x1 = 1 + t·x1
    {"geometric", "d 0 1\n1 1 (1,1)\n", {1}, {1, -1}, 1},
    // x1 = 1 + t·x1 + (t^2 + t^3)·x2, x2 = t·x1: x1 = 1/(1 - t - t^3 - t^4)
    {"example", "t 4 2\n1 1 (1,1)\n1 2 (2,1)(3,1)\n2 1 (1,1)\n", {1}, {1, -1, 0, -1, -1}, 4},
    // x1 = 1 + (t^2 + t^3)·x1, smallest exponent 2
    {"no linear term", "d 0 1\n1 1 (2,1)(3,1)\n", {1}, {1, 0, -1, -1}, 3},
    // x1 = 1 - t·x1: the signs alternate
    {"alternating", "d 0 1\n1 1 (1,-1)\n", {1}, {1, 1}, 1},
    // x1 = 1 + t·x1 - 2t^2·x2, x2 = t·x1: x1 = 1/(1 - t + 2t^3)
    {"negative", "d 0 2\n1 1 (1,1)\n1 2 (2,-2)\n2 1 (1,1)\n", {1}, {1, -1, 0, 2}, 3},
    // x1 = 1 + t·x1 + t·x2, x2 = -t·x1 - t·x2: A^2 = 0, x1 = 1 + t
    {"polynomial", "d 0 2\n1 1 (1,1)\n1 2 (1,1)\n2 1 (1,-1)\n2 2 (1,-1)\n", {1, 1}, {1}, 2},
    // A = (t, t^2)^T (t, -1): A^2 = 0, x1 = 1 + (A e)_1 = 1 + t^2
    {"polynomial of degree 2",
     "d 0 2\n1 1 (2,1)\n1 2 (1,-1)\n2 1 (3,1)\n2 2 (2,-1)\n",
     {1, 0, 1},
     {1},
     5},
    // x1 = 1 + t·x1, x2 = t·x1 + 2t·x2: det(I - A) = (1 - t)(1 - 2t), x1 = 1/(1 - t)
    {"unreachable state", "d 0 2\n1 1 (1,1)\n2 1 (1,1)\n2 2 (1,2)\n", {1}, {1, -1}, 2},
    // x1 = 1 + t·x2 + t·x3, x2 = t·x1 + t·x3, x3 = t·x1 + t·x2: det(I - A) =
    // (1 + t)^2 (1 - 2t), and x2 = x3 gives x1 = (1 - t)/(1 - t - 2t^2)
    {"symmetric states",
     "d 0 3\n1 2 (1,1)\n1 3 (1,1)\n2 1 (1,1)\n2 3 (1,1)\n3 1 (1,1)\n3 2 (1,1)\n",
     {1, -1},
     {1, -1, -2},
     3},
    // x2 has no equation terms and a zero coefficient: x1 = 1 + t·x1
    {"empty row and zero polynomial", "d 0 3\n1 1 (1,1)\n1 2 0\n3 1 (4,0)\n", {1}, {1, -1}, 5},
    // no term at all: x1 = 1
    {"constant", "d 0 2\n1 2 0\n", {1}, {1}, 0},
};

TEST_F(ClosedFormTest, HandDerivedGeneratingFunctions) {
    for (const HandCase& c : handCases) {
        SetUp();
        RationalFunction result = closedForm(c.system);
        EXPECT_EQ(result.numerator, c.numerator) << c.name;
        EXPECT_EQ(result.denominator, c.denominator) << c.name;
        EXPECT_EQ(result.degreeBound, c.degreeBound) << c.name;
        EXPECT_EQ(result.coefficientsChecked, 2 * c.degreeBound + 1) << c.name;
    }
}

// Random small systems: the fraction, expanded far past the 2D+1 coefficients it was
// found and proven on, against the model run to that order.
TEST_F(ClosedFormTest, RandomSystemsExpandToTheModelSeriesBeyondTheCheckedRange) {
    std::mt19937 random(20261222);
    for (int round = 0; round < 150; ++round) {
        SetUp();
        int unknowns = std::uniform_int_distribution(1, 4)(random);
        std::string text = "d 0 " + std::to_string(unknowns) + "\n";
        for (int row = 1; row <= unknowns; ++row) {
            for (int column = 1; column <= unknowns; ++column) {
                if (std::uniform_int_distribution(0, 2)(random) == 0) {
                    continue;
                }
                text += std::to_string(row) + " " + std::to_string(column) + " ";
                int terms = std::uniform_int_distribution(1, 2)(random);
                std::ostringstream token;
                for (int term = 0; term < terms; ++term) {
                    token << '(' << std::uniform_int_distribution(1, 3)(random) << ','
                          << std::uniform_int_distribution(-3, 3)(random) << ')';
                }
                text += token.str() + "\n";
            }
        }
        RationalFunction result = closedForm(text);
        std::int64_t order = 2 * result.degreeBound + 30;
        ASSERT_LE(result.denominator.size(), static_cast<std::size_t>(result.degreeBound + 1));
        ASSERT_LE(result.numerator.size(), static_cast<std::size_t>(result.degreeBound + 1));
        std::int64_t smallest = 3;
        for (std::size_t i = text.find('('); i != std::string::npos; i = text.find('(', i + 1)) {
            smallest = std::min<std::int64_t>(smallest, text[i + 1] - '0');
        }
        EXPECT_EQ(model::expandFraction(result.numerator, result.denominator,
                                        static_cast<std::size_t>(order + 1)),
                  modelSeries(order, smallest))
            << text;
    }
}

// The estimate of the coefficients' size sets the estimated number of primes: it is
// an upper bound (up to rounding), and for the strips within a few percent.
TEST_F(ClosedFormTest, TheCoefficientSizeEstimateBoundsTheCoefficients) {
    std::vector<std::string> systems;
    for (const HandCase& c : handCases) {
        systems.emplace_back(c.system);
    }
    for (int width = 2; width <= 8; ++width) {
        systems.push_back(dominoStripText(width));
    }
    for (const std::string& system : systems) {
        SetUp();
        ASSERT_TRUE(load(system));
        std::string problem;
        ASSERT_TRUE(prepare(plan, &problem)) << problem;
        std::size_t bits = 0;
        for (const mpz_class& c : model::exactIteration(iterationCount, truncationOrder)) {
            bits = std::max(bits, c == 0 ? 0 : mpz_sizeinbase(c.get_mpz_t(), 2));
        }
        double estimate = coefficientBitsEstimate(installedSystem(), truncationOrder, iterationCount);
        EXPECT_GE(estimate + 1e-6, static_cast<double>(bits)) << system;
        if (bits > 100) {
            EXPECT_LE(estimate, 1.1 * static_cast<double>(bits) + 10.0) << system;
        }
    }
}

TEST_F(ClosedFormTest, ACountOfIterationsIsUsedWhenItIsEnoughAndRefusedOtherwise) {
    const std::string system = "d 0 2\n1 1 (1,1)\n1 2 (2,-2)\n2 1 (1,1)\n";  // D = 3
    const std::vector<std::pair<std::int32_t, bool>> cases = {{5, false}, {6, true}, {40, true}};
    for (const auto& [count, accepted] : cases) {
        SetUp();
        ASSERT_TRUE(load(system));
        autoIterations = false;
        iterationCount = count;
        std::string problem;
        EXPECT_EQ(prepare(plan, &problem), accepted) << count;
        if (accepted) {
            EXPECT_EQ(iterationCount, count);
            EXPECT_EQ(truncationOrder, 6);
        } else {
            EXPECT_EQ(problem,
                      "the closed form needs the coefficients t^0..t^6 of x1 final, which takes "
                      "6 iterations; 5 were asked for (give auto instead)");
        }
    }
}

TEST_F(ClosedFormTest, SystemsOutsideTheClosedFormAreRefused) {
    struct Refusal {
        std::string system;
        std::string message;
    };
    const std::vector<Refusal> cases = {
        {"d 0 2\n1 1 (1,1)\n2 1 (2,1)(-1,3)\n",
         "the closed form needs every exponent of A(t) to be at least 1, and row 2, column 1 "
         "(line 3) has t^-1"},
        {"d 0 1\n1 1 (0,1)(1,1)\n",
         "the closed form needs every exponent of A(t) to be at least 1, and row 1, column 1 "
         "(line 2) has t^0"},
        {"d 0 1\n1 1 (3000000,1)\n",
         "the closed form of this system is out of reach: the degree bound D = 3000000 needs "
         "the coefficients t^0..t^6000000 of x1 exactly, degree by degree over 1 records, about"},
    };
    for (const Refusal& c : cases) {
        SetUp();
        ASSERT_TRUE(load(c.system));
        std::string problem;
        EXPECT_FALSE(prepare(plan, &problem));
        EXPECT_EQ(problem.substr(0, c.message.size()), c.message);
        EXPECT_EQ(truncationOrder, -1);
    }
}

// On 15 threads the width-13 strip is estimated well within the hour (half a minute),
// the width-16 strip at about two hours.
TEST_F(ClosedFormTest, TheWidth16StripIsRefusedWithItsEstimateAndWidth13IsNot) {
    ASSERT_TRUE(load(dominoStripText(13)));
    threadCount = 15;
    std::string problem;
    EXPECT_TRUE(prepare(plan, &problem)) << problem;
    EXPECT_EQ(truncationOrder, 2 * 3432);
    SetUp();
    ASSERT_TRUE(load(dominoStripText(16)));
    threadCount = 15;
    EXPECT_FALSE(prepare(plan, &problem));
    EXPECT_NE(problem.find("D = 12870"), std::string::npos) << problem;
    EXPECT_NE(problem.find("degree by degree over 265729 records"), std::string::npos) << problem;
    EXPECT_NE(problem.find("an estimated"), std::string::npos) << problem;
    EXPECT_NE(problem.find("on 15 threads (the limit is one hour)"), std::string::npos) << problem;
    EXPECT_EQ(truncationOrder, -1);
}

TEST_F(ClosedFormTest, CoefficientsThatNoIntegerFractionFitsAreNotGivenOne) {
    ASSERT_TRUE(load("d 0 1\n1 1 (1,1)\n"));  // D = 1
    std::string problem;
    ASSERT_TRUE(prepare(plan, &problem));
    // (1 + a·t)/(1 + b·t) = 1 + 2t + 3t^2 needs b = -3/2
    RationalFunction result;
    EXPECT_FALSE(findRationalFunction(plan, model::sparseExactSeries({1, 2, 3}), result, &problem));
    EXPECT_EQ(problem,
              "no fraction P/Q with integer coefficients, Q(0) = 1 and degrees at most 1 has "
              "the 3 exact coefficients of x1");
}

TEST_F(ClosedFormTest, TheReportGivesTheFractionTheDegreesAndWhatProvesIt) {
    EXPECT_EQ(rationalReportText(closedForm(dominoStripText(4))),
              "(1-t^2)/(1-t-5*t^2-t^3+t^4)\n"
              "\nDegree of the numerator P: 2"
              "\nDegree of the denominator Q: 4"
              "\nProven: D = 6 bounds both degrees, and P/Q has all 13 = 2D+1 exact "
              "coefficients t^0..t^12 of x1"
              "\nGrowth rate: 2.84053619409495253305113106652"
              "\nPeriod: 1"
              "\nLeading constant: 0.527474329166618040218681968581\n");
}

}  // namespace
