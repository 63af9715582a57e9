// The iteration on several threads and with a degree limit: every thread count gives
// the bits and the memory figure of the slow model, and a degree limit keeps exactly
// the low terms of the run without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <random>
#include <string>

#include "iteration/row_kernel.h"
#include "iteration/row_team.h"
#include "iteration/unknown_order.h"
#include "iteration/vectors.h"
#include "runtime/standing_team.h"
#include "system/installed_system.h"
#include "support/program_state.h"

namespace {

using Values = std::vector<TermValue>;
using model::ModelEntry;
using model::ModelSystem;

constexpr std::int64_t noLimit = std::numeric_limits<std::int64_t>::max();

struct Outcome {
    std::vector<Values> components;
    std::int64_t memory;
};

class IterationThreadsTest : public ProgramStateTest {
  protected:
    void TearDown() override {
        threadCount = 1;
        truncationOrder = -1;
        ProgramStateTest::TearDown();
    }

    // The program's iteration on the system with the given threads and degree limit
    // (-1: none), the vectors held in the given order of the unknowns (the one the
    // iteration chooses when none is given).
    Outcome run(const ModelSystem& system, std::int32_t iterations, std::int32_t threads,
                std::int64_t order = -1, const UnknownOrder* unknownOrder = nullptr) {
        SetUp();
        loadSystem(system);
        iterationCount = iterations;
        threadCount = threads;
        truncationOrder = order;
        createVectors();
        if (unknownOrder != nullptr) {
            iterate(*unknownOrder, threadCount, truncationOrder);
        } else {
            iterate(threadCount, truncationOrder);
        }
        Outcome outcome{{}, usedMemory};
        for (VectorSlot* slot = currentVector; slot != nullptr; slot = slot->next) {
            outcome.components.push_back(componentTerms(slot->polynomial));
        }
        return outcome;
    }
};

// Coefficients of the kinds the paths of the iteration tell apart: positive ones of
// at least 1 (the untested loops), one term or several, any signs, zero, NaN and
// infinite ones, and exponents spread too far for a dense window.
Values randomCoefficient(std::mt19937& random, int style, bool nonNegativeExponents) {
    std::uniform_int_distribution<int> pick(0, 99);
    const double specials[] = {0.0, -0.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(), -1e-300};
    int terms = 1 + (pick(random) < 40 ? pick(random) % 3 : 0);
    Values values;
    for (int n = 0; n < terms; ++n) {
        std::int32_t exponent = pick(random) % 4;
        if (!nonNegativeExponents && pick(random) < 10) {
            exponent = -exponent;
        }
        if (style == 2 && pick(random) < 10) {
            exponent = 1 << 20;  // a spread-out product: the list path
        }
        double coefficient = static_cast<double>(1 + pick(random) % 3);
        if (style >= 1 && pick(random) < 30) {
            coefficient = static_cast<double>(pick(random) % 7 - 3);
        }
        if (style >= 2 && pick(random) < 6) {
            coefficient = specials[static_cast<std::size_t>(pick(random)) % 5];
        }
        values.push_back({exponent, coefficient});
    }
    return values;
}

// Up to 12 unknowns; some rows with every column, some with one entry or none, and
// one row whose coefficient has many terms over a wide range, so that the rows'
// components differ widely in length.
ModelSystem randomSystem(std::mt19937& random, int style, bool nonNegativeExponents) {
    std::uniform_int_distribution<int> unknowns(1, 12);
    std::uniform_int_distribution<int> pick(0, 99);
    ModelSystem system(static_cast<std::size_t>(unknowns(random)));
    for (std::size_t row = 0; row < system.size(); ++row) {
        int density = row % 3 == 0 ? 90 : (row % 3 == 1 ? 30 : 8);
        for (std::size_t column = 1; column <= system.size(); ++column) {
            if (pick(random) < density) {
                system[row].push_back(
                    ModelEntry{static_cast<std::int32_t>(column),
                               randomCoefficient(random, style, nonNegativeExponents)});
            }
        }
    }
    std::size_t longRow = static_cast<std::size_t>(pick(random)) % system.size();
    if (!system[longRow].empty()) {
        Values wide;
        for (std::int32_t exponent = 0; exponent <= 24; exponent += 1 + pick(random) % 3) {
            wide.push_back({exponent, static_cast<double>(1 + pick(random) % 2)});
        }
        system[longRow].front().polynomial = wide;
    }
    return system;
}

void expectSame(const Outcome& actual, const model::ModelRun& expected, const std::string& what) {
    ASSERT_EQ(actual.components.size(), expected.components.size()) << what;
    for (std::size_t j = 0; j < actual.components.size(); ++j) {
        ASSERT_TRUE(model::sameTerms(actual.components[j], expected.components[j]))
            << what << " component " << j + 1;
    }
    ASSERT_EQ(actual.memory, expected.iterationMemory) << what;
}

TEST_F(IterationThreadsTest, EveryThreadCountGivesTheModelsBitsAndMemory) {
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> iterations(0, 8);
    for (int round = 0; round < 300; ++round) {
        int style = round % 3;
        ModelSystem system = randomSystem(random, style, false);
        std::int32_t k = iterations(random);
        model::ModelRun expected = model::iterateSystem(system, k);
        for (std::int32_t threads : {1, 2, 3, 8}) {
            expectSame(run(system, k, threads), expected,
                       "round " + std::to_string(round) + " threads " + std::to_string(threads));
        }
    }
}

TEST_F(IterationThreadsTest, ADegreeLimitGivesTheTruncatedModel) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> iterations(0, 8);
    std::uniform_int_distribution<int> order(0, 12);
    for (int round = 0; round < 300; ++round) {
        int style = round % 3;
        ModelSystem system = randomSystem(random, style, round % 2 == 0);
        std::int32_t k = iterations(random);
        std::int64_t n = order(random);
        model::ModelRun expected = model::iterateSystem(system, k, n);
        for (std::int32_t threads : {1, 3}) {
            expectSame(run(system, k, threads, n), expected,
                       "round " + std::to_string(round) + " order " + std::to_string(n) +
                           " threads " + std::to_string(threads));
        }
    }
}

