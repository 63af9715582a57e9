// The exact mode's iteration: the cases that define it, and random systems checked
// against the GMP term-list model, with and without truncation, on 1 and several
// threads; where the double iteration is exact, the two agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <random>

#include "exact/exact_plan_data.h"
#include "exact/work_schedule.h"
#include "iteration/vectors.h"
#include "support/exact_state.h"

namespace {

using model::ExactPolynomial;
using model::ModelEntry;
using model::ModelSystem;

class ExactRunTest : public ExactStateTest {};

ExactPolynomial polynomial(std::initializer_list<std::pair<std::int64_t, const char*>> terms) {
    ExactPolynomial result;
    for (const auto& [exponent, digits] : terms) {
        result[exponent] = mpz_class(digits);
    }
    return result;
}

TEST_F(ExactRunTest, DefiningCases) {
    const std::int32_t max = std::numeric_limits<std::int32_t>::max();
    const double min = std::numeric_limits<std::int32_t>::min();
    struct Case {
        const char* name;
        ModelSystem system;
        std::int32_t iterations;
        std::int64_t order;
        ExactPolynomial x1;
    };
    const Case cases[] = {
        {"geometric",
         {{{1, {{1, 1.0}}}}},
         3,
         -1,
         polynomial({{0, "1"}, {1, "1"}, {2, "1"}, {3, "1"}})},
        {"geometric cut", {{{1, {{1, 1.0}}}}}, 9, 2, polynomial({{0, "1"}, {1, "1"}, {2, "1"}})},
        {"no iteration", {{{1, {{1, 5.0}}}}}, 0, -1, polynomial({{0, "1"}})},
        {"no unknowns", {}, 4, -1, polynomial({{0, "1"}})},
        {"cancels to zero", {{{1, {{0, -1.0}}}}}, 1, -1, {}},
        {"cancels back", {{{1, {{0, -1.0}}}}}, 2, -1, polynomial({{0, "1"}})},
        {"row without entries", {{}, {{1, {{1, 2.0}}}}}, 5, -1, polynomial({{0, "1"}})},
        {"exchange",
         {{{2, {{1, 1.0}}}}, {{1, {{1, 1.0}}}}},
         3,
         -1,
         polynomial({{0, "1"}, {2, "1"}})},
        {"repeated exponents merge",
         {{{1, {{1, 2.0}, {1, -2.0}, {2, 3.0}, {2, 0.0}}}}},
         2,
         -1,
         polynomial({{0, "1"}, {2, "3"}, {4, "9"}})},
        {"negative exponents",
         {{{1, {{-3, 2.0}}}}},
         3,
         -1,
         polynomial({{-9, "8"}, {-6, "4"}, {-3, "2"}, {0, "1"}})},
        {"32-bit limits",
         {{{1, {{max, min}}}}},
         3,
         -1,
         polynomial({{0, "1"},
                     {2147483647, "-2147483648"},
                     {4294967294, "4611686018427387904"},
                     {6442450941, "-9903520314283042199192993792"}})},
        {"no wrap of exponents",
         {{{1, {{max, 1.0}}}}},
         2,
         -1,
         polynomial({{0, "1"}, {2147483647, "1"}, {4294967294, "1"}})},
        {"largest coefficient squared",
         {{{1, {{1, static_cast<double>(max)}}}}},
         2,
         -1,
         polynomial({{0, "1"}, {1, "2147483647"}, {2, "4611686014132420609"}})},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_TRUE(runSystem(c.system, c.iterations, c.order)) << c.name;
        EXPECT_EQ(exactSeriesAsMap(), c.x1) << c.name;
        EXPECT_TRUE(exactSeriesIsWellFormed()) << c.name;
    }
}

TEST_F(ExactRunTest, LongRunsWithLargeExponentsOrACut) {
    // 1000 iterations of x1 = 1 + t^(2^31 - 1) x1: exponents up to 1000 (2^31 - 1).
    ASSERT_TRUE(runSystem({{{1, {{2147483647, 1.0}}}}}, 1000));
    ExactPolynomial expected;
    for (std::int64_t k = 0; k <= 1000; ++k) {
        expected[k * 2147483647] = 1;
    }
    EXPECT_EQ(exactSeriesAsMap(), expected);
    // 100000 iterations of x1 = 1 + 2t x1 cut at t^5: the bound sees the cut, one prime.
    ASSERT_TRUE(runSystem({{{1, {{1, 2.0}}}}}, 100000, 5));
    EXPECT_EQ(exactSeriesAsMap(),
              polynomial({{0, "1"}, {1, "2"}, {2, "4"}, {3, "8"}, {4, "16"}, {5, "32"}}));
    EXPECT_EQ(plan.primes.size(), 1u);
    // Negative exponents down to -1000 * 2^31.
    ASSERT_TRUE(runSystem({{{1, {{-2147483647 - 1, -1.0}}}}}, 1000));
    expected.clear();
    for (std::int64_t k = 0; k <= 1000; ++k) {
        expected[-k * 2147483648] = k % 2 == 0 ? 1 : -1;
    }
    EXPECT_EQ(exactSeriesAsMap(), expected);
}

// Random systems in several styles: small exponents and coefficients; coefficients
// near the 32-bit limits; negative exponents; exponents that are large multiples of
// one number (windows with a large stride); and exponents so spread out that the
// components are held as lists.
std::vector<TermValue> randomPolynomial(std::mt19937& random, int style) {
    std::uniform_int_distribution<int> pick(0, 99);
    std::vector<TermValue> terms;
    for (int n = pick(random) % (style == 0 ? 2 : 4); n >= 0; --n) {
        std::int32_t exponent = pick(random) % 4;
        double coefficient = static_cast<double>(pick(random) % 7 - 3);
        if (style == 1) {
            const double limits[] = {2147483647.0, -2147483648.0, -2147483647.0, 65536.0, 1.0};
            coefficient = limits[pick(random) % 5];
        } else if (style == 2) {
            exponent -= 2;
        } else if (style == 3) {
            exponent = (pick(random) % 5 - 1) * 715827882;  // up to 3 * 715827882 = 2^31 - 2
        } else if (style == 4 && pick(random) < 30) {
            exponent = pick(random) < 50 ? std::numeric_limits<std::int32_t>::max()
                                         : std::numeric_limits<std::int32_t>::min();
        }
        terms.push_back({exponent, coefficient});
    }
    return terms;
}

ModelSystem randomSystem(std::mt19937& random, int style) {
    std::uniform_int_distribution<int> unknowns(0, 5);
    std::uniform_int_distribution<int> pick(0, 99);
    ModelSystem system(static_cast<std::size_t>(unknowns(random)));
    for (auto& row : system) {
        for (std::size_t column = 1; column <= system.size(); ++column) {
            if (pick(random) < 50) {
                row.push_back(
                    ModelEntry{static_cast<std::int32_t>(column), randomPolynomial(random, style)});
            }
        }
    }
    return system;
}

TEST_F(ExactRunTest, AgreesWithTheModelOnRandomSystems) {
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> iterations(0, 6);
    std::uniform_int_distribution<int> orders(-1, 8);
    int listRuns = 0;
    for (int round = 0; round < 1500; ++round) {
        int style = round % 5;
        ModelSystem system = randomSystem(random, style);
        std::int32_t k = iterations(random);
        std::int64_t order = style == 2 ? -1 : orders(random);
        std::int32_t threads = 1 + round % 3 * 2;
        SetUp();
        std::string problem;
        ASSERT_TRUE(runSystem(system, k, order, threads, &problem))
            << "round " << round << ": " << problem;
        listRuns += plan.data->sparse ? 1 : 0;
        std::vector<ExactPolynomial> expected = model::iterateExactly(system, k, order);
        ASSERT_EQ(exactSeriesAsMap(), expected[0])
            << "round " << round << " style " << style << " k " << k << " order " << order;
        ASSERT_TRUE(exactSeriesIsWellFormed()) << "round " << round;
    }
    EXPECT_GT(listRuns, 50);
}

// Longer runs with coefficients near the 32-bit limits: many primes and their
// rebuilding, with and without a cut, on several threads.
TEST_F(ExactRunTest, LongerRunsAgreeWithTheModel) {
    std::mt19937 random(17);
    std::uniform_int_distribution<int> iterations(8, 20);
    std::uniform_int_distribution<int> orders(-1, 30);
    std::size_t mostPrimes = 0;
    for (int round = 0; round < 60; ++round) {
        ModelSystem system = randomSystem(random, round % 2 == 0 ? 1 : 0);
        std::int32_t k = iterations(random);
        std::int64_t order = orders(random);
        SetUp();
        ASSERT_TRUE(runSystem(system, k, order, 1 + round % 4));
        std::vector<ExactPolynomial> expected = model::iterateExactly(system, k, order);
        ASSERT_EQ(exactSeriesAsMap(), expected[0]) << "round " << round;
        mostPrimes = std::max(mostPrimes, plan.primes.size());
    }
    EXPECT_GE(mostPrimes, 8u);
}

TEST_F(ExactRunTest, ThreadsChangeNeitherTheSeriesNorTheMemoryFigure) {
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        ModelSystem system = randomSystem(random, round % 4);
        std::vector<ExactTerm> first;
        std::int64_t firstMemory = 0;
        for (std::int32_t threads : {1, 2, 3, 8}) {
            SetUp();
            ASSERT_TRUE(runSystem(system, 5, round % 2 == 0 ? -1 : 6, threads));
            if (threads == 1) {
                first = exactSeries;
                firstMemory = usedMemory;
                continue;
            }
            ASSERT_EQ(exactSeries.size(), first.size()) << round;
            for (std::size_t i = 0; i < first.size(); ++i) {
                ASSERT_EQ(exactSeries[i].exponent, first[i].exponent) << round;
                ASSERT_EQ(exactSeries[i].coefficient, first[i].coefficient) << round;
            }
            ASSERT_EQ(usedMemory, firstMemory) << round;
        }
    }
}

