// The cell-by-cell counts against the column transfer system, an independent
// enumeration, Kasteleyn's product and the published squares tables; their bound on
// the primes, their thread independence and their refusals.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <set>

#include "cell_transfer/cell_counts.h"
#include "support/tile_enumeration.h"
#include "support/cell_counts_of.h"
#include "support/tile_sets.h"
#include "support/tile_texts.h"
#include "tiles/tiles.h"

namespace {

// The outcome of one plan and run. `counts` stays empty when the plan was refused, so tests assert
// `planned` before they index it, and `problem` then holds the reason to print.
struct Counted {
    bool planned = false;
    std::string problem;
    std::vector<mpz_class> counts;
};

// Parses the text, plans the strip and sweeps it, with the same options for plan and run, so a
// thread count or a forced plan kind holds for both. The result has length + 1 entries, a(0)
// first, and a(n) is at index n.
Counted cellCounts(const std::string& text, const TileFlags& flags, int width, int length,
                   CellCountOptions options = {}) {
    Counted out;
    const TileSet set = tileSetOf(text, flags);
    CellCountPlan plan;
    out.planned =
        planCellCounts(set.placements, width, flags.cylinder, length, options, &plan, &out.problem);
    // Only a plan that was accepted may be run; after a refusal the plan's contents are not used.
    if (out.planned) {
        out.counts = cellCountsOf(plan, options);
    }
    return out;
}

// a(0..length) of the column transfer system: x = e1 + t·A·x, so a(n) = (A^n e1)_1.
std::vector<mpz_class> columnSystemCounts(const std::string& text, const TileFlags& flags,
                                          int width, int length) {
    const TransferSystem system = columnSystemOf(text, width, flags);
    std::vector<mpz_class> x(system.unknownCount(), 0);
    // Unknown 0 is the empty profile, so this vector is e1, the state of a strip before its first
    // column.
    x[0] = 1;
    std::vector<mpz_class> counts;
    for (int n = 0; n <= length; ++n) {
        // Read before the multiplication, so that the first entry is a(0) = 1 and entry n has seen
        // exactly n products.
        counts.push_back(x[0]);
        // The product needs a vector of its own: each row reads x as it was before this step, and
        // writing in place would mix A^n with A^(n+1).
        std::vector<mpz_class> next(x.size(), 0);
        for (std::size_t i = 0; i < x.size(); ++i) {
            // The records of row i end where row i + 1 begins, so `rowStart` must have one entry
            // more than there are unknowns. An empty row leaves next[i] at 0.
            for (std::size_t r = system.rowStart[i]; r < system.rowStart[i + 1]; ++r) {
                // GMP's C++ class takes a long but has no constructor for long long, hence the
                // cast. Coefficients go up to 2^53 in size, which needs a 64-bit long. The sum
                // itself is of arbitrary precision and cannot overflow.
                next[i] +=
                    mpz_class(static_cast<long>(system.coefficients[r])) * x[system.columns[r]];
            }
        }
        x = std::move(next);
    }
    return counts;
}

// The terms a(0) to a(last), thus last + 1 of them. `counts` must hold at least that many, or the
// end iterator would run past the vector.
std::vector<mpz_class> firstCounts(const std::vector<mpz_class>& counts, int last) {
    return {counts.begin(), counts.begin() + last + 1};
}

// A random polyomino of 1 to 4 cells, or one time in four cells scattered in a 3 x 3 box.
std::vector<std::pair<int, int>> randomShape(std::mt19937& random) {
    // The size is drawn first as a target; the loop below adds cells until the set has reached it,
    // so a size of 1 leaves the single cell (0, 0).
    const int size = std::uniform_int_distribution<int>(1, 4)(random);
    std::set<std::pair<int, int>> cells{{0, 0}};
    const bool scattered = random() % 4 == 0;
    // The set swallows a cell drawn twice and the loop then draws again. It can finish because the
    // target is at most 4, while the scattered box has 9 cells and a polyomino has a free
    // neighbour on its border.
    while (static_cast<int>(cells.size()) < size) {
        if (scattered) {
            cells.insert({static_cast<int>(random() % 3), static_cast<int>(random() % 3)});
            continue;
        }
        // Growing from a cell already in the set keeps the shape connected by edges. Coordinates
        // may become negative here, for example (-1, 0) after a first step up, so the users of a
        // shape must not take (0, 0) for its corner.
        auto at = cells.begin();
        std::advance(at, static_cast<long>(random() % cells.size()));
        const int direction = static_cast<int>(random() % 4);
        const int dr[] = {1, -1, 0, 0}, dc[] = {0, 0, 1, -1};
        cells.insert({at->first + dr[direction], at->second + dc[direction]});
    }
    // Iterating the set gives the cells sorted by row, then by column, whatever order they were
    // drawn in.
    return {cells.begin(), cells.end()};
}

// Each trial draws a tile set, flags and a width, then compares four computations: the default
// plan, the ranked plan, the column system and, for the first terms, a plain enumeration. The
// problem for the enumeration and the text for the other three come from the same draws.
TEST(CellTransferTest, RandomSetsAgreeWithTheColumnSystemAndTheEnumeration) {
    // The fixed seed makes a failing trial come back on the next run. The engine's output is set
    // by the C++ standard but that of the distributions is not, so another standard library may
    // draw other sets.
    std::mt19937 random(20261225);
    for (int trial = 0; trial < 120; ++trial) {
        model::TilingProblem problem;
        const int tileCount = std::uniform_int_distribution<int>(1, 3)(random);
        for (int t = 0; t < tileCount; ++t) {
            // Braces evaluate from left to right, so the shape takes its draws before the weight
            // does. Weights run from -2 to 3: zero stands for a tile that counts nothing, and
            // negative ones let terms cancel.
            problem.tiles.push_back(
                {randomShape(random), std::uniform_int_distribution<long>(-2, 3)(random)});
        }
        problem.turn = random() % 2 == 0;
        problem.mirror = random() % 2 == 0;
        problem.cylinder = random() % 3 == 0;
        problem.width = std::uniform_int_distribution<int>(1, 5)(random);
        TileFlags flags;
        flags.turn = problem.turn;
        flags.mirror = problem.mirror;
        flags.cylinder = problem.cylinder;
        const std::string text = model::tileFileText(problem.tiles);
        // At most 64 cells and at most 9 columns. The cell bound takes effect from width 8 on (64
        // / 8 = 8); for the widths drawn here, 1 to 5, the length is 9.
        const int length = 64 / problem.width < 9 ? 64 / problem.width : 9;
        // The thread count cycles through 1 to 4 with the trial, so the comparison with the column
        // system also covers split work.
        const Counted cell = cellCounts(text, flags, problem.width, length,
                                        {static_cast<std::size_t>(1 + trial % 4), 0, 0, false, {}});
        ASSERT_TRUE(cell.planned) << cell.problem;
        const std::string described =
            text + "width " + std::to_string(problem.width) + (flags.turn ? " turn" : "") +
            (flags.mirror ? " mirror" : "") + (flags.cylinder ? " cylinder" : "");
        EXPECT_EQ(cell.counts, columnSystemCounts(text, flags, problem.width, length)) << described;
        CellCountOptions ranked;
        // The same set once more with the ranked form forced, since the default options may have
        // chosen a dense plan.
        ranked.rankedOnly = true;
        EXPECT_EQ(cellCounts(text, flags, problem.width, length, ranked).counts, cell.counts)
            << described << " (ranked)";
        // The enumeration is held to six columns, and only that prefix of the counts is compared
        // with it.
        const int enumerated = std::min(length, 6);
        EXPECT_EQ(firstCounts(cell.counts, enumerated), model::tilingCounts(problem, enumerated))
            << described;
    }
}

// Kasteleyn's product for the domino tilings of the m x n rectangle, rounded.
long double kasteleynProduct(int m, int n) {
    long double product = 1;
    // The bounds are m / 2 and n / 2 rounded up. For 2 x 2 there is one factor, 4·(1/2)² +
    // 4·(1/2)² = 2, the two domino tilings. When both sides are odd, the last j and k give
    // cos(π/2) twice and so a factor that is zero up to rounding error.
    for (int j = 1; j <= (m + 1) / 2; ++j) {
        for (int k = 1; k <= (n + 1) / 2; ++k) {
            const long double a = std::cos(std::numbers::pi_v<long double> * j / (m + 1));
            const long double b = std::cos(std::numbers::pi_v<long double> * k / (n + 1));
            product *= 4 * a * a + 4 * b * b;
        }
    }
    return product;
}

// Checks every rectangle up to 10 x 10 against a closed formula that shares no code with the
// sweep. One plan of length 10 per width gives the ten terms to compare.
TEST(CellTransferTest, DominoesEqualKasteleynsProduct) {
    for (int width = 1; width <= 10; ++width) {
        const Counted cell = cellCounts("##\n", turned(), width, 10);
        ASSERT_TRUE(cell.planned) << cell.problem;
        for (int n = 1; n <= 10; ++n) {
            // The largest value, 258584046368 for 10 x 10, is far below 2^53, so floating point
            // error stays well under one half and rounding gives the exact integer. Odd areas come
            // out as a tiny number and round to 0.
            const long double expected = std::round(kasteleynProduct(width, n));
            EXPECT_EQ(cell.counts[static_cast<std::size_t>(n)],
                      mpz_class(std::to_string(static_cast<unsigned long long>(expected))))
                << width << " x " << n;
        }
    }
}

// a(n) of the n x n square for n = 0..last.
std::vector<mpz_class> squareCounts(const std::string& text, const TileFlags& flags,
                                    int last) {
    // The entry for n = 0, the empty square with its one tiling. It also makes index and side
    // agree for the entries pushed below.
    std::vector<mpz_class> counts{1};
    for (int n = 1; n <= last; ++n) {
        // The width changes with n, so each square needs a plan of its own, from which only the
        // last term is kept.
        const Counted cell = cellCounts(text, flags, n, n, {4, 0, 0, false, {}});
        EXPECT_TRUE(cell.planned) << cell.problem;
        // A refused plan still pushes an entry, so later sides keep their index; -1 cannot equal a
        // published count, so the caller's comparison fails too.
        counts.push_back(cell.planned ? cell.counts.back() : mpz_class(-1));
    }
    return counts;
}

// Takes decimal strings because some expected counts have more digits than a 64-bit integer
// literal can hold. GMP throws on text that is not a number, so a typing error in a table ends the
// test instead of passing as a value.
std::vector<mpz_class> numbers(std::initializer_list<const char*> values) {
    std::vector<mpz_class> out;
    for (const char* v : values) {
        out.emplace_back(v);
    }
    return out;
}

TEST(CellTransferTest, SquaresEqualTheEnumerationAndThePublishedTables) {
    struct Case {
        std::string text;
        model::TilingProblem problem;
        std::vector<mpz_class> published;
    };
    const model::TileSpec monomer{{{0, 0}}, 1};
    // The width of 1 in each problem is a placeholder that the loop replaces by n. The tables
    // start at n = 0, so their length less one is the largest side. As a check by hand, 7 for the
    // 2 x 2 square is no domino in 1 way, one in 4 and two in 2.
    const Case cases[] = {
        {monomerDimersByTurn,
         {{monomer, {{{0, 0}, {0, 1}}, 1}}, true, false, false, 1},
         numbers({"1", "1", "7", "131", "10012", "2810694", "2989126727", "11945257052321",
                  "179788343101980135", "10185111919160666118608",
                  "2172138783673094193937750015"})},
        {smallSquares,
         {{monomer, {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}, 1}}, false, false, false, 1},
         numbers({"1", "1", "2", "5", "35", "314", "6427", "202841", "12727570", "1355115601",
                  "269718819131", "94707789944544", "60711713670028729"})},
    };
    for (const Case& c : cases) {
        // Only the turn is carried over, as mirror and cylinder are false in both problems; a case
        // that sets either must copy it here as well.
        TileFlags flags;
        flags.turn = c.problem.turn;
        const std::vector<mpz_class> counts =
            squareCounts(c.text, flags, static_cast<int>(c.published.size()) - 1);
        EXPECT_EQ(counts, c.published) << c.text;
        // The enumeration confirms the small sides only, up to 6 x 6; beyond that the published
        // table is the sole reference.
        for (int n = 1; n <= 6; ++n) {
            model::TilingProblem problem = c.problem;
            problem.width = n;
            EXPECT_EQ(counts[static_cast<std::size_t>(n)],
                      model::tilingCounts(problem, n)[static_cast<std::size_t>(n)])
                << c.text << n << " x " << n;
        }
    }
}