// Without negative exponents a term of degree <= N depends only on terms of degree
// <= N, so the limit keeps those terms bit for bit.
TEST_F(IterationThreadsTest, ADegreeLimitKeepsTheLowTermsOfTheFullRun) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> iterations(1, 8);
    std::uniform_int_distribution<int> order(0, 12);
    for (int round = 0; round < 300; ++round) {
        ModelSystem system = randomSystem(random, round % 3, true);
        std::int32_t k = iterations(random);
        std::int64_t n = order(random);
        Outcome full = run(system, k, 2);
        Outcome truncated = run(system, k, 2, n);
        ASSERT_EQ(full.components.size(), truncated.components.size());
        for (std::size_t j = 0; j < full.components.size(); ++j) {
            Values low;
            for (const TermValue& term : full.components[j]) {
                if (term.exponent <= n) {
                    low.push_back(term);
                }
            }
            ASSERT_TRUE(model::sameTerms(truncated.components[j], low))
                << "round " << round << " order " << n << " component " << j + 1;
        }
        EXPECT_LE(truncated.memory, full.memory) << "round " << round;
    }
}

// A domino strip: positive coefficients t, components without gaps, every row on
// the untested loops; with odd width every component steps by 2.
ModelSystem dominoStrip(int width) {
    std::vector<int> states{0};
    std::vector<int> numberOf(1 << width, -1);
    numberOf[0] = 0;
    ModelSystem system;
    for (std::size_t index = 0; index < states.size(); ++index) {
        // The next column's fillings that leave the cells of states[index] alone.
        std::vector<int> reachable;
        auto fill = [&](auto& self, int cell, int covered, int protruding) -> void {
            if (cell == width) {
                reachable.push_back(protruding);
                return;
            }
            if ((covered >> cell) & 1) {
                self(self, cell + 1, covered, protruding);
                return;
            }
            self(self, cell + 1, covered, protruding | (1 << cell));
            if (cell + 1 < width && !((covered >> (cell + 1)) & 1)) {
                self(self, cell + 2, covered, protruding);
            }
        };
        fill(fill, 0, states[index], 0);
        std::vector<ModelEntry> row;
        for (int next : reachable) {
            if (numberOf[static_cast<std::size_t>(next)] < 0) {
                numberOf[static_cast<std::size_t>(next)] = static_cast<int>(states.size());
                states.push_back(next);
            }
            row.push_back({numberOf[static_cast<std::size_t>(next)] + 1, {{1, 1.0}}});
        }
        std::sort(row.begin(), row.end(),
                  [](const ModelEntry& a, const ModelEntry& b) { return a.column < b.column; });
        system.push_back(row);
    }
    return system;
}

