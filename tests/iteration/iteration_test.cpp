// The fixed-point iteration: the cases that define it, and random systems checked
// against the slow model for every component, every bit and the memory figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "iteration/dense_arena.h"
#include "iteration/vectors.h"
#include "support/program_state.h"

namespace {

using Values = std::vector<TermValue>;
using model::ModelEntry;
using model::ModelSystem;

// Runs small systems through the program's global state and compares each component with
// hand-worked series or with the slow model. An iteration replaces x by A*x + e, starting from x =
// e, where e is 1 in the first component and zero elsewhere. The run helper loads the system,
// creates the vectors, iterates and copies the terms out, in that order; a test that runs it again
// calls SetUp first to start from fresh globals. The arena test at the end needs none of this
// state.
class IterationTest : public ProgramStateTest {
  protected:
    // Runs the program's iteration on the system; returns every component.
    std::vector<Values> run(const ModelSystem& system, std::int32_t iterations) {
        loadSystem(system);
        if (system.empty()) {
            unknownCount = 0;
        }
        iterationCount = iterations;
        createVectors();
        iterate(threadCount, truncationOrder);
        std::vector<Values> components;
        for (VectorSlot* slot = currentVector; slot != nullptr; slot = slot->next) {
            components.push_back(componentTerms(slot->polynomial));
        }
        return components;
    }
};

TEST_F(IterationTest, OneUnknownWithCoefficientTGivesTheGeometricSeries) {
    auto x = run({{{1, {{1, 1.0}}}}}, 3);
    EXPECT_TRUE(model::sameTerms(x[0], {{0, 1.0}, {1, 1.0}, {2, 1.0}, {3, 1.0}}));
    EXPECT_EQ(usedMemory, 64 + 240);
    EXPECT_EQ(console.str(),
              "\n\n\n**************** COMPUTATION IN PROGRESS!!! ****************\n\n");
}

TEST_F(IterationTest, TwoUnknownsExchangeTheirTerms) {
    const ModelSystem system = {{{2, {{1, 1.0}}}}, {{1, {{1, 1.0}}}}};
    // One line per iteration count, for x1 = 1 + t*x2 and x2 = t*x1. Both sides are formed from
    // the previous vector: after two iterations x2 is still t, because it read the x1 = 1 of
    // iteration one. Using the new x1 at once would give t + t^3 too early.
    const std::vector<std::vector<Values>> expected = {
        {{{0, 1.0}}, {}},
        {{{0, 1.0}}, {{1, 1.0}}},
        {{{0, 1.0}, {2, 1.0}}, {{1, 1.0}}},
        {{{0, 1.0}, {2, 1.0}}, {{1, 1.0}, {3, 1.0}}},
    };
    for (std::int32_t k = 0; k < 4; ++k) {
        SetUp();
        auto x = run(system, k);
        ASSERT_EQ(x.size(), 2u);
        EXPECT_TRUE(model::sameTerms(x[0], expected[static_cast<std::size_t>(k)][0])) << k;
        EXPECT_TRUE(model::sameTerms(x[1], expected[static_cast<std::size_t>(k)][1])) << k;
        EXPECT_EQ(usedMemory, model::iterateSystem(system, k).iterationMemory) << k;
    }
}

TEST_F(IterationTest, ProductsThatCancelTheConstantLeaveTheZeroPolynomial) {
    // The only sum is -1*1 + 1 = 0, which must leave no term at all, not a term with coefficient
    // 0. The second iteration then gives -1*0 + 1 = 1.
    auto x = run({{{1, {{0, -1.0}}}}}, 1);
    EXPECT_TRUE(x[0].empty());
    SetUp();
    x = run({{{1, {{0, -1.0}}}}}, 2);
    EXPECT_TRUE(model::sameTerms(x[0], {{0, 1.0}}));
}

TEST_F(IterationTest, NoUnknownsOrNoIterationLeavesE) {
    // Even without unknowns there is one component, and five iterations leave it at 1.
    auto x = run({}, 5);
    ASSERT_EQ(x.size(), 1u);
    EXPECT_TRUE(model::sameTerms(x[0], {{0, 1.0}}));
    SetUp();
    x = run({{{1, {{1, 1.0}}}}, {}}, 0);
    EXPECT_TRUE(model::sameTerms(x[0], {{0, 1.0}}));
    EXPECT_TRUE(x[1].empty());
}

TEST_F(IterationTest, RowsWithoutEntriesKeepTheirStartingSum) {
    // Row 1 has only its starting 1 and row 2 reads just that, giving 2t from the first iteration
    // on. More iterations must not add to either, since each one builds its sums anew.
    const ModelSystem system = {{}, {{1, {{1, 2.0}}}}};
    for (std::int32_t k : {1, 2, 5}) {
        SetUp();
        auto x = run(system, k);
        EXPECT_TRUE(model::sameTerms(x[0], {{0, 1.0}})) << k;
        EXPECT_TRUE(model::sameTerms(x[1], {{1, 2.0}})) << k;
        EXPECT_EQ(usedMemory, model::iterateSystem(system, k).iterationMemory) << k;
    }
}

// Random systems: small exponents (the dense path), exponents in steps, spread and
// extreme ones (the list path), repeated exponents, zero, NaN, infinite and huge
// coefficients.
Values randomCoefficient(std::mt19937& random, int style) {
    std::uniform_int_distribution<int> pick(0, 99);
    // Style 0 gives one or two terms; the other styles give zero to four, so an entry may hold an
    // empty polynomial.
    std::uniform_int_distribution<int> length(0, style == 0 ? 1 : 4);
    const double specials[] = {0.0,
                               -0.0,
                               std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(),
                               1e300,
                               -1e-300};
    Values values;
    for (int n = length(random) + (style == 0 ? 1 : 0); n > 0; --n) {
        // Exponents run from 0 to 3, or from -1 to 2 in style 2. They are neither sorted nor made
        // distinct, so the iteration also meets repeated and unordered ones.
        std::int32_t exponent = pick(random) % 4 - (style == 2 ? 1 : 0);
        if (style == 1) {
            exponent *= 2 + pick(random) % 2;  // components whose exponents step by 2, 3 or 6
        }
        if (style == 3 && pick(random) < 30) {
            // Two factors at the 32-bit maximum already multiply to exponent 4294967294, so sums
            // of exponents need more than 32 bits.
            exponent = pick(random) < 50
                           ? std::numeric_limits<std::int32_t>::max() - pick(random) % 3
                           : 1 << 20;
        }
        // Whole numbers from -3 to 3: zero coefficients occur, and sums of mixed signs often
        // cancel.
        double coefficient = static_cast<double>(pick(random) % 7 - 3);
        if (style >= 2 && pick(random) < 8) {
            coefficient = specials[static_cast<std::size_t>(pick(random)) % 6];
        }
        values.push_back({exponent, coefficient});
    }
    return values;
}

ModelSystem randomSystem(std::mt19937& random, int style) {
    std::uniform_int_distribution<int> unknowns(1, 6);
    std::uniform_int_distribution<int> pick(0, 99);
    ModelSystem system(static_cast<std::size_t>(unknowns(random)));
    for (auto& row : system) {
        // Columns count from 1 and are visited in ascending order, so a row's entries are sorted
        // and distinct. A row may also end up empty.
        for (std::size_t column = 1; column <= system.size(); ++column) {
            if (pick(random) < 55) {
                row.push_back(ModelEntry{static_cast<std::int32_t>(column),
                                         randomCoefficient(random, style)});
            }
        }
    }
    return system;
}

TEST_F(IterationTest, AgreesWithTheModelOnRandomSystems) {
    // The fixed seed repeats the same draws on each run, so the round number in a failure message
    // leads back to its system. Adding or reordering a draw changes the systems of later rounds.
    std::mt19937 random(99);
    std::uniform_int_distribution<int> iterations(0, 7);
    for (int round = 0; round < 2000; ++round) {
        int style = round % 4;
        ModelSystem system = randomSystem(random, style);
        std::int32_t k = iterations(random);
        SetUp();
        auto x = run(system, k);
        model::ModelRun expected = model::iterateSystem(system, k);
        ASSERT_EQ(x.size(), expected.components.size());
        for (std::size_t j = 0; j < x.size(); ++j) {
            ASSERT_TRUE(model::sameTerms(x[j], expected.components[j]))
                << "round " << round << " style " << style << " component " << j + 1;
        }
        ASSERT_EQ(usedMemory, expected.iterationMemory) << "round " << round << " style " << style;
    }
}

// Between two rewinds the arena's slots never overlap, whatever their sizes (some
// larger than a chunk, some that do not fit in what is left of one); after a rewind
// the same requests fit in the chunks already taken.
TEST(DenseArenaTest, SlotsNeverOverlapAndARewoundArenaReusesItsChunks) {
    const std::vector<std::size_t> sizes{1, 4095, 2, 5000, 3000, 0, 7000, 17, 4096, 20000, 3};
    DenseArena arena;
    std::size_t chunksTaken = 0;
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<double*> taken;
        for (std::size_t request = 0; request < sizes.size(); ++request) {
            double* slots = takeSlots(arena, sizes[request]);
            // Each request fills its slots with its own number, so a later overlapping request
            // would overwrite an earlier mark. A request for 0 slots must still give one that can
            // be written, hence the max with 1.
            std::fill(slots, slots + std::max<std::size_t>(sizes[request], 1),
                      static_cast<double>(request));
            // The pointers are kept while more slots are taken, so adding a chunk must not move
            // the earlier ones.
            taken.push_back(slots);
        }
        // Checking waits until all requests have written; checked one by one, an overlap with a
        // later request would go unseen.
        for (std::size_t request = 0; request < sizes.size(); ++request) {
            const double* slots = taken[request];
            auto written = [&](double value) { return value == static_cast<double>(request); };
            EXPECT_TRUE(
                std::all_of(slots, slots + std::max<std::size_t>(sizes[request], 1), written))
                << "pass " << pass << " request " << request;
        }
        // The first pass sets the chunk count that the two passes after a rewind must match.
        if (pass == 0) {
            chunksTaken = arena.chunks.size();
        }
        EXPECT_EQ(arena.chunks.size(), chunksTaken) << "pass " << pass;
        rewindArena(arena);
    }
}

}  // namespace