// A lone monomer tiles the strip in one way, so a(n) is its weight to the power width·n. The
// counts grow as fast as the weight allows: 2^53 at width 2 and n = 12 gives 2^1272, which comes
// out right only if the plan takes enough primes.
TEST(CellTransferTest, BigAndNegativeWeightsGetEnoughPrimes) {
    struct Case {
        std::string text;
        int width;
        long base;  // a(n) = base^(width·n)
    };
    const Case cases[] = {
        {"weight 3000000000\n#\n", 1, 3000000000},
        {"weight -3000000000\n#\n", 3, -3000000000},
        {"weight 9007199254740992\n#\n", 2, 0},
        {"weight -9007199254740992\n#\n", 1, 0},
    };
    for (const Case& c : cases) {
        const Counted cell = cellCounts(c.text, {}, c.width, 12);
        ASSERT_TRUE(cell.planned) << cell.problem;
        for (int n = 0; n <= 12; ++n) {
            // A base of 0 marks the two cases of ±2^53. Their sign is read from character 7 of the
            // text, the first one after "weight ", so the weight line must come first and have a
            // single space.
            mpz_class base = c.base != 0
                                 ? mpz_class(c.base)
                                 : mpz_class(c.text[7] == '-' ? -1 : 1) * (mpz_class(1) << 53);
            mpz_class expected;
            // An exponent of 0 gives 1, as a(0) must be. A negative base gives a negative count
            // where width·n is odd, so the sign has to survive the recombination of the residues.
            mpz_pow_ui(expected.get_mpz_t(), base.get_mpz_t(),
                       static_cast<unsigned long>(c.width * n));
            EXPECT_EQ(cell.counts[static_cast<std::size_t>(n)], expected) << c.text << n;
        }
    }
}