TEST_F(IterationThreadsTest, DominoStripsAgreeWithTheModelOnEveryThreadCount) {
    for (int width : {3, 4, 5}) {
        ModelSystem system = dominoStrip(width);
        for (std::int32_t k : {1, 6, 14}) {
            model::ModelRun expected = model::iterateSystem(system, k);
            model::ModelRun truncated = model::iterateSystem(system, k, 9);
            for (std::int32_t threads : {1, 2, 3, 8}) {
                std::string what = "width " + std::to_string(width) + " iterations " +
                                   std::to_string(k) + " threads " + std::to_string(threads);
                expectSame(run(system, k, threads), expected, what);
                expectSame(run(system, k, threads, 9), truncated, what + " order 9");
            }
        }
    }
}

TEST_F(IterationThreadsTest, TwoTermCoefficientsAgreeWithTheModel) {
    ModelSystem system = dominoStrip(4);
    for (auto& row : system) {
        for (ModelEntry& entry : row) {
            entry.polynomial = {{1, 1.0}, {2, 1.0}};
        }
    }
    for (std::int32_t threads : {1, 3}) {
        expectSame(run(system, 9, threads), model::iterateSystem(system, 9), "t+t^2");
    }
}

TEST_F(IterationThreadsTest, PartitionCoversTheRowsInOrder) {
    ModelSystem system = dominoStrip(5);
    loadSystem(system);
    StandingTeam alone(1);
    KernelMatrix matrix = buildKernelMatrix(
        installedSystem().rows, fileOrder(static_cast<std::size_t>(rowCount())), alone);
    std::size_t rows = matrix.rowStart.size() - 1;
    for (std::size_t parts : {1u, 2u, 3u, 8u, 64u, 500u}) {
        std::vector<RowRange> ranges = partitionRows(matrix, parts);
        ASSERT_EQ(ranges.size(), parts);
        std::size_t next = 0;
        for (const RowRange& range : ranges) {
            EXPECT_EQ(range.begin, next) << parts;
            EXPECT_LE(range.begin, range.end) << parts;
            next = range.end;
        }
        EXPECT_EQ(next, rows) << parts;
    }
}

struct WorkSplitCase {
    std::vector<std::int64_t> work;
    std::size_t parts;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
};

TEST(PartitionByWorkTest, SplitsAtTheRowsThatReachEachShare) {
    const WorkSplitCase cases[] = {
        {{1, 1, 1, 1}, 2, {{0, 2}, {2, 4}}},
        {{1, 1, 1, 1}, 3, {{0, 1}, {1, 2}, {2, 4}}},
        {{10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 2, {{0, 1}, {1, 11}}},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 10}, 2, {{0, 10}, {10, 11}}},
        {{0, 0, 0, 0}, 2, {{0, 2}, {2, 4}}},  // every row weighs at least 1
        {{5}, 3, {{0, 0}, {0, 1}, {1, 1}}},
        {{}, 2, {{0, 0}, {0, 0}}},
        {{3, 3, 3, 3, 100, 3, 3, 3}, 4, {{0, 4}, {4, 4}, {4, 5}, {5, 8}}},
    };
    for (const WorkSplitCase& split : cases) {
        std::vector<RowRange> ranges = partitionByWork(split.work, split.parts);
        ASSERT_EQ(ranges.size(), split.ranges.size());
        for (std::size_t part = 0; part < ranges.size(); ++part) {
            EXPECT_EQ(ranges[part].begin, split.ranges[part].first) << part;
            EXPECT_EQ(ranges[part].end, split.ranges[part].second) << part;
        }
    }
}

