// The entropy per cell proven from both sides: the cylinders' counts against the
// traces of a transfer built here, both bounds against the known entropies and
// against each other, the refusals where a condition fails, the interval's certain
// digits, and the estimate where its fit does not hold.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "cell_transfer/cell_counts.h"
#include "entropy/entropy_table.h"
#include "support/cell_counts_of.h"
#include "support/tile_sets.h"
#include "support/tile_texts.h"

namespace {

const std::string& squares = smallSquares;
// Without a monomer, odd widths have no tiling and an even strip has one, so the entropy is
// exactly 0.
const std::string squaresAlone = "##\n##\n";
const std::string verticalDominoes = "#\n#\n";
// Monomers and horizontal dominoes: the rows are tiled one by one, h = log φ.
const std::string& rowsOfFibonacci = monomerDimersByTurn;
// Monomers and vertical dominoes: the columns are, h = log φ again.
const std::string columnsOfFibonacci = "#\n\n#\n#\n";

constexpr long double dominoEntropy = 0.29156090403081878013L;  // G/π
const long double goldenEntropy = std::log((1 + std::sqrt(5.0L)) / 2);

// A refused computation is recorded as a failure but doesn't end the test, and the table is
// returned as it stands. Callers therefore assert that a figure is present before they rely on its
// value.
EntropyTable tableOf(const std::string& text, int maxWidth, int cylinderWidth = 0) {
    EntropyOptions options;
    options.cylinderWidth = cylinderWidth;
    EntropyTable table;
    EntropyFault fault;
    EXPECT_TRUE(computeEntropyTable(tileSetOf(text).placements, maxWidth, options, &table, &fault))
        << fault.problem;
    return table;
}

// Matrix of the transfer across the width, rows of n cells, indexed by the cells of
// the row that placements begun in the row before cover, from the placements' cells:
// each way to cover the rest of the row by placements whose first row it is adds
// the product of their weights to the entry of the cells they cover in the next row.
using Transfer = std::vector<std::vector<mpz_class>>;

// Covers one row of n cells from left to right by recursion. Bit k of covered and of next is
// column k of this row and of the one below. For dominoes with n = 2 and nothing covered, one
// horizontal domino adds 1 to toNext[0], and two vertical ones add 1 to toNext[3].
void coverRow(const std::vector<Placement>& placements, int n, unsigned covered, unsigned next,
              const mpz_class& weight, std::vector<mpz_class>& toNext) {
    const unsigned full = (1u << n) - 1;
    // Several ways to fill the row can reach the same next, so the weights are summed, not
    // assigned.
    if (covered == full) {
        toNext[next] += weight;
        return;
    }
    // Since the row isn't full, a clear bit exists below n and the scan ends. Filling just the
    // leftmost free cell at each step fixes the order of the placements, so one covering is
    // counted once and not once per order.
    int first = 0;
    while ((covered >> first) & 1u) {
        ++first;
    }
    for (const Placement& p : placements) {
        // The leftmost cell of the first row is the anchor, not the leftmost of the whole
        // placement: a second row may start further left.
        int leftmost = 64;
        for (const TileCell& c : p.cells) {
            leftmost = c.row == 0 ? std::min(leftmost, c.column) : leftmost;
        }
        unsigned mine = 0, below = 0;
        bool fits = p.weight != 0;
        for (const TileCell& c : p.cells) {
            // Moves the anchor onto the free cell. For a skew pair with its first-row cell in
            // column 1 and its second-row cell in column 0, first = 0 sends the lower cell to
            // column -1, and the placement is refused.
            const int column = c.column - leftmost + first;
            fits = fits && column >= 0 && column < n;
            // The shift is made only after the range check, because shifting by a negative column
            // is undefined. Cells outside row 0 all go into below, so the placements must span two
            // rows at most.
            if (fits) {
                (c.row == 0 ? mine : below) |= 1u << column;
            }
        }
        // A placement may overlap neither what is covered in this row nor what earlier placements
        // already reach in the next. It always adds at least the bit at first, so the recursion
        // gets closer to a full row and ends.
        if (fits && (mine & covered) == 0 && (below & next) == 0) {
            coverRow(placements, n, covered | mine, next | below, weight * mpz_class(p.weight),
                     toNext);
        }
    }
}

Transfer transferOf(const std::vector<Placement>& placements, int n) {
    // One state for each subset of the n cells: 4 cells give a 16 by 16 matrix. The size doubles
    // with each cell, which is why the tests keep n at 5 or less.
    const std::size_t states = std::size_t{1} << n;
    Transfer t(states, std::vector<mpz_class>(states, 0));
    for (std::size_t s = 0; s < states; ++s) {
        coverRow(placements, n, static_cast<unsigned>(s), 0, 1, t[s]);
    }
    return t;
}

// The trace closes m rows into a ring: the cells reaching out of the last row must be those the
// first row started with. Needs m of at least 1. With m = 1 the loop is skipped and the trace of t
// itself is returned.
mpz_class traceOfPower(const Transfer& t, int m) {
    Transfer power = t;
    for (int k = 1; k < m; ++k) {
        Transfer next(t.size(), std::vector<mpz_class>(t.size(), 0));
        for (std::size_t i = 0; i < t.size(); ++i) {
            for (std::size_t j = 0; j < t.size(); ++j) {
                for (std::size_t l = 0; l < t.size(); ++l) {
                    next[i][j] += power[i][l] * t[l][j];
                }
            }
        }
        power = next;
    }
    mpz_class trace = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        trace += power[i][i];
    }
    return trace;
}