TEST(CellTransferTest, ZeroWeightsAndSetsThatTileNothing) {
    // Weight zero is no tile; an L-tromino alone tiles no 1-row strip.
    const Counted zero = cellCounts("weight 0\n#\n\n##\n", turned(), 3, 4);
    ASSERT_TRUE(zero.planned) << zero.problem;
    // These are the domino tilings of 3 x n, zero for an odd area. If the monomer counted, a(1)
    // would be 3 instead of 0: three monomers, or a domino with a monomer on either side.
    EXPECT_EQ(zero.counts, numbers({"1", "0", "3", "0", "11"}));
    const Counted none = cellCounts("##\n#.\n", turned(), 1, 5);
    ASSERT_TRUE(none.planned) << none.problem;
    // Only the empty strip has a tiling, so a(0) remains 1 even though no tile fits.
    EXPECT_EQ(none.counts, numbers({"1", "0", "0", "0", "0", "0"}));
}

TEST(CellTransferTest, ThreadsNeverChangeTheCounts) {
    struct Case {
        std::string text;
        int width;
        int length;
    };
    // Wide enough that the frontiers of a cell are split between the threads: a dense
    // plan (monomer-dimers) and a ranked one (squares); and narrow strips long enough
    // for several batches of primes, which go side by side.
    const Case cases[] = {{monomerDimersByTurn, 16, 10},
                          {smallSquares, 23, 10},
                          {monomerDimersByTurn, 4, 300},
                          {smallSquares, 5, 400}};
    for (const Case& c : cases) {
        // The run on one thread is the reference. The other runs make plans of their own with
        // their thread count, so planning is compared along with the sweep.
        const Counted one = cellCounts(c.text, turned(), c.width, c.length, {1, 0, 0, false, {}});
        ASSERT_TRUE(one.planned) << one.problem;
        for (std::size_t threads : {std::size_t{2}, std::size_t{3}, std::size_t{7}}) {
            EXPECT_EQ(
                cellCounts(c.text, turned(), c.width, c.length, {threads, 0, 0, false, {}}).counts,
                one.counts)
                << c.width << " on " << threads << " threads";
        }
    }
}

