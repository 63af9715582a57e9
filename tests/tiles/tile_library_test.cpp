// The tile library called directly: tokens of large coefficients read back exactly,
// the placements, the symmetry lumping and the pruning.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "poly/term.h"
#include "system/reader.h"
#include "support/tile_sets.h"
#include "tiles/tiles.h"

namespace {

TileStrip stripOf(const std::string& text, int width) {
    TileStrip strip;
    TileFault fault;
    EXPECT_TRUE(makeStrip(tileSetOf(text, TileFlags{}).placements, width, false, strip, &fault))
        << fault.problem;
    return strip;
}

std::string gfOf(const TransferSystem& system) {
    std::string text;
    TileFault fault;
    EXPECT_TRUE(gfText(system, text, &fault)) << fault.problem;
    return text;
}

// The sum of the coefficients of the polynomial's terms, as the reader built it.
long double tokenSum(const std::string& token) {
    std::string problem;
    Polynomial p = parsePolynomial(token, &problem);
    EXPECT_EQ(problem, "") << token;
    long double sum = 0;
    for (Term* t = p; t != nullptr; t = t->next) {
        EXPECT_EQ(t->exponent, 1);
        sum += static_cast<long double>(t->coefficient);
    }
    return sum;
}

TEST(TilesLibraryTest, LargeCoefficientTokensReadBackToTheirValue) {
    EXPECT_EQ(coefficientToken(5), "(1,5)");
    EXPECT_EQ(coefficientToken(-2147483647), "(1,-2147483647)");
    EXPECT_EQ(coefficientToken(2147483648), "(1,2147483647)(1,1)");
    EXPECT_EQ(coefficientToken(-4294967295), "(1,-2147483647)(1,-2147483647)(1,-1)");
    for (std::int64_t value :
         {std::int64_t{2147483648}, std::int64_t{-99999999999}, std::int64_t{12345678901234}}) {
        EXPECT_EQ(tokenSum(coefficientToken(value)), static_cast<long double>(value))
            << value;
    }
}

TEST(TilesLibraryTest, TheSizeOfTheTextIsCountedExactlyBeforeItIsMade) {
    // Coefficients of one group and of many, of both signs, and a row without records.
    const std::pair<std::string, int> sets[] = {
        {"##\n#.\n", 2},
        {"#\n\n##\n\n#\n#\n", 5},
        {"weight -3\n#\n\nweight 5000000000\n##\n", 1},
        {"weight -3\n#\n\nweight 50000\n##\n", 3},
        {"weight 2147483647\n#\n\nweight -2147483648\n#\n#\n", 1}};
    for (const auto& [text, width] : sets) {
        const TransferSystem system = columnSystemOf(text, width, TileFlags{});
        EXPECT_EQ(gfByteCount(system), gfOf(system).size()) << text << " width " << width;
    }
}

TEST(TilesLibraryTest, OrientationsMergeShapesAndAddWeights) {
    TileFlags flags;
    flags.turn = true;
    flags.mirror = true;
    // The L tromino has 4 shapes under all eight symmetries (it is its own mirror
    // image up to a turn); the S tetromino 4; the square 1, with the summed weight.
    const TileSet set =
        tileSetOf("#.\n##\n\n.##\n##.\n\nweight 2\n##\n##\n\nweight -5\n##\n##\n", flags);
    ASSERT_EQ(set.placements.size(), 9u);
    EXPECT_EQ(set.placements.back().weight, -3);
    EXPECT_EQ(set.placements.back().firstTile, 2u);
    // What --list prints reads back as the same placements.
    const TileSet again = tileSetOf(placementList(set), TileFlags{});
    ASSERT_EQ(again.placements.size(), set.placements.size());
    for (std::size_t i = 0; i < set.placements.size(); ++i) {
        EXPECT_EQ(again.placements[i].cells, set.placements[i].cells);
        EXPECT_EQ(again.placements[i].weight, set.placements[i].weight);
    }
}

std::vector<std::pair<std::vector<TileCell>, std::int64_t>> cellsAndWeights(
    const std::vector<Placement>& placements) {
    std::vector<std::pair<std::vector<TileCell>, std::int64_t>> out;
    for (const Placement& p : placements) {
        out.emplace_back(p.cells, p.weight);
    }
    return out;
}

// A cylinder on which no shape wraps onto another, nor onto itself, keeps the plane's
// placements, in their order: wider than every shape for tiles whose rows touch (each
// orientation then covers an arc of rows, with a gap), at least twice as wide for
// tiles with gaps of their own. Narrower ones may merge: a tile covering rows 0, 1 and
// 3 of a column is its mirror image moved round a cylinder of circumference 5.
TEST(TilesLibraryTest, CylindersWiderThanTheShapesKeepThePlanesPlacements) {
    struct Case {
        std::string tiles;
        bool rowsTouch;
    };
    const Case cases[] = {
        {"##\n\n#.\n##\n\n###\n", true},
        {"#.\n##\n.#\n\nweight 3\n###\n.#.\n\nweight -2\n##\n##\n#.\n", true},
        {"#.\n#.\n.#\n\n#.#\n", false},
        {"#\n#\n.\n#\n\nweight 5\n#..\n..#\n", false},
    };
    for (const Case& c : cases) {
        for (int orientations = 0; orientations < 4; ++orientations) {
            TileFlags flags;
            flags.turn = (orientations & 1) != 0;
            flags.mirror = (orientations & 2) != 0;
            const TileSet set = tileSetOf(c.tiles, flags);
            int extent = 0;
            for (const Placement& p : set.placements) {
                extent = std::max(extent, p.rows);
            }
            const int narrowest = c.rowsTouch ? extent + 1 : 2 * extent;
            for (int circumference = narrowest; circumference < narrowest + 3; ++circumference) {
                std::vector<Placement> onCylinder;
                std::vector<std::size_t> planeIndex;
                TileFault fault;
                ASSERT_TRUE(makeCylinderPlacements(set.placements, circumference, onCylinder,
                                                   &planeIndex, &fault))
                    << fault.problem;
                EXPECT_EQ(cellsAndWeights(onCylinder), cellsAndWeights(set.placements))
                    << c.tiles << "circumference " << circumference;
                for (std::size_t i = 0; i < planeIndex.size(); ++i) {
                    EXPECT_EQ(planeIndex[i], i);
                }
            }
        }
    }
    TileFlags mirrored;
    mirrored.mirror = true;
    std::vector<Placement> onCylinder;
    TileFault fault;
    ASSERT_TRUE(makeCylinderPlacements(tileSetOf("#\n#\n.\n#\n", mirrored).placements, 5,
                                       onCylinder, nullptr, &fault));
    ASSERT_EQ(onCylinder.size(), 1u);
    EXPECT_EQ(onCylinder[0].weight, 1);
}

// On a narrow cylinder each cell set is one placement: the orientations of one tile
// on it count once, distinct tiles on it add their weights, and a shape that would
// cover a cell twice is none.
TEST(TilesLibraryTest, NarrowCylindersMergePlacementsByTheirCellSets) {
    struct Case {
        std::string tiles;
        int circumference;
        std::vector<std::int64_t> weights;  // of the cylinder's placements, in order
        std::vector<std::size_t> planeIndex;
    };
    const Case cases[] = {
        // The four L's in two pairs: the first and its quarter turn, which leave out
        // the two cells of the second column in turn.
        {"#.\n##\n", 2, {1, 1}, {0, 2}},
        // Both dominoes fit; tiles of one shape add up, each once.
        {"weight 2\n##\n\nweight 3\n#\n#\n", 2, {5, 5}, {0, 1}},
        // The vertical domino covers its cell twice.
        {"weight 2\n##\n\nweight 3\n#\n#\n", 1, {5}, {0}},
        // The S and its turn: the vertical S is a 2 x 2 block there, as is the square
        // tile (weight 4) it joins.
        {".##\n##.\n\nweight 4\n##\n##\n", 2, {1, 5}, {0, 1}},
    };
    TileFlags turned;
    turned.turn = true;
    for (const Case& c : cases) {
        const TileSet set = tileSetOf(c.tiles, turned);
        std::vector<Placement> onCylinder;
        std::vector<std::size_t> planeIndex;
        TileFault fault;
        ASSERT_TRUE(
            makeCylinderPlacements(set.placements, c.circumference, onCylinder, &planeIndex, &fault))
            << fault.problem;
        std::vector<std::int64_t> weights;
        for (const Placement& p : onCylinder) {
            weights.push_back(p.weight);
        }
        EXPECT_EQ(weights, c.weights) << c.tiles << "circumference " << c.circumference;
        EXPECT_EQ(planeIndex, c.planeIndex) << c.tiles << "circumference " << c.circumference;
    }
    // A placement made by hand, with no sources, stands for its first tile.
    Placement byHand;
    byHand.cells = {{0, 0}, {0, 1}};
    byHand.weight = 3;
    byHand.rows = 1;
    byHand.columns = 2;
    std::vector<Placement> handOnCylinder;
    TileFault handFault;
    ASSERT_TRUE(makeCylinderPlacements({byHand}, 2, handOnCylinder, nullptr, &handFault));
    ASSERT_EQ(handOnCylinder.size(), 1u);
    EXPECT_EQ(handOnCylinder[0].weight, 3);
    // A cell set whose tiles' weights pass 2^53 together.
    const TileSet heavy =
        tileSetOf("weight 9007199254740992\n#.\n##\n\nweight 1\n##\n#.\n", TileFlags{});
    std::vector<Placement> onCylinder;
    TileFault fault;
    EXPECT_FALSE(makeCylinderPlacements(heavy.placements, 2, onCylinder, nullptr, &fault));
    EXPECT_NE(fault.problem.find("beyond 2^53"), std::string::npos) << fault.problem;
}

TEST(TilesLibraryTest, TheReaderTakesWhatEditorsWrite) {
    // A byte-order mark, CR LF line ends, trailing blanks, comments inside a picture,
    // blank lines and comments between a weight and its picture, rows of unequal length.
    std::vector<Tile> tiles;
    TileFault fault;
    ASSERT_TRUE(readTiles(
        "\xEF\xBB\xBF; two tiles\r\n#.#  \r\n; inside\r\n.#\t\r\n\r\n"
        "weight -7\n\n; its picture\n##\n",
        tiles, &fault))
        << fault.problem;
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].cells, (std::vector<TileCell>{{0, 0}, {0, 2}, {1, 1}}));
    EXPECT_EQ(tiles[0].line, 2);
    EXPECT_EQ(tiles[0].weight, 1);
    EXPECT_EQ(tiles[1].weight, -7);
    EXPECT_EQ(tiles[1].weightLine, 6);
    EXPECT_EQ(tiles[1].line, 9);
}