// Element n of the result is the count for length n, so callers read from index 1 up to length. A
// failed plan is recorded, but the counting still goes ahead on it.
std::vector<mpz_class> cylinderCounts(const std::vector<Placement>& placements, int m, int length) {
    CellCountPlan plan;
    std::string problem;
    EXPECT_TRUE(planCellCounts(placements, m, true, length, {}, &plan, &problem)) << problem;
    return cellCountsOf(plan);
}

// Random sets of pieces whose transfer is symmetric: one-row bars and two-row
// blocks, with weights from 1 to 4; a monomer in most.
std::vector<std::string> randomSymmetricSets(int count) {
    // Each piece has one row, or two rows with the same columns. That keeps the transfer
    // symmetric, so a piece such as an L must not be added here.
    const char* pieces[] = {"##", "#.#", "###", "#\n#", "##\n##", "#.#\n#.#", "###\n###"};
    // The seed is fixed, and the generator's raw output is reduced by remainder instead of through
    // a library distribution, so the sets are the same on each run and platform. A shorter list is
    // also the beginning of a longer one.
    std::mt19937 random(20270104);
    std::vector<std::string> sets;
    for (int i = 0; i < count; ++i) {
        std::string text;
        // Three sets in four get a monomer, and each larger piece enters with a chance of one in
        // three.
        if (random() % 4 != 0) {
            text += "weight " + std::to_string(1 + random() % 4) + "\n#\n\n";
        }
        for (const char* piece : pieces) {
            if (random() % 3 == 0) {
                text += "weight " + std::to_string(1 + random() % 4) + "\n" + piece + "\n\n";
            }
        }
        // If nothing was drawn, a plain monomer stands in, so the set is never empty.
        sets.push_back(text.empty() ? "#\n" : text);
    }
    return sets;
}

std::vector<std::string> everySetUsed() {
    std::vector<std::string> sets = {dominoes,
                                     monomerDimers,
                                     squares,
                                     squaresAlone,
                                     verticalDominoes,
                                     rowsOfFibonacci,
                                     columnsOfFibonacci,
                                     "weight 3\n#\n\n##\n##\n",
                                     "weight 2\n#\n\n#\n#\n\n##\n"};
    for (const std::string& s : randomSymmetricSets(12)) {
        sets.push_back(s);
    }
    return sets;
}