// A residue forged after the sweep, in any prime the CRT takes or in the check prime,
// is caught by the check: the term and the check prime are named, no count comes out.
TEST(CellTransferTest, ForgedResidueFailsTheCheckPrime) {
    const TileSet set = tileSetOf(monomerDimersByTurn, turned());
    CellCountPlan plan;
    std::string problem;
    ASSERT_TRUE(planCellCounts(set.placements, 5, false, 40, {}, &plan, &problem)) << problem;
    // With at least three primes, indices 0 and 1 both belong to the CRT and differ from the check
    // prime, which is the last one.
    ASSERT_GE(plan.primeCount, 3u);
    std::vector<std::uint64_t> residues;
    ASSERT_TRUE(runCellResidues(plan, 0, plan.primeCount, {}, &residues));
    const std::uint64_t checkPrime = cellCountPrimes(plan).back();
    struct Case {
        std::size_t n;
        std::size_t prime;  // the index of the forged residue's prime
    };
    // The cases cover the first and last terms, and primes at the start, next to the end and at
    // the end, where the check prime's own residue is the wrong one.
    const Case cases[] = {{0, 0}, {17, 1}, {40, plan.primeCount - 1}, {33, plan.primeCount - 2}};
    for (const Case& c : cases) {
        // A fresh copy for each case, so exactly one residue is wrong at a time and the message
        // can name only that term.
        std::vector<std::uint64_t> forged = residues;
        // Residues lie term by term, with one entry per prime: the residue of a(n) in prime p is
        // at n·primeCount + p.
        std::uint64_t& r = forged[c.n * plan.primeCount + c.prime];
        // Moves the residue by one and keeps it a valid value below its prime: 5 becomes 4, and 0
        // becomes 1 because an unsigned 0 - 1 would wrap.
        r = r == 0 ? 1 : r - 1;
        std::vector<mpz_class> counts;
        EXPECT_FALSE(combineCellResidues(plan, forged, 2, &counts, &problem)) << c.n;
        EXPECT_TRUE(counts.empty());
        EXPECT_TRUE(problem.starts_with("width 5, a(" + std::to_string(c.n) + "): ")) << problem;
        EXPECT_NE(problem.find("the check prime " + std::to_string(checkPrime)),
                  std::string::npos)
            << problem;
    }
    std::vector<mpz_class> counts;
    // The untouched residues must still combine, which shows that the failures above came from the
    // forged entries. The 41 counts are a(0) to a(40).
    EXPECT_TRUE(combineCellResidues(plan, residues, 2, &counts, &problem)) << problem;
    EXPECT_EQ(counts.size(), 41u);
}