TEST(TilesLibraryTest, SymmetryLumpsProfiles) {
    const auto unknowns = [](const std::string& text, int width, bool cylinder) {
        TileFlags flags;
        flags.turn = true;
        flags.cylinder = cylinder;
        const TransferSystem s = columnSystemOf(text, width, flags);
        return s.unknownCount();
    };
    EXPECT_LE(unknowns("##\n", 13, false), 3432u * 6 / 10);       // the domino generator: 3432
    EXPECT_LE(unknowns("#\n\n##\n", 13, false), 8192u * 6 / 10);  // every profile: 8192
    // On a cylinder the rotations lump as well: far fewer than the 2^8 profiles.
    EXPECT_LE(unknowns("##\n", 8, true), 40u);
    // An asymmetric set is not lumped: an L in one orientation only.
    EXPECT_FALSE(stripOf("#.\n##\n\n#\n", 4).reflectionSymmetric);
    EXPECT_TRUE(stripOf("#.\n##\n\n##\n#.\n\n#\n", 4).reflectionSymmetric);
}

TEST(TilesLibraryTest, OnlyProfilesThatReturnToTheEmptyOneAreKept) {
    TileFlags flags;
    // An L on a strip of width 2 covers its first column and the top of the next; the
    // bottom cell left there can never be covered, so that profile is dropped and the
    // empty one keeps no record.
    const TransferSystem dead = columnSystemOf("##\n#.\n", 2, flags);
    EXPECT_EQ(dead.unknownCount(), 1u);
    EXPECT_EQ(dead.recordCount(), 0u);
    EXPECT_EQ(gfOf(dead), "d 0 1\n1 1 (1,0)\n");
    // With monomers too, every kept profile has a way on.
    const TransferSystem s = columnSystemOf("##\n#.\n\n#\n", 3, flags);
    for (std::size_t i = 0; i < s.unknownCount(); ++i) {
        EXPECT_LT(s.rowStart[i], s.rowStart[i + 1]) << "unknown " << i + 1 << " leads nowhere";
    }
}

TEST(TilesLibraryTest, FuzzCorpusAndRegressionsReadOrFailCleanly) {
    std::size_t files = 0;
    for (const char* folder : {"tiles_corpus", "tiles_regressions"})
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::filesystem::path(KELVORANT_FUZZ_DATA_DIR) / folder)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            // As the fuzz target does: the reader, then a narrow strip both ways.
            TileSet set;
            TileFault fault;
            if (readTileSet(text, TileFlags{true, true, false, {}}, set, &fault)) {
                EXPECT_FALSE(set.placements.empty()) << entry.path();
                BuildLimits limits;
                limits.maxStates = 4096;
                for (bool cylinder : {false, true}) {
                    TileStrip strip;
                    TransferSystem system;
                    if (!makeStrip(set.placements, 3, cylinder, strip, &fault) ||
                        !buildTransferSystem(strip, limits, system, &fault)) {
                        EXPECT_FALSE(fault.problem.empty()) << entry.path();
                    }
                }
            }
            EXPECT_GE(fault.line, 0) << entry.path();
            ++files;
        }
    EXPECT_GE(files, 10u);
}

}  // namespace
