// Boards of any shape: the board's picture, the sweep over its cells against an
// independent exact-cover enumeration, the Kasteleyn determinant against the sweep,
// and the counts split by one tile's number.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <set>

#include "regions/region_count.h"
#include "support/tile_enumeration.h"
#include "support/tile_sets.h"
#include "tile_split/tile_split.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;

// Turns row and column pairs into a Board. EXPECT_TRUE is used because the ASSERT macros need a
// function returning void; after a fault the test is marked failed and the board is returned all
// the same.
Board boardOf(const Cells& cells) {
    std::vector<TileCell> tileCells;
    for (const auto& [row, column] : cells) {
        tileCells.push_back({row, column});
    }
    Board board;
    TileFault fault;
    EXPECT_TRUE(boardOfCells(tileCells, &board, &fault)) << fault.problem;
    return board;
}

// The count (split when byTile is given) of the board by the set, by the method.
std::vector<mpz_class> regionCounts(const Cells& cells, const TileSet& set, RegionMethod method,
                                    std::optional<std::size_t> byTile = {},
                                    std::size_t threads = 1) {
    // byTile counts from 0 here, while --by-tile on the command line counts from 1. Without it the
    // result holds a single entry, the whole count; with it, entry k is the count of tilings that
    // use k copies of that tile.
    RegionRequest request{method, byTile, set.tiles.size()};
    CellCountOptions options;
    options.threads = threads;
    RegionPlan plan;
    RegionFault fault;
    EXPECT_TRUE(planRegionCount(boardOf(cells), set.placements, request, options, &plan, &fault))
        << fault.problem;
    return runRegionCount(plan, options);
}

// The split without its zeros at the end (the enumeration stops at the last copy).
std::vector<mpz_class> trimmed(std::vector<mpz_class> split) {
    // The first entry is kept whatever its value, so a split is never empty: 1 0 3 0 becomes 1 0
    // 3, and 0 0 0 becomes 0.
    while (split.size() > 1 && split.back() == 0) {
        split.pop_back();
    }
    return split;
}

mpz_class sum(const std::vector<mpz_class>& values) {
    mpz_class total = 0;
    for (const mpz_class& value : values) {
        total += value;
    }
    return total;
}

// A board of the box with each cell kept with the given chance.
Cells randomBoard(std::mt19937& random, int rows, int columns, double keep) {
    std::bernoulli_distribution kept(keep);
    Cells cells;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (kept(random)) {
                cells.push_back({r, c});
            }
        }
    }
    // A board without cells is a fault, so when chance drops every cell a single one stands in.
    return cells.empty() ? Cells{{0, 0}} : cells;
}

// A polyomino of 1 to 4 cells grown from one cell, of a weight from -2 to 3 (not 0).
model::TileSpec randomTile(std::mt19937& random) {
    // The set drops repeats: a step onto a cell already taken adds nothing and the loop draws
    // again until the size is reached. Each new cell borders an old one, which keeps the tile
    // connected. Coordinates may turn negative.
    std::set<std::pair<int, int>> cells{{0, 0}};
    const int size = std::uniform_int_distribution<int>(1, 4)(random);
    while (static_cast<int>(cells.size()) < size) {
        auto it = cells.begin();
        std::advance(it, std::uniform_int_distribution<std::size_t>(0, cells.size() - 1)(random));
        const int step = std::uniform_int_distribution<int>(0, 3)(random);
        const int dr[] = {1, -1, 0, 0}, dc[] = {0, 0, 1, -1};
        cells.insert({it->first + dr[step], it->second + dc[step]});
    }
    long weight = std::uniform_int_distribution<long>(-2, 3)(random);
    // A drawn weight of 0 becomes 1, so 1 comes up twice as often as the other weights.
    return {{cells.begin(), cells.end()}, weight == 0 ? 1 : weight};
}

TileFlags turned() {
    TileFlags flags;
    flags.turn = true;
    return flags;
}