TEST(EntropyBoundsTest, FromTheTracesCircumferenceOnTheCylinderCountsTheTrace) {
    for (const std::string& text : everySetUsed()) {
        const std::vector<Placement> placements = tileSetOf(text).placements;
        const int from = traceFromCircumference(placements);
        // One-row pieces can't meet themselves round the ring, so the traces hold from
        // circumference 1. With two rows they hold from 3.
        EXPECT_EQ(from, placementRows(placements) == 1 ? 1 : 3) << text;
        for (int m = from; m <= 6; ++m) {
            const std::vector<mpz_class> a = cylinderCounts(placements, m, 4);
            for (int n = 1; n <= 4; ++n) {
                // The counts are exact integers, so the two independent computations must be
                // equal, with no tolerance. The transfer runs over rows of n cells, m of them
                // round the ring, which is the cylinder of circumference m and length n.
                EXPECT_EQ(a[static_cast<std::size_t>(n)],
                          traceOfPower(transferOf(placements, n), m))
                    << text << "circumference " << m << ", length " << n;
            }
        }
    }
}

TEST(EntropyBoundsTest, BelowTheTracesCircumferenceTheCylinderCountsLess) {
    // Circumference 2: the vertical domino begun in either row covers the same cells.
    const std::vector<Placement> placements = tileSetOf(monomerDimers).placements;
    const std::vector<mpz_class> a = cylinderCounts(placements, 2, 5);
    // For length 1 the transfer is [[1, 1], [1, 0]] and its square has trace 2 + 1 = 3: two
    // monomers, and a vertical domino begun in either row. The cylinder counts the domino's two
    // positions as one tiling, giving 2.
    const long traces[] = {3, 12, 47, 185, 728};
    const long cylinders[] = {2, 7, 22, 71, 228};
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(traceOfPower(transferOf(placements, n), 2), traces[n - 1]) << n;
        EXPECT_EQ(a[static_cast<std::size_t>(n)], cylinders[n - 1]) << n;
    }
    EXPECT_EQ(traceFromCircumference(placements), 3);
}

TEST(EntropyBoundsTest, TheIntervalHoldsTheKnownEntropies) {
    struct Case {
        const char* name;
        std::string text;
        int maxWidth;
        long double entropy;
        double widthAtMost;  // of the interval on this table
    };
    // The second case can demand 1e-15 because its rows don't interact, so the growth per cell is
    // log φ at each circumference. The others approach their limit as the table widens, so their
    // intervals stay much wider.
    const Case cases[] = {
        {"dominoes", dominoes, 12, dominoEntropy, 5e-3},
        {"rows of monomers and dominoes", rowsOfFibonacci, 6, goldenEntropy, 1e-15},
        {"columns of monomers and dominoes", columnsOfFibonacci, 12, goldenEntropy, 2e-2},
        {"2x2 squares alone", squaresAlone, 10, 0.0L, 4e-2},
        {"vertical dominoes alone", verticalDominoes, 10, 0.0L, 7e-2},
    };
    for (const Case& c : cases) {
        const EntropyTable t = tableOf(c.text, c.maxWidth);
        ASSERT_TRUE(t.upper.present) << c.name << ": " << t.upper.absence;
        EXPECT_LE(static_cast<long double>(t.bound.value), c.entropy) << c.name;
        EXPECT_GE(static_cast<long double>(t.upper.value), c.entropy) << c.name;
        // Holding the true value isn't enough, as a very wide interval would do so too; this keeps
        // it useful.
        EXPECT_LE(t.upper.value - t.bound.value, c.widthAtMost) << c.name;
        // For a symmetric transfer an even power has no negative eigenvalue, so its trace is at
        // least the largest one. An odd power's trace can fall below that and proves no upper
        // bound.
        EXPECT_EQ(t.upper.circumference % 2, 0) << c.name;
    }
}