// The residues of runs of the primes, each swept in batches of its own, put side by
// side and combined are the counts, however the primes are cut and batched: the
// runs of several processes give what one gives.
TEST(CellTransferTest, ResiduesOfRunsOfPrimesCombineToTheCounts) {
    struct Case {
        std::string text;
        int width;
        int length;
        // Two equal neighbours make an empty run, as 0, 0 and 21, 21 do in the second case; such a
        // run must succeed and return no residues.
        std::vector<std::size_t> cuts;  // the runs: cuts[i] to cuts[i + 1] - 1
        std::size_t primesPerSweep;
    };
    const Case cases[] = {
        {monomerDimersByTurn, 6, 200, {0, 7, 14, 21}, 8},
        {monomerDimersByTurn, 6, 200, {0, 0, 3, 21, 21}, 3},
        {smallSquares, 5, 400, {0, 1, 9, 17}, 5},
        {"weight -2\n#\n\nweight 3\n##\n", 3, 150, {0, 5, 15}, 2},
    };
    for (const Case& c : cases) {
        const TileSet set = tileSetOf(c.text, turned());
        CellCountPlan plan;
        std::string problem;
        ASSERT_TRUE(planCellCounts(set.placements, c.width, false, c.length, {}, &plan, &problem))
            << problem;
        // The last cut must be the plan's number of primes, check prime included. A change in how
        // many primes a plan takes stops the test here, and the cuts then have to be adapted.
        ASSERT_EQ(plan.primeCount, c.cuts.back()) << c.width << " x " << c.length;
        // Computed before `primesPerSweep` is changed, so the expected counts come from the
        // batches the plan chose itself.
        const std::vector<mpz_class> expected = cellCountsOf(plan);
        plan.primesPerSweep = c.primesPerSweep;
        const std::size_t terms = static_cast<std::size_t>(c.length) + 1;
        std::vector<std::uint64_t> all(terms * plan.primeCount, 0);
        for (std::size_t run = 0; run + 1 < c.cuts.size(); ++run) {
            const std::size_t first = c.cuts[run];
            const std::size_t last = c.cuts[run + 1];
            std::vector<std::uint64_t> residues;
            ASSERT_TRUE(runCellResidues(plan, first, last, {2, 0, 0, false, {}}, &residues));
            ASSERT_EQ(residues.size(), terms * (last - first));
            for (std::size_t n = 0; n < terms; ++n) {
                for (std::size_t k = first; k < last; ++k) {
                    // A run's rows are only last - first wide and must be moved into rows of
                    // primeCount entries. With 21 primes and the run 7 to 13, n = 2 and k = 9 copy
                    // entry 2·7 + 2 = 16 to 2·21 + 9 = 51.
                    all[n * plan.primeCount + k] = residues[n * (last - first) + k - first];
                }
            }
        }
        std::vector<mpz_class> combined;
        EXPECT_TRUE(combineCellResidues(plan, all, 3, &combined, &problem)) << problem;
        EXPECT_EQ(combined, expected) << c.width << " x " << c.length;
    }
}

TEST(CellTransferTest, PlansPastTheLimitsAreRefusedWithTheFigures) {
    const TileSet set = tileSetOf(monomerDimersByTurn, turned());
    CellCountPlan plan;
    std::string problem;
    EXPECT_FALSE(
        planCellCounts(set.placements, 12, false, 12, {1, 1000, 0, false, {}}, &plan, &problem));
    EXPECT_NE(problem.find("more than 1000 frontiers"), std::string::npos) << problem;
    // Cleared before each call, so that the text searched next can only come from that call.
    problem.clear();
    EXPECT_FALSE(
        planCellCounts(set.placements, 20, false, 20, {1, 0, 1 << 20, false, {}}, &plan, &problem));
    EXPECT_NE(problem.find("MiB"), std::string::npos) << problem;
    EXPECT_NE(problem.find("width 20"), std::string::npos) << problem;
    problem.clear();
    // A placement reaching 64 cells past its first cell cannot be a frontier's.
    EXPECT_FALSE(planCellCounts(set.placements, 64, false, 2, {}, &plan, &problem));
    EXPECT_NE(problem.find("63"), std::string::npos) << problem;
}