TEST_F(ExactRunTest, EqualsTheDoubleSeriesWhereEveryValueIsExactInADouble) {
    std::mt19937 random(11);
    int compared = 0;
    for (int round = 0; round < 600; ++round) {
        ModelSystem system = randomSystem(random, round % 2 == 0 ? 0 : 2);
        std::int32_t k = static_cast<std::int32_t>(round % 9);
        if (model::largestAbsoluteValue(system, k) >= mpz_class(1) << 53) {
            continue;
        }
        SetUp();
        ASSERT_TRUE(runSystem(system, k));
        std::vector<ExactTerm> exact = exactSeries;
        createVectors();
        iterate(threadCount, truncationOrder);
        std::vector<TermValue> doubles = componentTerms(currentVector->polynomial);
        ASSERT_EQ(doubles.size(), exact.size()) << round;
        for (std::size_t i = 0; i < exact.size(); ++i) {
            ASSERT_EQ(doubles[i].exponent, exact[i].exponent) << round;
            ASSERT_EQ(mpz_class(doubles[i].coefficient), exact[i].coefficient) << round;
        }
        ++compared;
    }
    EXPECT_GT(compared, 500);
}

// The bound that decides the number of primes holds for every coefficient of x1.
TEST_F(ExactRunTest, TheBoundHoldsAndIsClose) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> orders(-1, 6);
    for (int round = 0; round < 400; ++round) {
        ModelSystem system = randomSystem(random, round % 4);
        std::int32_t k = static_cast<std::int32_t>(round % 7);
        std::int64_t order = round % 4 == 2 ? -1 : orders(random);
        SetUp();
        ASSERT_TRUE(runSystem(system, k, order));
        mpz_class limit = mpz_class(1) << static_cast<mp_bitcnt_t>(plan.data->boundBits);
        std::vector<ExactPolynomial> expected = model::iterateExactly(system, k, order);
        for (const auto& term : expected[0]) {
            ASSERT_LT(abs(term.second), limit) << "round " << round;
        }
    }
    // x1 = 1 + (t + t^2) x1 cut at t^40 after 40 iterations: the coefficients are the
    // Fibonacci numbers, the largest 165580141 < 2^28; the bound is that of the sum of
    // the absolute values of the coefficients of t + t^2, 2^40 and a little. Without the
    // cut, after 40 iterations the largest is C(40, 20) < 2^37.
    ASSERT_TRUE(runSystem({{{1, {{1, 1.0}, {2, 1.0}}}}}, 40, 40));
    EXPECT_EQ(exactSeries.back().coefficient, 165580141);
    EXPECT_LE(plan.data->boundBits, 43);
}

