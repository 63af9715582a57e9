// Ordered insertion of Terms and the bulk builder that must agree with it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "support/program_state.h"

namespace {

using Values = std::vector<TermValue>;
constexpr std::int32_t minExponent = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t maxExponent = std::numeric_limits<std::int32_t>::max();

class InsertTermTest : public ProgramStateTest {};

// One row of the table: inserted is the order of the insertTerm calls, expected the order of the
// finished list.
struct InsertCase {
    const char* name;
    Values inserted;
    Values expected;
};

// Terms with equal exponents end up newest first: inserting 1.0, 2.0 and 3.0 at exponent 4 leaves
// 3.0, 2.0, 1.0. Insertion neither merges equal exponents nor drops zeros, unlike the sum and
// product.
TEST_F(InsertTermTest, PlacesEachTermInFrontOfTheFirstNotSmallerExponent) {
    const std::vector<InsertCase> cases = {
        {"into empty list", {{5, 1.0}}, {{5, 1.0}}},
        {"mixed order",
         {{3, 1.0}, {1, 2.0}, {3, 5.0}, {2, -1.0}},
         {{1, 2.0}, {2, -1.0}, {3, 5.0}, {3, 1.0}}},
        {"equal to first goes first", {{1, 1.0}, {1, 2.0}}, {{1, 2.0}, {1, 1.0}}},
        {"greater than all appends",
         {{1, 1.0}, {2, 2.0}, {9, 3.0}},
         {{1, 1.0}, {2, 2.0}, {9, 3.0}}},
        {"equal to interior run",
         {{1, 1.0}, {4, 1.0}, {4, 2.0}, {7, 0.0}, {4, 3.0}},
         {{1, 1.0}, {4, 3.0}, {4, 2.0}, {4, 1.0}, {7, 0.0}}},
        {"signed order", {{0, 1.0}, {-1, 2.0}, {-2, 3.0}}, {{-2, 3.0}, {-1, 2.0}, {0, 1.0}}},
        {"extreme exponents",
         {{maxExponent, 1.0}, {0, 2.0}, {minExponent, 3.0}, {maxExponent, 4.0}},
         {{minExponent, 3.0}, {0, 2.0}, {maxExponent, 4.0}, {maxExponent, 1.0}}},
        {"zero coefficients kept", {{2, 0.0}, {1, -0.0}}, {{1, -0.0}, {2, 0.0}}},
    };
    for (const InsertCase& c : cases) {
        usedMemory = 0;
        Polynomial list = listOf(c.inserted);
        EXPECT_TRUE(model::sameTerms(model::valuesOf(list), c.expected)) << c.name;
        // Each insertion is charged 24, whatever its coefficient, and releasing the list must give
        // back exactly that amount.
        EXPECT_EQ(usedMemory, 24 * static_cast<std::int64_t>(c.inserted.size())) << c.name;
        releaseTerms(list);
        EXPECT_EQ(usedMemory, 0) << c.name;
    }
}

TEST_F(InsertTermTest, ReturnsTheNewTermOnlyWhenItBecomesFirst) {
    Polynomial list = nullptr;
    Polynomial first = insertTerm(&list, 2, 1.0);
    list = first;
    // Exponent 3 belongs behind the 2, so the call returns the unchanged head and not the Term it
    // made.
    EXPECT_EQ(insertTerm(&list, 3, 1.0), first);
    // An equal exponent goes in front, so this Term becomes the head and links to the old one.
    Polynomial front = insertTerm(&list, 2, 7.0);
    EXPECT_NE(front, first);
    EXPECT_EQ(front->coefficient, 7.0);
    EXPECT_EQ(front->next, first);
}

TEST_F(InsertTermTest, StoresNonFiniteCoefficientsUnchanged) {
    Polynomial list = listOf({{1, std::numeric_limits<double>::quiet_NaN()},
                              {0, -std::numeric_limits<double>::infinity()}});
    // The infinity was inserted second but has the smaller exponent 0, so it is read first.
    EXPECT_TRUE(std::isinf(list->coefficient));
    EXPECT_TRUE(std::isnan(list->next->coefficient));
}

TEST_F(InsertTermTest, BulkBuilderGivesTheListOfRepeatedInsertion) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> exponent(-4, 4);
    std::uniform_int_distribution<int> length(0, 30);
    for (int round = 0; round < 300; ++round) {
        Values values;
        for (int n = length(random); n > 0; --n) {
            // The coefficient is the term's position in the input, so no two are equal and a wrong
            // order among repeated exponents shows up in the comparison.
            values.push_back({exponent(random), static_cast<double>(values.size())});
        }
        usedMemory = 0;
        Polynomial inserted = listOf(values);
        std::int64_t insertedMemory = usedMemory;
        Polynomial built = buildPolynomial(values);
        ASSERT_TRUE(model::sameTerms(model::valuesOf(built), model::valuesOf(inserted)));
        // The counter was not reset between the two builds, so double the first amount means that
        // the bulk builder charges the same as repeated insertion.
        EXPECT_EQ(usedMemory, 2 * insertedMemory);
        releaseTerms(inserted);
        releaseTerms(built);
    }
}

TEST_F(InsertTermTest, DiscardKeepsTheAccountingReleaseLowersIt) {
    Polynomial a = listOf({{1, 1.0}, {2, 2.0}});
    Polynomial b = listOf({{1, 1.0}});
    discardTerms(a);
    // Three Terms at 24 each: discarding the two of a leaves their 48 counted, and only the
    // release of b takes its 24 off.
    EXPECT_EQ(usedMemory, 72);
    releaseTerms(b);
    EXPECT_EQ(usedMemory, 48);
}

}  // namespace
