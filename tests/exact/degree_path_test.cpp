// The exact run degree by degree against the iteration: the same plan with the degree
// path switched off gives the same residues for every prime and the same series, on
// random systems of every shape the degree path meets; and the plan goes degree by
// degree exactly when every kept term is final and that is the less work.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "exact/exact_plan_data.h"
#include "support/exact_state.h"
#include "support/process.h"

namespace {

using model::ModelEntry;
using model::ModelSystem;

class ExactDegreeTest : public ExactStateTest {
  protected:
    // The same system planned with the degree path ruled out: the iteration, with the
    // same bound and so the same primes.
    ExactPlan iterationPlan() const {
        ExactPlan iteration;
        std::string problem;
        EXPECT_TRUE(planExactIteration(installedSystem(),
                                       {iterationCount, truncationOrder, threadCount, nullptr},
                                       iteration, &problem)) << problem;
        EXPECT_FALSE(iteration.data->solveByDegree);
        EXPECT_EQ(iteration.primes, plan.primes);
        return iteration;
    }
};

// The shapes of the random systems.
enum class Shape {
    general,    // exponents 1..4, coefficients -3..3
    unitSigns,  // coefficients -1 and 1 only: the add and subtract without a product
    limits,     // coefficients near the 32-bit limits: many primes
    odd,        // odd exponents only, as in the odd-width strips: stride 2, two classes
    highOnly,   // exponents 2..5 only: m = 2
    multiples,  // exponents 3, 6 and 9: stride 3, one class
};
constexpr Shape shapes[] = {Shape::general, Shape::unitSigns, Shape::limits,
                            Shape::odd,     Shape::highOnly,  Shape::multiples};

TermValue randomTerm(std::mt19937& random, Shape shape) {
    std::uniform_int_distribution<int> pick(0, 99);
    std::int32_t exponent = 1 + pick(random) % 4;
    double coefficient = static_cast<double>(pick(random) % 7 - 3);
    switch (shape) {
        case Shape::general:
            break;
        case Shape::unitSigns:
            coefficient = pick(random) < 50 ? 1.0 : -1.0;
            break;
        case Shape::limits: {
            const double limits[] = {2147483647.0, -2147483648.0, -2147483647.0, 1.0, -1.0};
            coefficient = limits[pick(random) % 5];
            break;
        }
        case Shape::odd:
            exponent = 2 * (pick(random) % 3) + 1;
            break;
        case Shape::highOnly:
            exponent = 2 + pick(random) % 4;
            break;
        case Shape::multiples:
            exponent = 3 * (1 + pick(random) % 3);
            break;
    }
    return {exponent, coefficient};
}

// Up to 6 unknowns; a row may have no entries, and an entry's terms may cancel.
ModelSystem randomSystem(std::mt19937& random, Shape shape) {
    std::uniform_int_distribution<int> pick(0, 99);
    ModelSystem system(static_cast<std::size_t>(1 + pick(random) % 6));
    for (auto& row : system) {
        if (pick(random) < 15) {
            continue;  // a row without entries
        }
        for (std::size_t column = 1; column <= system.size(); ++column) {
            if (pick(random) < 45) {
                continue;
            }
            std::vector<TermValue> terms;
            for (int n = pick(random) % 3; n >= 0; --n) {
                terms.push_back(randomTerm(random, shape));
            }
            row.push_back(ModelEntry{static_cast<std::int32_t>(column), terms});
        }
    }
    return system;
}

std::int64_t smallestExponent(const ModelSystem& system) {
    std::int64_t smallest = 0;
    for (const auto& row : system) {
        for (const ModelEntry& entry : row) {
            for (const TermValue& term : entry.polynomial) {
                if (smallest == 0 || term.exponent < smallest) {
                    smallest = term.exponent;
                }
            }
        }
    }
    return smallest;
}

// The residues by exponent, zeros left out: the pass degree by degree keeps every
// exponent of x1's class up to the order, the iteration its window alone.
std::map<std::int64_t, std::uint64_t> residuesByExponent(const PrimeResidues& set) {
    std::map<std::int64_t, std::uint64_t> byExponent;
    for (std::size_t slot = 0; slot < set.residues.size(); ++slot) {
        if (set.residues[slot] != 0) {
            byExponent[set.lowExponent + static_cast<std::int64_t>(slot) * set.stride] =
                set.residues[slot];
        }
    }
    return byExponent;
}

void expectSameResidues(const PrimeResidues& a, const PrimeResidues& b, const std::string& what) {
    EXPECT_EQ(a.stride, b.stride) << what;
    EXPECT_EQ(residuesByExponent(a), residuesByExponent(b)) << what;
}

TEST_F(ExactDegreeTest, EveryPrimeAndTheSeriesEqualTheIterationsOnRandomSystems) {
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> orders(0, 40);
    std::uniform_int_distribution<int> extra(0, 6);
    int byDegree = 0;
    int strided = 0;
    std::size_t mostPrimes = 0;
    for (int round = 0; round < 600; ++round) {
        Shape shape = shapes[static_cast<std::size_t>(round) % std::size(shapes)];
        ModelSystem system = randomSystem(random, shape);
        std::int64_t m = smallestExponent(system);
        std::int64_t order = orders(random);
        // Just enough iterations, or more than needed.
        auto k = static_cast<std::int32_t>((m > 0 ? order / m : 0) + (round % 2) * extra(random));
        std::int32_t threads = 1 + round % 4;
        SetUp();
        ASSERT_TRUE(runSystem(system, k, order, threads)) << round;
        if (!plan.data->solveByDegree) {
            continue;
        }
        ++byDegree;
        strided += plan.data->stride > 1 ? 1 : 0;
        mostPrimes = std::max(mostPrimes, plan.primes.size());
        std::string what = "round " + std::to_string(round);
        std::vector<ExactTerm> degreeSeries = exactSeries;
        ExactPlan iteration = iterationPlan();
        for (std::size_t index = 0; index < plan.primes.size(); ++index) {
            // The first prime on a team of threads, then one thread.
            std::int32_t team = index == 0 ? threads : 1;
            expectSameResidues(runPrime(plan, index, team), runPrime(iteration, index, 1),
                               what + " prime " + std::to_string(index));
        }
        exactSeries = iterateExact(iteration, threadCount);
        ASSERT_EQ(degreeSeries.size(), exactSeries.size()) << what;
        for (std::size_t i = 0; i < exactSeries.size(); ++i) {
            EXPECT_EQ(degreeSeries[i].exponent, exactSeries[i].exponent) << what;
            EXPECT_EQ(degreeSeries[i].coefficient, exactSeries[i].coefficient) << what;
        }
        EXPECT_EQ(exactSeriesAsMap(), model::iterateExactly(system, k, order)[0]) << what;
    }
    EXPECT_GT(byDegree, 300);
    EXPECT_GT(strided, 60);
    EXPECT_GE(mostPrimes, 8u);
}

// The domino strip of width 5 holds one parity per component: stride 2, rows of both
// classes, on teams of threads.
TEST_F(ExactDegreeTest, AStripOfOddWidthOnEveryThreadCount) {
    std::string strip = dominoStripText(5);
    std::vector<ExactTerm> first;
    for (std::int32_t threads : {1, 2, 3, 7}) {
        SetUp();
        ASSERT_TRUE(readSystemText(strip, "w5.gf"));
        ASSERT_TRUE(runLoaded(60, 60, threads));
        ASSERT_TRUE(plan.data->solveByDegree);
        ASSERT_EQ(plan.data->stride, 2);
        ExactPlan iteration = iterationPlan();
        for (std::size_t index = 0; index < plan.primes.size(); ++index) {
            expectSameResidues(runPrime(plan, index, threads), runPrime(iteration, index, threads),
                               "threads " + std::to_string(threads));
        }
        if (threads == 1) {
            first = exactSeries;
        }
        ASSERT_EQ(exactSeries.size(), first.size());
        for (std::size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(exactSeries[i].exponent, first[i].exponent);
            EXPECT_EQ(exactSeries[i].coefficient, first[i].coefficient);
        }
    }
    // The counts of the 5 x n rectangles: 0 for odd n, 1, 8, 95, 1183 ... for even n.
    std::vector<mpz_class> counts = model::dominoTilingCounts(5, 60);
    for (const ExactTerm& term : first) {
        EXPECT_EQ(term.coefficient, counts.at(static_cast<std::size_t>(term.exponent)));
    }
    EXPECT_EQ(first.size(), 31u);
}

TEST_F(ExactDegreeTest, TheDegreePathIsTakenExactlyWhenEveryKeptTermIsFinalAndItPays) {
    // Every unknown but x1 unreachable, each read at degrees it never writes.
    ModelSystem lonely(13);
    lonely[0] = {{1, {{1, 1.0}}}};
    for (std::size_t row = 1; row < lonely.size(); ++row) {
        lonely[row] = {{static_cast<std::int32_t>(row + 1), {{1, 1.0}}}};
    }
    struct Case {
        const char* name;
        ModelSystem system;
        std::int32_t iterations;
        std::int64_t order;
        bool byDegree;
        std::size_t layers;
    };
    const std::vector<Case> cases = {
        {"just enough iterations", {{{1, {{1, 1.0}, {3, 2.0}}}}}, 10, 10, true, 4},
        {"more than enough", {{{1, {{1, 1.0}, {3, 2.0}}}}}, 50, 10, true, 4},
        {"one iteration short", {{{1, {{1, 1.0}, {3, 2.0}}}}}, 9, 10, false, 0},
        {"m = 2, just enough", {{{1, {{2, 1.0}, {5, 1.0}}}}}, 5, 11, true, 6},
        {"m = 2, one short", {{{1, {{2, 1.0}, {5, 1.0}}}}}, 4, 11, false, 0},
        {"terms beyond the order", {{{1, {{1, 1.0}, {30, 1.0}}}}}, 8, 8, true, 9},
        {"no order", {{{1, {{1, 1.0}}}}}, 10, -1, false, 0},
        {"a constant term", {{{1, {{0, 1.0}, {1, 1.0}}}}}, 10, 10, false, 0},
        {"no term at all", {{}}, 10, 10, false, 0},
        {"a ring of 1001 layers, one component", {{{1, {{1000, 1.0}}}}}, 3, 3000, true, 1001},
        {"unknowns that x1 never reaches", lonely, 10, 10, true, 2},
        {"the same, cut later", lonely, 200, 200, true, 2},
        {"lists of terms", {{{1, {{1, 1.0}, {1 << 30, 1.0}}}}}, 2, -1, false, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_TRUE(runSystem(c.system, c.iterations, c.order)) << c.name;
        EXPECT_EQ(plan.data->solveByDegree, c.byDegree) << c.name;
        if (c.byDegree) {
            EXPECT_EQ(plan.data->degreeLayers, c.layers) << c.name;
        }
        EXPECT_EQ(exactSeriesAsMap(), model::iterateExactly(c.system, c.iterations, c.order)[0])
            << c.name;
    }
}

// The estimate's count of one prime's multiply-adds, from the matrix alone.
TEST_F(ExactDegreeTest, TheShapeCountsOneMultiplyAddPerTermAndDegreeOfItsRowsClass) {
    struct Case {
        const char* name;
        ModelSystem system;
        std::int64_t order;
        double multiplyAdds;
        std::int64_t stride;
        std::int64_t x1Slots;
    };
    const std::vector<Case> cases = {
        // t at degrees 1..10, 2t^3 at 3..10
        {"one row", {{{1, {{1, 1.0}, {3, 2.0}}}}}, 10, 10 + 8, 1, 11},
        // x1 at the even degrees 2..10, x2 at the odd ones 1..9
        {"two classes", {{{2, {{1, 1.0}}}}, {{1, {{1, 1.0}}}}}, 10, 5 + 5, 2, 6},
        // t^3 and t^6 at the multiples of 3 from 3 and from 6 up to 11
        {"stride 3", {{{1, {{3, 1.0}, {6, -1.0}}}}}, 11, 3 + 2, 3, 4},
        // a term beyond the order, and one whose coefficients cancel
        {"terms that never count",
         {{{1, {{1, 1.0}, {9, 1.0}}}, {2, {{2, 1.0}, {2, -1.0}}}}, {}},
         4,
         4,
         1,
         5},
    };
    for (const Case& c : cases) {
        SetUp();
        loadSystem(c.system);
        DegreeSolveShape shape;
        ASSERT_TRUE(degreeSolveShape(installedSystem(), c.order, shape)) << c.name;
        EXPECT_EQ(shape.multiplyAddsPerPrime, c.multiplyAdds) << c.name;
        EXPECT_EQ(shape.stride, c.stride) << c.name;
        EXPECT_EQ(shape.x1Slots, c.x1Slots) << c.name;
    }
    SetUp();
    loadSystem({{{1, {{1, 0.5}}}}});
    DegreeSolveShape shape;
    EXPECT_FALSE(degreeSolveShape(installedSystem(), 10, shape));  // not a whole number
}

TEST_F(ExactDegreeTest, TheMemoryFigureCountsTheRingInPlaceOfTheVectors) {
    // x1 = 1 + t x1 cut at t^3 after 3 iterations: 1 row, 1 entry, 1 term; a ring of
    // 2 layers of one residue; x1's 4 exponents for one prime, products of one limb.
    ASSERT_TRUE(runSystem({{{1, {{1, 1.0}}}}}, 3, 3));
    ASSERT_TRUE(plan.data->solveByDegree);
    ASSERT_EQ(plan.primes.size(), 1u);
    EXPECT_EQ(usedMemory, (8 + 16 + 24) + 8 * 2 * 1 + 8 * 4 * 1 + 8 * 4 * 1);
}

TEST_F(ExactDegreeTest, TheObserverSeesTheIterationsWorthOfEveryPrime) {
    ASSERT_TRUE(runSystem({{{1, {{1, 1000.0}, {2, 7.0}}}}}, 40, 40, 3));
    ASSERT_TRUE(plan.data->solveByDegree);
    ObservedProgress seen = observeRun();
    EXPECT_TRUE(seen.rising);
    EXPECT_EQ(seen.total, static_cast<std::int32_t>(plan.primes.size()) * 40);
    EXPECT_EQ(seen.done, seen.total);
}

}  // namespace