TEST(EntropyBoundsTest, TheUpperBoundIsNeverBelowTheLowerOnRandomSymmetricSets) {
    for (const std::string& text : randomSymmetricSets(40)) {
        EntropyTable t;
        EntropyFault fault;
        // A random set may be refused, for instance when it tiles no strip. That must be reported
        // as failed, not as stopped or limit, and the set is then passed over.
        if (!computeEntropyTable(tileSetOf(text).placements, 7, {}, &t, &fault)) {
            EXPECT_EQ(fault.end, RunEnd::failed) << text << fault.problem;
            continue;
        }
        ASSERT_TRUE(t.symmetry.symmetric) << text;
        ASSERT_TRUE(t.upper.present) << text << t.upper.absence;
        EXPECT_GE(t.upper.value, t.bound.value) << text;
        if (t.estimate.present) {
            // The estimate isn't proven, so its value may lie above the upper bound, but its lower
            // end may not.
            EXPECT_GE(t.upper.value, t.estimate.value - t.estimate.error) << text;
        }
    }
}

TEST(EntropyBoundsTest, WhereAConditionFailsNoUpperBoundIsTaken) {
    struct Case {
        const char* name;
        std::string text;
        bool turn;
        int maxWidth;
        int cylinderWidth;
        const char* reason;
        int needed;
    };
    // In the second case the skew pair and its mirror image swap places when the rows are swapped,
    // but weigh 1 and 2, so the transfer isn't symmetric. In the last two, circumference 3 is the
    // only one from which traces hold and it is odd, so 4 is needed. A needed value of 0 means a
    // wider table wouldn't help.
    const Case cases[] = {
        {"L-trominoes", "#.\n##\n", true, 6, 0, "not known to be symmetric", 0},
        {"mirror-breaking weights", "weight 1\n#.\n.#\n\nweight 2\n.#\n#.\n\n#\n", false, 6, 0,
         "not known to be symmetric", 0},
        {"no even cylinder", dominoes, false, 3, 0, "circumference 4 or more was computed", 4},
        {"cylinders stopped short", monomerDimers, false, 8, 3,
         "circumference 4 or more was computed", 4},
    };
    for (const Case& c : cases) {
        TileFlags flags;
        flags.turn = c.turn;
        EntropyOptions options;
        options.cylinderWidth = c.cylinderWidth;
        EntropyTable t;
        EntropyFault fault;
        ASSERT_TRUE(computeEntropyTable(tileSetOf(c.text, flags).placements, c.maxWidth, options,
                                        &t, &fault))
            << c.name << fault.problem;
        EXPECT_FALSE(t.upper.present) << c.name;
        EXPECT_NE(t.upper.absence.find(c.reason), std::string::npos) << c.name << t.upper.absence;
        EXPECT_EQ(t.upper.neededCircumference, c.needed) << c.name;
        EXPECT_TRUE(t.bound.present) << c.name << ": the lower bound as before";
    }
}

TEST(EntropyBoundsTest, TheCylindersGiveTheLowerBoundOnlyWhereAMonomerIsPlaced) {
    struct Case {
        const char* name;
        std::string text;
        int maxWidth;
        int cylinderWidth;
        bool fromCylinders;
        long double entropyAtMost;  // a proven or exact upper end of the true h
    };
    // In the second case a monomer is placed, yet the strips' bound is the better one, so
    // fromCylinders stays false. The last two have no monomer and get no bound from cylinders at
    // all.
    const Case cases[] = {
        // McKay: 1.342643951124... for the growth per cell.
        {"1x1 and 2x2 squares", squares, 12, 16, true, std::log(1.342643951125L)},
        {"rows of monomers and dominoes", rowsOfFibonacci, 6, 10, false, goldenEntropy},
        {"dominoes, no monomer", dominoes, 8, 16, false, dominoEntropy},
        {"2x2 squares alone, no monomer", squaresAlone, 6, 12, false, 0.0L},
    };
    for (const Case& c : cases) {
        const EntropyTable t = tableOf(c.text, c.maxWidth, c.cylinderWidth);
        ASSERT_TRUE(t.bound.present) << c.name;
        EXPECT_EQ(t.bound.fromCylinders, c.fromCylinders) << c.name;
        EXPECT_LE(static_cast<long double>(t.bound.value), c.entropyAtMost) << c.name;
        // Recomputed from the table's own fields, because the table keeps just the winning bound
        // and the cylinders' one has to be checked also where it lost.
        const CylinderLowerBound cylinders =
            cylinderLowerBound(t.rows, t.symmetry, t.traceFrom, t.monomer);
        EXPECT_EQ(cylinders.present, t.monomer) << c.name;
        if (cylinders.present) {
            EXPECT_LE(static_cast<long double>(cylinders.value), c.entropyAtMost) << c.name;
            EXPECT_LE(cylinders.value, t.bound.value) << c.name << ": the best bound is taken";
            // The sum of the two remainders is 0 only if both circumferences are even.
            EXPECT_EQ(cylinders.circumference % 2 + cylinders.belowCircumference % 2, 0);
        }
    }
}