TEST(BoardPicture, readsCellsHolesAndPiecesInReadingOrder) {
    Board board;
    TileFault fault;
    // The byte order mark and the comment line give no row, so ".##" is row 0. The blank line does
    // count, as a row without cells, which puts the last cell in row 3. The tab after it does not
    // widen the board beyond 3 columns.
    ASSERT_TRUE(readBoard("\xEF\xBB\xBF; a comment\n.##\n#.#\n\n  #\t\n", &board, &fault))
        << fault.problem;
    const std::vector<TileCell> expected = {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {3, 2}};
    EXPECT_EQ(board.cells, expected);
    EXPECT_EQ(board.rows, 4);
    EXPECT_EQ(board.columns, 3);
    // The picture is written in a normal form: blanks become dots and each row is filled to the
    // full width, so the empty row reads "...".
    EXPECT_EQ(boardPicture(board), ".##\n#.#\n...\n..#\n");
}

TEST(BoardPicture, namesWhatIsWrong) {
    struct Case {
        const char* text;
        std::int64_t line;
        const char* problem;
    };
    const Case cases[] = {
        {"", 0, "the board has no cell ('#')"},
        {"...\n. .\n", 0, "the board has no cell ('#')"},
        {"; only a comment\n", 0, "the board has no cell ('#')"},
        {"##\n#x\n", 2, "column 2: 'x' is neither '#' (a cell) nor '.' or a blank (no cell)"},
    };
    for (const Case& c : cases) {
        Board board;
        TileFault fault;
        EXPECT_FALSE(readBoard(c.text, &board, &fault)) << c.text;
        EXPECT_EQ(fault.line, c.line) << c.text;
        EXPECT_EQ(fault.problem, c.problem) << c.text;
    }
    Board board;
    TileFault fault;
    EXPECT_FALSE(boardOfCells({{1, 1}, {1, 1}}, &board, &fault));
    EXPECT_EQ(fault.problem, "a cell of the board is given twice");
}

TEST(RegionSweep, equalsTheEnumerationOnRandomBoardsAndTileSets) {
    // The fixed seed makes the trials repeat from run to run, so the trial number in a failure
    // message is enough to find the case again.
    std::mt19937 random(38);
    for (int trial = 0; trial < 60; ++trial) {
        model::TilingProblem problem;
        const int tiles = std::uniform_int_distribution<int>(1, 3)(random);
        for (int t = 0; t < tiles; ++t) {
            problem.tiles.push_back(randomTile(random));
        }
        problem.turn = trial % 2 == 0;
        problem.mirror = trial % 5 == 0;
        const int rows = std::uniform_int_distribution<int>(1, 6)(random);
        // The width is at most 7 and rows times columns at most 40, which keeps the enumeration
        // short: 5 rows allow 7 columns, 6 rows allow 40 / 6 = 6.
        const int columns = std::uniform_int_distribution<int>(1, 40 / rows < 7 ? 40 / rows : 7)(random);
        const Cells cells = randomBoard(random, rows, columns, 0.8);
        TileFlags flags;
        flags.turn = problem.turn;
        flags.mirror = problem.mirror;
        // The tiles go through the text form and are read back, so both sides start from the same
        // tiles while the set under test is built as from a file.
        const TileSet set = tileSetOf(model::tileFileText(problem.tiles), flags);
        const std::size_t split = static_cast<std::size_t>(trial) % problem.tiles.size();
        const std::vector<mpz_class> expected = model::boardTilingsByTile(problem, cells, split);
        const std::vector<mpz_class> plain = regionCounts(cells, set, RegionMethod::sweep);
        ASSERT_EQ(plain.size(), 1u);
        EXPECT_EQ(plain.front(), sum(expected)) << "trial " << trial;
        // Both sides are trimmed because their lengths may differ, and with negative weights a
        // last entry may also cancel to zero.
        EXPECT_EQ(trimmed(regionCounts(cells, set, RegionMethod::sweep, split)), trimmed(expected))
            << "trial " << trial;
    }
}

TEST(RegionSweep, givesZeroWhereNoPlacementTilesTheBoard) {
    const TileSet dominoes = tileSetOf("##\n", turned());
    const TileSet trominoes = tileSetOf("###\n", turned());
    // Each board isolates one reason. The first has an odd number of cells. The second is a 2 x 2
    // square, tiled in 2 ways, with a separate pair tiled in 1, so 2 in all; its 6 cells would
    // suit trominoes by number, yet no three lie in a row. The third has a cell with no neighbour.
    const Cells odd = {{0, 0}, {0, 1}, {0, 2}};
    const Cells unreached = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {3, 3}, {3, 4}};  // (3,3)-(3,4) fits
    const Cells alone = {{0, 0}, {0, 1}, {2, 0}, {2, 1}, {4, 4}};
    for (RegionMethod method : {RegionMethod::sweep, RegionMethod::automatic}) {
        EXPECT_EQ(regionCounts(odd, dominoes, method).front(), 0);
        EXPECT_EQ(regionCounts(unreached, dominoes, method).front(), 2);
        EXPECT_EQ(regionCounts(alone, dominoes, method).front(), 0);
    }
    EXPECT_EQ(regionCounts(unreached, trominoes, RegionMethod::sweep).front(), 0);
}