// On random weights the ranges cover the rows in order, and none holds more than
// its share and one row's work beyond it.
TEST(PartitionByWorkTest, RangesStayWithinAShareAndARow) {
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::int64_t> work(std::uniform_int_distribution<std::size_t>(0, 300)(random));
        std::int64_t heaviest = 1;
        std::int64_t total = 0;
        for (std::int64_t& weight : work) {
            weight =
                std::uniform_int_distribution<std::int64_t>(0, round % 2 == 0 ? 10 : 5000)(random);
            heaviest = std::max(heaviest, weight);
            total += std::max(weight, std::int64_t{1});
        }
        std::size_t parts = std::uniform_int_distribution<std::size_t>(1, 70)(random);
        std::vector<RowRange> ranges = partitionByWork(work, parts);
        ASSERT_EQ(ranges.size(), parts);
        std::size_t next = 0;
        for (const RowRange& range : ranges) {
            ASSERT_EQ(range.begin, next);
            ASSERT_LE(range.begin, range.end);
            std::int64_t held = 0;
            for (std::size_t row = range.begin; row < range.end; ++row) {
                held += std::max(work[row], std::int64_t{1});
            }
            EXPECT_LE(held, total / static_cast<std::int64_t>(parts) + 1 + heaviest)
                << "round " << round;
            next = range.end;
        }
        ASSERT_EQ(next, work.size());
    }
}

// With one part per thread, thread m's pieces split part m alone; with any other
// parts, the threads' pieces split the work as one. Either way they cover the rows in
// order.
TEST(PartitionByWorkTest, EachThreadsPiecesSplitItsOwnPart) {
    std::vector<std::int64_t> work(100, 1);
    for (std::size_t row = 40; row < 100; ++row) {
        work[row] = 3;  // part 1 weighs six times part 0
    }
    const std::vector<std::size_t> twoParts = {0, 40, 100};
    const std::vector<std::size_t> onePart = {0, 100};
    for (std::size_t piecesEach : {1u, 3u, 8u}) {
        std::vector<RowRange> own = splitAmongThreads(work, twoParts, 2, piecesEach);
        std::vector<RowRange> shared = splitAmongThreads(work, onePart, 2, piecesEach);
        ASSERT_EQ(own.size(), 2 * piecesEach);
        ASSERT_EQ(shared.size(), 2 * piecesEach);
        EXPECT_EQ(own[piecesEach - 1].end, 40u) << piecesEach;  // part 0's last piece
        EXPECT_EQ(own[piecesEach].begin, 40u) << piecesEach;
        // By work alone the first thread's half reaches well into part 1.
        EXPECT_GT(shared[piecesEach - 1].end, 60u) << piecesEach;
        for (const std::vector<RowRange>& ranges : {own, shared}) {
            std::size_t next = 0;
            for (const RowRange& range : ranges) {
                EXPECT_EQ(range.begin, next);
                next = range.end;
            }
            EXPECT_EQ(next, work.size());
        }
    }
}

// Long enough that the components one thread writes in an iteration fill several
// chunks of its arena (on one thread, the width-9 strip's 252 components outgrow the
// first chunk's 4096 slots within 100 iterations): the chunks added on the way, and
// their reuse from one iteration to the next, keep every bit.
TEST_F(IterationThreadsTest, ComponentsOutgrowingTheirArenasKeepTheModelsBits) {
    ModelSystem system = dominoStrip(9);
    model::ModelRun expected = model::iterateSystem(system, 130);
    for (std::int32_t threads : {1, 2, 8}) {
        expectSame(run(system, 130, threads), expected, "threads " + std::to_string(threads));
    }
}

// Rows whose work differs by orders of magnitude and shifts from iteration to
// iteration (a long chain feeding rows of many entries): the split moves with it,
// and every thread count still gives the model's bits and memory figure.
TEST_F(IterationThreadsTest, ShiftingWorkKeepsTheModelsBitsAndMemory) {
    ModelSystem system(40);
    for (std::size_t row = 0; row + 1 < system.size(); ++row) {
        system[row].push_back({static_cast<std::int32_t>(row + 2), {{1, 1.0}}});
    }
    for (std::size_t row = 30; row < system.size(); ++row) {
        for (std::int32_t column = 1; column <= 40; ++column) {
            system[row].push_back({column, {{0, 0.5}, {2, 1.0}}});
        }
    }
    for (auto& row : system) {
        std::sort(row.begin(), row.end(),
                  [](const ModelEntry& a, const ModelEntry& b) { return a.column < b.column; });
        row.erase(std::unique(row.begin(), row.end(),
                              [](const ModelEntry& a, const ModelEntry& b) {
                                  return a.column == b.column;
                              }),
                  row.end());
    }
    model::ModelRun expected = model::iterateSystem(system, 12);
    for (std::int32_t threads : {1, 2, 3, 8, 15}) {
        expectSame(run(system, 12, threads), expected, "threads " + std::to_string(threads));
    }
}

}  // namespace