TEST_F(ExactRunTest, ExponentsTooSpreadForWindowsAreHeldAsLists) {
    // Windows from t to t^(3 * 2^30) would hold 3 * 2^30 slots: lists of terms instead.
    const ModelSystem spread = {{{1, {{1, 1.0}, {1 << 30, -1.0}}}, {2, {{0, 3.0}}}},
                                {{1, {{-5, 1.0}, {1 << 29, 2.0}}}}};
    for (std::int64_t order : {-1, 1 << 30}) {
        for (std::int32_t threads : {1, 3}) {
            ASSERT_TRUE(runSystem(spread, 3, order, threads));
            EXPECT_EQ(exactSeriesAsMap(), model::iterateExactly(spread, 3, order)[0]);
            EXPECT_TRUE(exactSeriesIsWellFormed());
        }
    }
    // The same spread cut by a small order fits in windows.
    ASSERT_TRUE(runSystem({{{1, {{1, 1.0}, {1 << 30, 1.0}}}}}, 3, 10, 1));
    EXPECT_EQ(exactSeriesAsMap(), polynomial({{0, "1"}, {1, "1"}, {2, "1"}, {3, "1"}}));
}

TEST_F(ExactRunTest, RefusesListsThatWouldOutgrowMemory) {
    // 1000 terms, far apart: x1 holds about 500000 terms after 2 iterations, and the
    // third would form about 5 * 10^8 products, more than the 2^27 a list may hold.
    std::vector<TermValue> terms;
    for (std::int32_t i = 0; i < 1000; ++i) {
        terms.push_back({i * (1 << 20) + i * i, 1.0});
    }
    ASSERT_TRUE(runSystem({{{1, terms}}}, 2));
    EXPECT_GT(exactSeries.size(), 400000u);
    std::string problem;
    ASSERT_FALSE(runSystem({{{1, terms}}}, 3, -1, 1, &problem));
    EXPECT_EQ(problem,
              "the exponents spread too far for the exact mode: a solution vector would hold "
              "more than 134217728 terms");
}