TEST(CellTransferTest, AStopRequestEndsThePlanOrTheRun) {
    const TileSet set = tileSetOf(monomerDimersByTurn, turned());
    std::atomic<bool> stop{true};
    CellCountOptions options;
    options.stop = &stop;
    CellCountPlan plan;
    std::string problem;
    EXPECT_FALSE(planCellCounts(set.placements, 20, false, 20, options, &plan, &problem));
    EXPECT_EQ(problem, "stopped");
    for (bool ranked : {false, true}) {
        // The flag is still up from the refused plan, or from the round before, and would end this
        // plan too.
        stop = false;
        options.rankedOnly = ranked;
        ASSERT_TRUE(planCellCounts(set.placements, 8, false, 20, options, &plan, &problem));
        // Raises the flag from within the run, at cell 30 of 8·20 = 160, so the sweep has begun
        // but is far from done. The `stop ||` keeps the flag up on later calls.
        options.progress = [&](const CellProgress& progress) {
            stop = stop || progress.cell >= 30;
        };
        EXPECT_TRUE(cellCountsOf(plan, options).empty()) << ranked;
        // The callback would otherwise stay in the options for the next round's plan, where the
        // flag must remain down.
        options.progress = nullptr;
    }
}

}  // namespace

namespace {

// Options that force the streamed form, which narrow strips would not get by themselves; the
// limits keep their defaults.
CellCountOptions streamed(std::size_t threads = 1) {
    CellCountOptions options;
    options.threads = threads;
    options.streamedOnly = true;
    return options;
}

TEST(CellTransferTest, StreamedFrontiersGiveTheStoredPlansCounts) {
    struct Case {
        std::string text;
        TileFlags flags;
        int width;
        int length;
    };
    TileFlags cylinder = turned();
    cylinder.cylinder = true;
    // With monomers (every frontier returns) and without (dominoes, L-trominoes, 2 x 2
    // squares alone, where the stored plan drops the frontiers that cannot return),
    // weights other than 1, a cylinder, a set that tiles nothing.
    const Case cases[] = {
        {smallSquares, {}, 7, 12},
        {monomerDimersByTurn, turned(), 6, 10},
        {"##\n", turned(), 6, 10},
        {"##\n#.\n", turned(), 5, 9},
        {"##\n##\n", {}, 4, 9},
        {"weight -2\n#\n\nweight 3\n##\n", turned(), 5, 9},
        {"weight 5\n###\n\nweight -1\n#\n", turned(), 4, 9},
        {"##\n", cylinder, 4, 9},
        {"#\n\n###\n", cylinder, 5, 9},
        {"##\n#.\n", turned(), 1, 5},
    };
    for (const Case& c : cases) {
        const Counted stored = cellCounts(c.text, c.flags, c.width, c.length);
        ASSERT_TRUE(stored.planned) << stored.problem;
        for (std::size_t threads : {std::size_t{1}, std::size_t{3}}) {
            const Counted stream = cellCounts(c.text, c.flags, c.width, c.length, streamed(threads));
            ASSERT_TRUE(stream.planned) << stream.problem;
            EXPECT_EQ(stream.counts, stored.counts) << c.text << "width " << c.width;
        }
    }
}

// Compares the two forms on random sets without a third reference; the stored plans have theirs in
// the random test further up. The seed is another one, so the draws differ from that test's.
TEST(CellTransferTest, StreamedRandomSetsAgreeWithTheStoredPlans) {
    std::mt19937 random(20261226);
    for (int trial = 0; trial < 60; ++trial) {
        std::vector<model::TileSpec> tiles;
        const int tileCount = std::uniform_int_distribution<int>(1, 3)(random);
        for (int t = 0; t < tileCount; ++t) {
            tiles.push_back({randomShape(random), std::uniform_int_distribution<long>(-2, 3)(random)});
        }
        TileFlags flags;
        flags.turn = random() % 2 == 0;
        flags.cylinder = random() % 3 == 0;
        const int width = std::uniform_int_distribution<int>(1, 6)(random);
        const std::string text = model::tileFileText(tiles);
        const Counted stored = cellCounts(text, flags, width, 8);
        const Counted stream = cellCounts(text, flags, width, 8, streamed(static_cast<std::size_t>(1 + trial % 3)));
        ASSERT_TRUE(stored.planned && stream.planned) << stored.problem << stream.problem;
        EXPECT_EQ(stream.counts, stored.counts) << text << "width " << width;
    }
}

TEST(CellTransferTest, StreamedRowsSplitBetweenThreadsGiveTheSameCounts) {
    // Rows of some 10^5 frontiers: several parts a cell, by counted parts in the first
    // columns and by the plan's recorded splits once the rows are stable.
    const Counted one = cellCounts(smallSquares, {}, 24, 5, streamed(1));
    ASSERT_TRUE(one.planned) << one.problem;
    for (std::size_t threads : {std::size_t{2}, std::size_t{5}, std::size_t{8}}) {
        EXPECT_EQ(cellCounts(smallSquares, {}, 24, 5, streamed(threads)).counts, one.counts)
            << threads;
    }
    EXPECT_EQ(cellCounts(smallSquares, {}, 24, 5).counts, one.counts);
    const TileSet set = tileSetOf(smallSquares, {});
    CellCountPlan plan;
    std::string problem;
    ASSERT_TRUE(planCellCounts(set.placements, 24, false, 5, streamed(), &plan, &problem));
    // Recorded splits and a stable start before cell 24·3 = 72 mean that the last two of the five
    // columns run on the recorded splits, while the first ones must count their parts. Both ways
    // of splitting are thus part of the comparison above.
    EXPECT_FALSE(plan.frontiers.splits.empty());
    EXPECT_LT(plan.frontiers.stableFrom, std::size_t{24 * 3});
}

TEST(CellTransferTest, StreamedPlansCountTheStoredSearchsFrontiers) {
    struct Case {
        std::string text;
        TileFlags flags;
        int width;
    };
    const Case cases[] = {
        {smallSquares, {}, 9}, {monomerDimersByTurn, turned(), 7}, {"#\n\n##.\n.##\n", {}, 6}};
    for (const Case& c : cases) {
        const TileSet set = tileSetOf(c.text, c.flags);
        CellCountPlan stored, stream;
        std::string problem;
        CellCountOptions ranked;
        // Each set contains the monomer, so every frontier can return and the stored search drops
        // none. Without it the streamed rows could hold more frontiers than the stored ones and
        // the equalities below would not be due.
        ranked.rankedOnly = true;
        ASSERT_TRUE(planCellCounts(set.placements, c.width, false, 20, ranked, &stored, &problem))
            << problem;
        ASSERT_TRUE(planCellCounts(set.placements, c.width, false, 20, streamed(), &stream, &problem))
            << problem;
        EXPECT_TRUE(stream.frontiers.streamed);
        EXPECT_EQ(stream.frontiers.counts, stored.frontiers.counts) << c.text;
        EXPECT_EQ(stream.frontiers.total, stored.frontiers.total) << c.text;
        EXPECT_EQ(stream.frontiers.largestRow, stored.frontiers.largestRow) << c.text;
        // The rows stop growing within the 20 columns, so their splits are recorded.
        EXPECT_EQ(stream.frontiers.splits.size(), static_cast<std::size_t>(c.width)) << c.text;
        EXPECT_LT(stream.frontiers.stableFrom, static_cast<std::size_t>(c.width * 20)) << c.text;
    }
}

// The memory foretold is that of the widest batch the primes are cut into (as even as
// the primes per sweep allow), in one vector for a dense plan swept by blocks, two for
// a ranked one, on top of what the process held resident before the plan (or the
// search's, when it is the larger).
TEST(CellTransferTest, TheMemoryFiguresAreThoseOfTheWidestBatch) {
    struct Case {
        std::string text;
        int width;
        int length;
        bool rankedOnly;
        std::size_t vectors;
    };
    const Case cases[] = {
        {monomerDimersByTurn, 16, 16, false, 1},
        {monomerDimersByTurn, 16, 40, false, 1},
        {monomerDimersByTurn, 16, 16, true, 2},
        {smallSquares, 16, 30, false, 2},
    };
    for (const Case& c : cases) {
        const TileSet set = tileSetOf(c.text, turned());
        CellCountOptions options;
        options.rankedOnly = c.rankedOnly;
        options.threads = 2;
        CellCountPlan plan;
        std::string problem;
        ASSERT_TRUE(planCellCounts(set.placements, c.width, false, c.length, options, &plan,
                                   &problem))
            << problem;
        // Batches are the primes divided by the primes per sweep, rounded up, and the widest batch
        // is the primes divided by the batches, rounded up. For 21 primes and 8 per sweep that is
        // 3 batches of 7, not 8, 8 and 5.
        const std::size_t batches =
            (plan.primeCount + plan.primesPerSweep - 1) / plan.primesPerSweep;
        EXPECT_EQ(plan.primesInFlight, (plan.primeCount + batches - 1) / batches) << c.length;
        EXPECT_LE(plan.primesInFlight, plan.primesPerSweep);
        EXPECT_EQ(plan.vectorsInFlight, c.vectors) << c.width << " " << c.rankedOnly;
        EXPECT_GT(plan.residentBefore, 0u);
        // One residue of 8 bytes for each frontier of the largest row and each prime of the batch,
        // times the number of vectors held at once.
        const std::uint64_t vectors =
            plan.vectorsInFlight * plan.frontiers.largestRow * plan.primesInFlight * 8;
        // The larger of the sweep (with the frontiers' index) and the search for them.
        const std::uint64_t peak =
            std::max<std::uint64_t>(vectors + plan.frontiers.indexBytes,
                                    plan.frontiers.searchBytes) +
            plan.residentBefore;
        EXPECT_GE(plan.memoryBytes, peak);
        // The figure may exceed the peak by less than 2 MiB, which leaves room for small tables
        // but not for a forgotten vector of a large row.
        EXPECT_LT(plan.memoryBytes, peak + (std::uint64_t{2} << 20)) << c.width << " " << c.length;
    }
}

TEST(CellTransferTest, WideSquaresAreStreamedNarrowOnesStored) {
    const TileSet set = tileSetOf(smallSquares, {});
    CellCountPlan plan;
    std::string problem;
    // Length 2 has the three terms a(0) to a(2), which is where the 3·primeCount residues in the
    // memory figure below come from. In the same figure, the 1 in 1 + primesInFlight is the 8-byte
    // key of a frontier.
    ASSERT_TRUE(planCellCounts(set.placements, 28, false, 2, {}, &plan, &problem)) << problem;
    EXPECT_TRUE(plan.frontiers.streamed);
    // Two key rows and two rows of residues for the primes at once, on top of what the
    // process held.
    EXPECT_EQ(plan.memoryBytes, 2 * plan.frontiers.largestRow * 8 * (1 + plan.primesInFlight) +
                                    3 * plan.primeCount * 8 + plan.residentBefore);
    EXPECT_EQ(plan.vectorsInFlight, 2u);
    ASSERT_TRUE(planCellCounts(set.placements, 12, false, 12, {}, &plan, &problem)) << problem;
    EXPECT_FALSE(plan.frontiers.streamed);
}

TEST(CellTransferTest, StreamedPlansPastTheLimitsAreRefusedWithTheFigures) {
    const TileSet set = tileSetOf(smallSquares, {});
    CellCountPlan plan;
    std::string problem;
    CellCountOptions few = streamed();
    few.maxFrontiers = 1000;
    EXPECT_FALSE(planCellCounts(set.placements, 14, false, 14, few, &plan, &problem));
    EXPECT_NE(problem.find("more than 1000 frontiers"), std::string::npos) << problem;
    EXPECT_NE(problem.find("width 14"), std::string::npos) << problem;
    // The rows pass the memory while they are made, or once the primes are counted.
    CellCountOptions small = streamed();
    // With one prime, two rows take 2·(8 + 8) = 32 bytes per frontier, so 4096 bytes are used up
    // at 128 frontiers, while the rows are still being made.
    small.memoryBytes = 1 << 12;
    EXPECT_FALSE(planCellCounts(set.placements, 14, false, 14, small, &plan, &problem));
    EXPECT_NE(problem.find("two rows of frontiers with one prime"), std::string::npos) << problem;
    ASSERT_TRUE(planCellCounts(set.placements, 14, false, 14, streamed(), &plan, &problem));
    // Exactly the 32 bytes per frontier that the two largest rows need with one prime. The rows
    // can therefore be made, but nothing is left for the terms' residues or the memory already
    // held, and the refusal comes from the later check. The unlimited plan just above supplies the
    // row size.
    small.memoryBytes = 4 * plan.frontiers.largestRow * 8;
    EXPECT_FALSE(planCellCounts(set.placements, 14, false, 14, small, &plan, &problem));
    EXPECT_NE(problem.find("with one prime at a time"), std::string::npos) << problem;
}

TEST(CellTransferTest, AStopRequestEndsTheStreamedPlanOrRun) {
    const TileSet set = tileSetOf(smallSquares, {});
    std::atomic<bool> stop{true};
    CellCountOptions options = streamed();
    options.stop = &stop;
    CellCountPlan plan;
    std::string problem;
    EXPECT_FALSE(planCellCounts(set.placements, 12, false, 12, options, &plan, &problem));
    EXPECT_EQ(problem, "stopped");
    // The same plan must succeed once the flag is down, so the refusal before it was due to the
    // flag alone; the run is then stopped at cell 30 of 144.
    stop = false;
    ASSERT_TRUE(planCellCounts(set.placements, 12, false, 12, options, &plan, &problem));
    options.progress = [&](const CellProgress& progress) { stop = stop || progress.cell >= 30; };
    EXPECT_TRUE(cellCountsOf(plan, options).empty());
}

}  // namespace