namespace {

// An order from its list of unknowns by position and the first position of each part.
UnknownOrder orderOf(std::vector<std::uint32_t> unknownAt, std::vector<std::size_t> partStart) {
    UnknownOrder order;
    order.positionOf.resize(unknownAt.size());
    for (std::size_t position = 0; position < unknownAt.size(); ++position) {
        order.positionOf[unknownAt[position]] = static_cast<std::uint32_t>(position);
    }
    order.unknownAt = std::move(unknownAt);
    order.partStart = std::move(partStart);
    return order;
}

void expectPermutationInParts(const UnknownOrder& order, std::size_t unknowns, std::size_t parts,
                              const std::string& what) {
    ASSERT_EQ(order.unknownAt.size(), unknowns) << what;
    ASSERT_EQ(order.positionOf.size(), unknowns) << what;
    for (std::size_t unknown = 0; unknown < unknowns; ++unknown) {
        ASSERT_LT(order.positionOf[unknown], unknowns) << what;
        EXPECT_EQ(order.unknownAt[order.positionOf[unknown]], unknown) << what;
    }
    ASSERT_EQ(order.partStart.size(), parts + 1) << what;
    EXPECT_EQ(order.partStart.front(), 0u) << what;
    EXPECT_EQ(order.partStart.back(), unknowns) << what;
    EXPECT_TRUE(std::is_sorted(order.partStart.begin(), order.partStart.end())) << what;
}

}  // namespace

TEST_F(IterationThreadsTest, ChosenOrdersArePermutationsInParts) {
    for (int width : {2, 5, 8}) {
        ModelSystem system = dominoStrip(width);
        for (std::size_t parts : {1u, 2u, 3u, 8u, 100u}) {
            SetUp();
            loadSystem(system);
            UnknownOrder order = chooseUnknownOrder(installedSystem().rows, parts);
            std::string what = "width " + std::to_string(width) + " parts " + std::to_string(parts);
            // Fewer than 8 rows a part: the file's order, in one part.
            std::size_t expectedParts = 8 * parts <= system.size() ? parts : 1;
            expectPermutationInParts(order, system.size(), expectedParts, what);
            if (expectedParts == 1) {
                for (std::size_t unknown = 0; unknown < system.size(); ++unknown) {
                    EXPECT_EQ(order.unknownAt[unknown], unknown) << what;
                }
            }
        }
    }
}

// The point of the order: a part's rows read mostly components of their own part,
// where consecutive stretches of the file's rows read mostly others.
TEST_F(IterationThreadsTest, ThePartsOfADominoStripReadMostlyThemselves) {
    ModelSystem system = dominoStrip(10);
    loadSystem(system);
    constexpr std::size_t parts = 4;
    UnknownOrder order = chooseUnknownOrder(installedSystem().rows, parts);
    expectPermutationInParts(order, system.size(), parts, "width 10");
    auto partOf = [&](std::size_t position) {
        return static_cast<std::size_t>(
            std::upper_bound(order.partStart.begin(), order.partStart.end(), position) -
            order.partStart.begin() - 1);
    };
    std::size_t own = 0;
    std::size_t ownInFileOrder = 0;
    std::size_t all = 0;
    for (std::size_t row = 0; row < system.size(); ++row) {
        for (const ModelEntry& entry : system[row]) {
            auto column = static_cast<std::size_t>(entry.column - 1);
            own += partOf(order.positionOf[row]) == partOf(order.positionOf[column]) ? 1u : 0u;
            ownInFileOrder += row * parts / system.size() == column * parts / system.size() ? 1u : 0u;
            ++all;
        }
    }
    EXPECT_GT(2 * own, all);
    EXPECT_GT(own, 2 * ownInFileOrder);
    // No part much larger than its share.
    for (std::size_t part = 0; part < parts; ++part) {
        EXPECT_LT(order.partStart[part + 1] - order.partStart[part], system.size() / 2) << part;
    }
}