TEST_F(ExactRunTest, PrimesByHandEqualTheWholeRun) {
    const ModelSystem system = {{{1, {{1, 1.0}}}, {2, {{1, 3.0}}}},
                                {{1, {{1, -2147483648.0}}}, {2, {{2, 2147483647.0}}}}};
    ASSERT_TRUE(runSystem(system, 12, -1, 2));
    std::vector<ExactTerm> whole = exactSeries;
    std::int64_t memory = usedMemory;
    ASSERT_GT(plan.primes.size(), 2u);
    std::vector<PrimeResidues> residues;
    for (std::size_t index = 0; index < plan.primes.size(); ++index) {
        residues.push_back(runPrime(plan, index, static_cast<std::int32_t>(1 + index % 3)));
    }
    exactSeries = combineResidues(plan, residues);
    ASSERT_EQ(exactSeries.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(exactSeries[i].exponent, whole[i].exponent);
        EXPECT_EQ(exactSeries[i].coefficient, whole[i].coefficient);
    }
    EXPECT_EQ(exactMemoryFigure(plan), memory);
    EXPECT_EQ(exactSeriesAsMap(), model::iterateExactly(system, 12)[0]);
    // A share of the primes, in any order, as one of several processes would run it.
    std::vector<std::size_t> share = {2, 0};
    for (std::int32_t threads : {1, 2, 5}) {
        std::vector<PrimeResidues> some = runPrimes(plan, share, threads);
        ASSERT_EQ(some.size(), 2u);
        EXPECT_EQ(some[0].residues, residues[2].residues) << threads;
        EXPECT_EQ(some[1].residues, residues[0].residues) << threads;
        EXPECT_EQ(some[0].lowExponent, residues[2].lowExponent);
        EXPECT_EQ(some[0].stride, residues[2].stride);
    }
}

TEST_F(ExactRunTest, TheMemoryFigureCountsTheSystemTheVectorsTheResiduesAndTheLimbs) {
    // x1 = 1 + t x1, 3 iterations: 1 row, 1 entry, 1 term; the vectors hold at most
    // 4 residues; x1's window has 4 exponents, one prime, products of one limb.
    ASSERT_TRUE(runSystem({{{1, {{1, 1.0}}}}}, 3));
    ASSERT_EQ(plan.primes.size(), 1u);
    EXPECT_EQ(usedMemory, (8 + 16 + 24) + 2 * (8 * 4 + 16 * 1) + 8 * 4 * 1 + 8 * 4 * 1);
    // Held as lists, x1 = 1 + (t + t^(2^30)) x1 after 1 iteration: 3 terms of 16 bytes
    // and 8 bytes per component in each vector.
    ASSERT_TRUE(runSystem({{{1, {{1, 1.0}, {1 << 30, 1.0}}}}}, 1));
    ASSERT_TRUE(plan.data->sparse);
    EXPECT_EQ(usedMemory, (8 + 16 + 48) + 2 * (16 * 3 + 8 * 1) + 8 * 3 * 1 + 8 * 3 * 1);
}