TEST(RegionDeterminant, equalsTheSweepOnRandomHoledDominoBoards) {
    std::mt19937 random(2027);
    for (int trial = 0; trial < 40; ++trial) {
        const int rows = std::uniform_int_distribution<int>(1, 9)(random);
        const int columns = std::uniform_int_distribution<int>(1, 11)(random);
        const Cells cells = randomBoard(random, rows, columns, trial % 2 == 0 ? 0.9 : 0.75);
        // Both weights are positive because the determinant takes weights of one sign only. They
        // are drawn separately, so mixing up the two directions would show in the counts.
        const long horizontal = std::uniform_int_distribution<long>(1, 3)(random);
        const long vertical = std::uniform_int_distribution<long>(1, 3)(random);
        const std::string text = "weight " + std::to_string(horizontal) + "\n##\n\nweight " +
                                 std::to_string(vertical) + "\n#\n#\n";
        const TileSet set = tileSetOf(text);
        // The vectors are compared untrimmed, so the two methods must agree on the length of a
        // split as well as on its values.
        EXPECT_EQ(regionCounts(cells, set, RegionMethod::determinant),
                  regionCounts(cells, set, RegionMethod::sweep))
            << "trial " << trial;
        EXPECT_EQ(regionCounts(cells, set, RegionMethod::determinant, 0),
                  regionCounts(cells, set, RegionMethod::sweep, 0))
            << "trial " << trial;
    }
}

TEST(RegionDeterminant, takesTheBandOnLongBoardsAndTheWholeMatrixOnSquareOnes) {
    Cells strip, square;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 60; ++c) {
            // Holes come as vertical pairs, in rows 1 and 2 of columns 3, 10, up to 59.
            // Neighbouring cells have opposite chessboard colours, so each pair removes one of
            // each and the colours stay balanced, without which no domino tiling could exist.
            if (!(r == 1 && c % 7 == 3) && !(r == 2 && c % 7 == 3)) {
                strip.push_back({r, c});
            }
        }
    }
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 6; ++c) {
            square.push_back({r, c});
        }
    }
    const Board long_ = boardOf(strip);
    const Board wide = boardOf(square);
    EXPECT_TRUE(kasteleynBanded(kasteleynMatrix(long_, boardOrder(long_, true))));
    EXPECT_FALSE(kasteleynBanded(kasteleynMatrix(wide, boardOrder(wide, false))));
    const TileSet dominoes = tileSetOf("##\n", turned());
    EXPECT_EQ(regionCounts(strip, dominoes, RegionMethod::determinant),
              regionCounts(strip, dominoes, RegionMethod::sweep));
    // 6728 is the known number of domino tilings of the 6 x 6 square, a check that leans on
    // neither method.
    EXPECT_EQ(regionCounts(square, dominoes, RegionMethod::determinant).front(), 6728);
}

TEST(RegionSplit, sumsToThePlainCountAndIsTheSameOnAnyThreads) {
    const TileSet set = tileSetOf("#\n\n##\n\nweight 2\n###\n", turned());
    Cells cells;
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 6; ++c) {
            if (!(r == 2 && c == 2)) {
                cells.push_back({r, c});
            }
        }
    }
    const mpz_class plain = regionCounts(cells, set, RegionMethod::sweep).front();
    for (std::size_t tile = 0; tile < 3; ++tile) {
        const std::vector<mpz_class> split = regionCounts(cells, set, RegionMethod::sweep, tile);
        EXPECT_EQ(sum(split), plain) << "tile " << tile + 1;
        // The whole vector must match the one-thread result, including any zeros at its end.
        EXPECT_EQ(regionCounts(cells, set, RegionMethod::sweep, tile, 4), split);
    }
}