// Whatever order the vectors are held in, with the first equation anywhere, each row
// forms its sums in the file's order of its columns: the model's bits and memory.
TEST_F(IterationThreadsTest, EveryOrderOfTheUnknownsGivesTheModelsBitsAndMemory) {
    std::mt19937 random(19);
    std::uniform_int_distribution<int> iterations(0, 8);
    for (int round = 0; round < 200; ++round) {
        ModelSystem system = randomSystem(random, round % 3, false);
        std::int32_t k = iterations(random);
        model::ModelRun expected = model::iterateSystem(system, k);
        std::size_t n = system.size();
        std::vector<std::uint32_t> reversed(n);
        for (std::size_t position = 0; position < n; ++position) {
            reversed[position] = static_cast<std::uint32_t>(n - 1 - position);
        }
        std::vector<std::uint32_t> shuffled = reversed;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        const UnknownOrder orders[] = {orderOf(reversed, {0, n}),
                                       orderOf(shuffled, {0, n / 3, n / 2, n})};
        for (const UnknownOrder& order : orders) {
            for (std::int32_t threads : {1, 3}) {
                std::string what = "round " + std::to_string(round) + " threads " +
                                   std::to_string(threads);
                expectSame(run(system, k, threads, -1, &order), expected, what);
            }
        }
    }
    ModelSystem strip = dominoStrip(6);
    model::ModelRun expected = model::iterateSystem(strip, 12);
    for (std::size_t parts : {2u, 5u}) {
        SetUp();
        loadSystem(strip);
        UnknownOrder order = chooseUnknownOrder(installedSystem().rows, parts);
        for (std::int32_t threads : {1, 2, 7}) {
            expectSame(run(strip, 12, threads, -1, &order), expected,
                       "parts " + std::to_string(parts) + " threads " + std::to_string(threads));
        }
    }
}

// The iteration on vectors of its own, as the Python module runs it: the bits and the
// memory figure of the dialogue's run, with the run state left as it was (the vectors
// and the memory figure of the dialogue untouched), and a stop request that ends the
// run after the iteration under way.
TEST_F(IterationThreadsTest, VectorsOfItsOwnGiveTheDialoguesBitsAndMemory) {
    std::mt19937 random(30);
    std::uniform_int_distribution<int> iterations(0, 8);
    for (int round = 0; round < 150; ++round) {
        ModelSystem system = randomSystem(random, round % 3, false);
        std::int32_t k = iterations(random);
        model::ModelRun expected = model::iterateSystem(system, k);
        for (std::int32_t threads : {1, 3}) {
            std::string what =
                "round " + std::to_string(round) + " threads " + std::to_string(threads);
            SetUp();
            loadSystem(system);
            usedMemory = 12345;
            currentVector = nullptr;
            const SystemView view = installedSystem();
            std::int64_t memory = 0;
            IterationVectors vectors;
            buildVectors(vectors, system.size(), memory);
            const IterationRun runOfValue{view, k, threads, -1, nullptr, {}};
            ASSERT_TRUE(iterateVectors(runOfValue, chooseIterationOrder(view, threads), vectors,
                                       memory, nullptr));
            Outcome outcome{{}, memory};
            for (VectorSlot* slot = vectors.current; slot != nullptr; slot = slot->next) {
                outcome.components.push_back(componentTerms(slot->polynomial));
            }
            expectSame(outcome, expected, what);
            EXPECT_EQ(usedMemory, 12345) << what;
            EXPECT_EQ(currentVector, nullptr) << what;
            releaseVectors(vectors, memory);
        }
    }
}

TEST_F(IterationThreadsTest, AStopRequestEndsTheRunAfterAnIteration) {
    ModelSystem strip = dominoStrip(6);
    for (std::int32_t threads : {1, 4}) {
        SetUp();
        loadSystem(strip);
        std::atomic<bool> stop{false};
        std::int32_t seen = 0;
        IterationRun runOfValue{installedSystem(), 50, threads, -1, &stop, {}};
        runOfValue.observer = [&](std::int32_t done, std::int32_t) {
            seen = done;
            stop.store(done == 3);
        };
        std::int64_t memory = 0;
        IterationVectors vectors;
        buildVectors(vectors, strip.size(), memory);
        EXPECT_FALSE(iterateVectors(runOfValue, chooseIterationOrder(runOfValue.system, threads),
                                    vectors, memory, nullptr));
        EXPECT_EQ(seen, 3) << threads;
        releaseVectors(vectors, memory);
    }
}