TEST_F(ExactRunTest, TheObserverSeesEveryIterationOfEveryPrime) {
    ASSERT_TRUE(runSystem({{{1, {{1, 1000.0}}}}}, 40, -1, 3));
    ObservedProgress seen = observeRun();
    EXPECT_TRUE(seen.rising);
    EXPECT_EQ(seen.total, static_cast<std::int32_t>(plan.primes.size()) * 40);
    EXPECT_EQ(seen.done, seen.total);
}

// Every unit runs once; whole units on one thread while a round of them is left, and
// the last ones on teams that take every thread between them.
// Each call carries its own stop request: a set one ends its plan or its run (by
// iterations, lists of terms or degree by degree), and a plan or run beside it with
// a request of its own that stays clear gives the whole series.
TEST_F(ExactRunTest, AStopRequestEndsOnlyTheCallItBelongsTo) {
    struct Case {
        const char* name;
        ModelSystem system;
        std::int32_t iterations;
        std::int64_t order;
        bool sparse;
        bool byDegree;
    };
    const std::vector<Case> cases = {
        {"windows",
         {{{1, {{1, 1.0}}}, {2, {{1, 3.0}}}}, {{1, {{1, -2.0}}}, {2, {{2, 5.0}}}}},
         60,
         -1,
         false,
         false},
        {"lists", {{{1, {{1, 1.0}, {1 << 30, -1.0}}}, {2, {{0, 3.0}}}}, {{1, {{-5, 1.0}}}}},
         3,
         -1,
         true,
         false},
        {"degree by degree",
         {{{1, {{1, 1.0}}}, {2, {{2, 1.0}}}}, {{1, {{1, 1.0}}}}},
         40,
         40,
         false,
         true},
    };
    for (const Case& c : cases) {
        SetUp();
        loadSystem(c.system);
        ExactOptions options{c.iterations, c.order, 2, nullptr};
        std::atomic<bool> stop{true};
        std::atomic<bool> clear{false};
        ExactPlan stopped;
        std::string problem;
        options.stop = &stop;
        EXPECT_FALSE(planExactRun(installedSystem(), options, stopped, &problem)) << c.name;
        EXPECT_EQ(problem, "the computation was stopped") << c.name;
        ExactPlan planned;
        ExactPlan running;
        ASSERT_TRUE(planExactRun(installedSystem(), options = {c.iterations, c.order, 2, &clear},
                                 running, &problem))
            << c.name;
        EXPECT_EQ(running.data->sparse, c.sparse) << c.name;
        EXPECT_EQ(running.data->solveByDegree, c.byDegree) << c.name;
        std::atomic<bool> stopLater{false};
        options.stop = &stopLater;
        ASSERT_TRUE(planExactRun(installedSystem(), options, planned, &problem)) << c.name;
        stopLater.store(true);
        EXPECT_TRUE(iterateExact(planned, 2).empty()) << c.name;
        exactSeries = iterateExact(running, 2);
        EXPECT_EQ(exactSeriesAsMap(), model::iterateExactly(c.system, c.iterations, c.order)[0])
            << c.name;
    }
}

TEST_F(ExactRunTest, TheScheduleRunsEachUnitOnceAndGivesEveryThreadATeam) {
    struct Case {
        std::size_t units;
        std::size_t threads;
        std::vector<std::int32_t> teams;  // of the units in order
    };
    const Case cases[] = {
        {0, 4, {}},
        {1, 8, {8}},
        {3, 8, {3, 3, 2}},
        {8, 8, {1, 1, 1, 1, 1, 1, 1, 1}},
        {12, 8, {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2}},
        {7, 3, {1, 1, 1, 1, 1, 1, 3}},
        {5, 1, {1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        std::mutex guard;
        std::vector<std::int32_t> teams(c.units, 0);
        std::vector<int> runs(c.units, 0);
        runWholeThenShared(c.units, c.threads,
                           [&](std::size_t at, PrimeWorkspace& /*workspace*/, std::int32_t team) {
                               std::lock_guard<std::mutex> lock(guard);
                               ++runs[at];
                               teams[at] = team;
                           },
                           nullptr);
        std::string what = std::to_string(c.units) + " on " + std::to_string(c.threads);
        EXPECT_EQ(runs, std::vector<int>(c.units, 1)) << what;
        EXPECT_EQ(teams, c.teams) << what;
    }
}

}  // namespace