// Kasteleyn's product for the m × n rectangle, x the weight of a domino along a row.
long double kasteleynProduct(int m, int n, long double x) {
    // The product runs over all j and k, where each cosine also occurs with its sign reversed,
    // hence the fourth root. For m = 1, n = 2 the two factors are each the fourth root of x
    // squared, and their product is x: one domino along the row. When both sides are odd, the
    // middle factor vanishes.
    long double product = 1;
    for (int j = 1; j <= m; ++j) {
        for (int k = 1; k <= n; ++k) {
            const long double a = std::cos(std::numbers::pi_v<long double> * j / (m + 1));
            const long double b = std::cos(std::numbers::pi_v<long double> * k / (n + 1));
            product *= std::pow(4 * a * a + 4 * x * x * b * b, 0.25L);
        }
    }
    return product;
}

TEST(RegionSplit, equalsKasteleynsProductForRectanglesOfDominoes) {
    const TileSet set = tileSetOf("##\n\n#\n#\n");
    // Each rectangle has an even side, so the product is not zero and can be divided by below.
    for (const auto& [m, n] : {std::pair{2, 3}, {4, 5}, {6, 6}, {3, 8}, {5, 8}}) {
        Cells cells;
        for (int r = 0; r < m; ++r) {
            for (int c = 0; c < n; ++c) {
                cells.push_back({r, c});
            }
        }
        for (RegionMethod method : {RegionMethod::sweep, RegionMethod::determinant}) {
            const std::vector<mpz_class> split = regionCounts(cells, set, method, 0);
            for (long double x : {1.0L, 2.0L, 3.0L}) {
                long double value = 0;
                // Horner's rule from the highest entry down evaluates the split as a polynomial in
                // x. For 2 x 3 the split is 1 0 2 up to zeros at the end, which gives 1 + 2 * 4 =
                // 9 at x = 2, the value of the product. Testing k before decrementing it keeps the
                // unsigned index from wrapping.
                for (std::size_t k = split.size(); k-- > 0;) {
                    value = value * x + split[k].get_d();
                }
                // The ratio is compared with 1, so the tolerance is relative and does not depend
                // on how large the count is.
                EXPECT_NEAR(static_cast<double>(value / kasteleynProduct(m, n, x)), 1.0, 1e-12)
                    << m << " x " << n << " at " << static_cast<double>(x);
            }
        }
    }
}

TEST(RegionRequests, refuseWhatTheTileSetCannotMeet) {
    const TileSet trominoes = tileSetOf("###\n\n#\n");
    RegionPlan plan;
    RegionFault fault;
    // The tile index 2 counts from 0, and the message gives it as 3, the number a user would have
    // typed. A fault marked as usage concerns the request and not the board.
    EXPECT_FALSE(planRegionCount(boardOf({{0, 0}, {0, 1}}), trominoes.placements,
                                 {RegionMethod::sweep, 2, 2}, {}, &plan, &fault));
    EXPECT_TRUE(fault.usage);
    EXPECT_EQ(fault.problem, "--by-tile 3: the tile file has 2 tiles");
    EXPECT_FALSE(planRegionCount(boardOf({{0, 0}, {0, 1}}), trominoes.placements,
                                 {RegionMethod::determinant, {}, 2}, {}, &plan, &fault));
    EXPECT_TRUE(fault.usage);
    EXPECT_EQ(fault.problem,
              "--method determinant: the tile set is not dominoes alone (a 1x2 and a 2x1): it "
              "has a placement of 3 cells in 1 x 3");
    const TileSet negative = tileSetOf("weight -1\n##\n", turned());
    EXPECT_FALSE(planRegionCount(boardOf({{0, 0}, {0, 1}}), negative.placements,
                                 {RegionMethod::determinant, {}, 1}, {}, &plan, &fault));
    EXPECT_EQ(fault.problem,
              "--method determinant: the determinant counts weights of one sign, and a domino "
              "weighs -1");
    // The automatic choice must still answer for the set the determinant has just refused. The 2 x
    // 2 square has two tilings of two dominoes each, and (-1) * (-1) = 1 for each, so the count is
    // 2.
    EXPECT_EQ(regionCounts({{0, 0}, {0, 1}, {1, 0}, {1, 1}}, negative, RegionMethod::automatic)
                  .front(),
              2);
}

}  // namespace