TEST(EntropyBoundsTest, CylindersPastTheStripsSharpenBothBounds) {
    const EntropyTable strips = tableOf(monomerDimers, 8);
    const EntropyTable further = tableOf(monomerDimers, 8, 12);
    // The rows run to the wider of the two limits, so index 11 is width 12, which has a cylinder
    // but no strip. Its empty absence sets a strip that wasn't asked for apart from one without a
    // tiling.
    EXPECT_EQ(further.rows.size(), 12u);
    EXPECT_FALSE(further.rows[11].strip.present) << "no strip past MAXWIDTH";
    EXPECT_TRUE(further.rows[11].strip.absence.empty());
    EXPECT_TRUE(further.rows[11].cylinder.present);
    EXPECT_EQ(further.upper.circumference, 12);
    EXPECT_LT(further.upper.value, strips.upper.value);
    EXPECT_GT(further.bound.value, strips.bound.value) << "and the cylinders' lower bound";
    EXPECT_TRUE(further.bound.fromCylinders);
}

TEST(EntropyBoundsTest, CertainDigitsAreThoseEveryNumberOfTheIntervalShares) {
    struct Case {
        const char* low;
        const char* high;
        int digits;
    };
    // Digits are counted from the first nonzero one: 0.0012345 and 0.0012399 share 1, 2 and 3,
    // which makes 3, and the zeros before them don't count. In 1.2345 and 1.2349 the units digit
    // counts, giving 4. Ends on either side of 1 or of 0 share none, however close they are.
    const Case cases[] = {
        {"0.66279897283374511", "0.66279897283374913", 14},
        {"0.29088349327197671", "0.29426580365702821", 2},
        {"0", "0.034657359027997277", 0},
        {"0.0012345", "0.0012399", 3},
        {"-0.0000001", "0.0000001", 0},
        {"0.99999", "1.00001", 0},
        {"1.2345", "1.2349", 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(certainDigits(c.low, c.high), c.digits) << c.low << " " << c.high;
    }
}

TEST(EntropyBoundsTest, TheEstimateOfSequencesFallingLikeOneOverTheWidthCoversTheirLimit) {
    for (const std::string& text : {squaresAlone, verticalDominoes}) {
        const EntropyTable t = tableOf(text, 10);
        ASSERT_TRUE(t.estimate.present) << text;
        EXPECT_TRUE(t.estimate.inverseWidth) << text;
        // With a true limit of 0, the size of the value is itself the error made.
        EXPECT_LE(std::fabs(t.estimate.value), t.estimate.error) << text << ": h = 0";
    }
    std::vector<WidthFigure> figures;
    // At width 16 the model still stands at 0.51875, well off its limit 0.5, so the last figure
    // wouldn't do as an estimate. Even widths alone are given, as for tilings that odd widths
    // don't have.
    for (int w = 4; w <= 16; w += 2) {
        figures.push_back({w, 0.5 + 0.3 / w, 1e-16});
    }
    const EntropyEstimate e = extrapolateEntropy(figures);
    ASSERT_TRUE(e.present);
    EXPECT_LE(std::fabs(e.value - 0.5), e.error);
    EXPECT_TRUE(e.inverseWidth);
}

}  // namespace
