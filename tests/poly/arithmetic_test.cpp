// Sum and product of term lists: the cases that define them, and random operands
// checked against the slow model for lists, bits and accounting.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "poly/arithmetic.h"
#include "support/program_state.h"

namespace {

using Values = std::vector<TermValue>;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// Exponents are 32-bit and their sums wrap in a product without a limit: the table below expects
// maxExponent + 1 to come out as minExponent, and minExponent + minExponent as 0.
constexpr std::int32_t maxExponent = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t minExponent = std::numeric_limits<std::int32_t>::min();

enum class Operation { add, multiply };

// One row of the table. The operands stand in the order listOf inserts them, expected in the order
// the result list holds its terms. The two differ for a repeated exponent, because a later equal
// term goes in front: {1, 1.0}, {1, 2.0} becomes a list that starts with 2.0.
struct ArithmeticCase {
    const char* name;
    Operation operation;
    Values first;
    Values second;
    Values expected;
    // Growth of usedMemory during the operation alone, 24 for each Term created. A Term that the
    // product creates and later removes still counts, so (1+t)(1-t) costs 72 although only two
    // terms remain: the t^1 Term was made before it cancelled.
    std::int64_t memoryGrowth;
};

class ArithmeticTest : public ProgramStateTest {};

TEST_F(ArithmeticTest, DefiningCases) {
    // The rows pin where the two operations differ. The sum drops zero and NaN coefficients, while
    // the product keeps a zero in a fresh Term and removes a Term once a merge makes it zero or
    // NaN. In "removed then created again" listOf turns the second operand into 1.0, -1.0, 3.0:
    // the first contribution creates a Term, the second cancels it and the third creates another,
    // hence 48 for a single remaining term.
    const std::vector<ArithmeticCase> cases = {
        {"zero plus P",
         Operation::add,
         {},
         {{0, 1.0}, {1, 0.0}, {2, 3.0}},
         {{0, 1.0}, {2, 3.0}},
         48},
        {"zero plus zero", Operation::add, {}, {}, {}, 0},
        {"cancelling sum",
         Operation::add,
         {{0, 1.0}, {1, 1.0}},
         {{1, -1.0}, {2, 1.0}},
         {{0, 1.0}, {2, 1.0}},
         48},
        {"signed zeros dropped", Operation::add, {{0, -0.0}, {3, 2.0}}, {{1, 0.0}}, {{3, 2.0}}, 24},
        {"NaN dropped, infinity kept",
         Operation::add,
         {{0, nan}, {1, inf}},
         {{1, 1.0}, {2, -inf}},
         {{1, inf}, {2, -inf}},
         48},
        {"infinities cancel to NaN", Operation::add, {{1, inf}}, {{1, -inf}}, {}, 0},
        {"repeated exponents, later first",
         Operation::add,
         {{1, 1.0}, {1, 2.0}},
         {{1, 10.0}},
         {{1, 1.0}, {1, 12.0}},
         48},
        {"repeated on both sides",
         Operation::add,
         {{1, 1.0}, {1, 2.0}, {2, 5.0}},
         {{1, 4.0}, {1, 8.0}, {1, 16.0}},
         {{1, 4.0}, {1, 9.0}, {1, 18.0}, {2, 5.0}},
         96},
        {"product with zero", Operation::multiply, {}, {{1, 1.0}}, {}, 0},
        {"zero times", Operation::multiply, {{1, 1.0}}, {}, {}, 0},
        {"(1+t)(1-t)",
         Operation::multiply,
         {{0, 1.0}, {1, 1.0}},
         {{0, 1.0}, {1, -1.0}},
         {{0, 1.0}, {2, -1.0}},
         72},
        {"cancel removes the first Term",
         Operation::multiply,
         {{0, 1.0}},
         {{1, -1.0}, {1, 1.0}},
         {},
         24},
        {"zero product kept", Operation::multiply, {{0, 0.0}}, {{2, 5.0}}, {{2, 0.0}}, 24},
        {"removed then created again",
         Operation::multiply,
         {{0, 1.0}},
         {{1, 3.0}, {1, -1.0}, {1, 1.0}},
         {{1, 3.0}},
         48},
        {"NaN product removed on merge",
         Operation::multiply,
         {{0, inf}},
         {{1, 0.0}, {1, 1.0}},
         {},
         24},
        {"exponent wraps around",
         Operation::multiply,
         {{maxExponent, 1.0}},
         {{1, 2.0}, {0, 3.0}},
         {{minExponent, 2.0}, {maxExponent, 3.0}},
         48},
        {"both extremes",
         Operation::multiply,
         {{minExponent, 1.0}, {maxExponent, 1.0}},
         {{minExponent, 1.0}, {maxExponent, 1.0}},
         {{-2, 1.0}, {-1, 2.0}, {0, 1.0}},
         72},
    };
    for (const ArithmeticCase& c : cases) {
        Polynomial first = listOf(c.first);
        Polynomial second = listOf(c.second);
        // Reset only after both operands are built, as listOf charges their Terms to the same
        // counter.
        usedMemory = 0;
        // In a sum, repeated exponents pair up in list order and each result goes in front of the
        // earlier ones. For "repeated on both sides" the lists hold 2.0, 1.0 and 16.0, 8.0, 4.0 at
        // exponent 1, so 18.0, 9.0 and the unpaired 4.0 are formed in turn and read back as 4.0,
        // 9.0, 18.0.
        Polynomial result = c.operation == Operation::add ? addPolynomials(first, second)
                                                          : multiplyPolynomials(first, second);
        EXPECT_TRUE(model::sameTerms(model::valuesOf(result), c.expected)) << c.name;
        EXPECT_EQ(usedMemory, c.memoryGrowth) << c.name;
    }
}

// Random operands in the range where the fast paths and the fallbacks both occur.
Values randomPolynomial(std::mt19937& random, bool spread) {
    // Up to 12 terms over only ten small exponents make repeated exponents common, and length 0
    // gives the zero polynomial.
    std::uniform_int_distribution<int> length(0, 12);
    std::uniform_int_distribution<int> smallExponent(-3, 6);
    std::uniform_int_distribution<int> pick(0, 19);
    // Values that reach the edge rules: both zeros, NaN, infinities that can cancel to NaN, 1e308,
    // whose square overflows to infinity, and 5e-324, the smallest positive double, whose square
    // underflows to zero.
    const double specials[] = {0.0, -0.0, nan, inf, -inf, 1e308, -1e308, 5e-324};
    Values values;
    for (int n = length(random); n > 0; --n) {
        std::int32_t exponent = smallExponent(random);
        // With spread, about one term in five moves to within 19 of either end of the exponent
        // range, so that sums of exponents can wrap around.
        if (spread && pick(random) < 4) {
            exponent = pick(random) < 10 ? maxExponent - pick(random) : minExponent + pick(random);
        }
        int kind = pick(random);
        // Kinds 0 to 2 take a special value. The others take an integer from -9 to 10, left exact
        // for kinds 3 to 9 and scaled by 0.1 above that, which makes most results inexact, so a
        // changed order of additions can show in the last bits.
        double coefficient = kind < 3
                                 ? specials[static_cast<std::size_t>(pick(random)) % 8]
                                 : static_cast<double>(pick(random) - 9) * (kind < 10 ? 1.0 : 0.1);
        values.push_back({exponent, coefficient});
    }
    return values;
}

TEST_F(ArithmeticTest, AgreesWithTheModelOnRandomOperands) {
    // The fixed seed repeats the same operands on each run with the same standard library, so the
    // round number in a failure message is enough to find them again.
    std::mt19937 random(2024);
    for (int round = 0; round < 4000; ++round) {
        bool spread = round % 3 == 0;
        Values firstValues = randomPolynomial(random, spread);
        Values secondValues = randomPolynomial(random, spread);
        model::Model m;
        model::ModelTerm* modelFirst = m.fromValues(firstValues);
        model::ModelTerm* modelSecond = m.fromValues(secondValues);
        Polynomial first = listOf(firstValues);
        Polynomial second = listOf(secondValues);
        // Snapshots of the operands, compared again after both operations to show that neither
        // changed its arguments.
        Values firstBefore = model::valuesOf(first);
        Values secondBefore = model::valuesOf(second);

        for (Operation operation : {Operation::add, Operation::multiply}) {
            // Both counters restart for each operation, so neither the building of the operands
            // nor the preceding operation enters the comparison.
            m.memory = 0;
            usedMemory = 0;
            model::ModelTerm* expected = operation == Operation::add
                                             ? m.add(modelFirst, modelSecond)
                                             : m.multiply(modelFirst, modelSecond);
            Polynomial result = operation == Operation::add ? addPolynomials(first, second)
                                                            : multiplyPolynomials(first, second);
            ASSERT_TRUE(model::sameTerms(model::valuesOf(result), model::valuesOf(expected)))
                << "round " << round << (operation == Operation::add ? " add" : " multiply");
            ASSERT_EQ(usedMemory, m.memory) << "round " << round;
            // The result must own all its Terms. It is released below while the operands are still
            // needed, for the next operation and for their own release, so one shared Term would
            // be used after its release.
            for (Term* term = result; term != nullptr; term = term->next) {
                for (Term* a = first; a != nullptr; a = a->next) {
                    ASSERT_NE(term, a) << "the result shares a Term with an argument";
                }
                for (Term* b = second; b != nullptr; b = b->next) {
                    ASSERT_NE(term, b) << "the result shares a Term with an argument";
                }
            }
            releaseTerms(result);
        }
        ASSERT_TRUE(model::sameTerms(model::valuesOf(first), firstBefore));
        ASSERT_TRUE(model::sameTerms(model::valuesOf(second), secondBefore));
        releaseTerms(first);
        releaseTerms(second);
    }
}

// A degree limit: the product forms no contribution above it (by the exact exponent
// sum) and the sum keeps no term above it, with the model's bits and count.
TEST_F(ArithmeticTest, ADegreeLimitAgreesWithTheTruncatedModel) {
    std::mt19937 random(77);
    // Small exponents run from -3 to 6 and their sums from -6 to 12, so these limits reach from
    // cutting nearly everything to cutting only the sums 11 and 12.
    std::uniform_int_distribution<int> limit(-4, 10);
    for (int round = 0; round < 4000; ++round) {
        bool spread = round % 3 == 0;
        Values firstValues = randomPolynomial(random, spread);
        Values secondValues = randomPolynomial(random, spread);
        // Every seventh round puts the limit just below the top of the 32-bit range, hence the
        // 64-bit type. With spread operands, maxExponent + 1 is then above the limit and must be
        // left out, not wrapped to minExponent and kept.
        std::int64_t maxDegree = round % 7 == 0 ? std::int64_t{maxExponent} - 2 : limit(random);
        model::Model m;
        // The model takes the limit as state that holds for both its operations, whereas the
        // tested functions get it as an argument on each call.
        m.maxDegree = maxDegree;
        model::ModelTerm* modelFirst = m.fromValues(firstValues);
        model::ModelTerm* modelSecond = m.fromValues(secondValues);
        Polynomial first = listOf(firstValues);
        Polynomial second = listOf(secondValues);
        for (Operation operation : {Operation::add, Operation::multiply}) {
            m.memory = 0;
            usedMemory = 0;
            model::ModelTerm* expected = operation == Operation::add
                                             ? m.add(modelFirst, modelSecond)
                                             : m.multiply(modelFirst, modelSecond);
            Polynomial result = operation == Operation::add
                                    ? addPolynomials(first, second, maxDegree)
                                    : multiplyPolynomials(first, second, maxDegree);
            ASSERT_TRUE(model::sameTerms(model::valuesOf(result), model::valuesOf(expected)))
                << "round " << round << " limit " << maxDegree
                << (operation == Operation::add ? " add" : " multiply");
            ASSERT_EQ(usedMemory, m.memory) << "round " << round;
            releaseTerms(result);
        }
        releaseTerms(first);
        releaseTerms(second);
    }
}

TEST_F(ArithmeticTest, ProductContributionsAddInLoopOrder) {
    // (a + b) + c differs from a + (b + c) here: the outer loop runs over the first argument.
    Polynomial first = listOf({{0, 1.0}, {1, 1e16}});
    Polynomial second = listOf({{0, 1e16}, {1, 1.0}});
    Polynomial product = multiplyPolynomials(first, second);
    // t^1: 1*1 first, then 1e16*1e16... contributions 1.0 then 1e32 for exponent 1.
    ASSERT_NE(product, nullptr);
    // The expected list comes from the model, given the same values in the same order, so the test
    // holds no rounded sums written out by hand.
    model::Model m;
    model::ModelTerm* expected =
        m.multiply(m.fromValues({{0, 1.0}, {1, 1e16}}), m.fromValues({{0, 1e16}, {1, 1.0}}));
    EXPECT_TRUE(model::sameTerms(model::valuesOf(product), model::valuesOf(expected)));
}

}  // namespace
