// kelvorant-tiles --region and --by-tile as a user runs them: one line per count, the
// method named on the standard error, the board file's faults with status 1, the
// requests the tile set cannot meet with status 64, the memory refused before the
// sweep.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "support/process.h"
#include "support/tiles_runs.h"

namespace {

// Runs the kelvorant-tiles program on small boards and pins its exit status, standard output and
// standard error, often word for word. A typical test calls runRegion, which sets up a scratch
// folder, runs the program in it and returns the captured result after the folder is gone. Tests
// that must look at files the run leaves behind call runTilesIn themselves and remove the folder
// last. Several tests loop over a table that sets arguments beside the expected text. The
// arguments name board.txt and tiles.txt without a path, so the program has to run inside the
// scratch folder.
const std::string dominoes = "##\n";
// Two tiles, a bar of three cells and a single cell. The blank line separates them, so --by-tile
// accepts 1 and 2 for this set and 3 is the first number out of range.
const std::string trominoes = "###\n\n#\n";
const std::string chessboard = "########\n########\n########\n########\n"
                               "########\n########\n########\n########\n";

// kelvorant-tiles on the tile text and the board, in a scratch folder removed after.
TilesRun runRegion(const std::string& tiles, const std::string& board,
                   const std::vector<std::string>& arguments, std::size_t addressSpace = 0) {
    // The result is captured before the folder is removed, so a caller sees status and text but no
    // file that the run wrote.
    const std::filesystem::path folder = makeScratchFolder();
    writeFile(folder / "board.txt", board);
    ProcessOptions options;
    options.addressSpaceLimit = addressSpace;
    TilesRun run = runTilesIn(folder, tiles, arguments, options);
    std::filesystem::remove_all(folder);
    return run;
}

// 12988816 is the number of domino tilings of the 8 x 8 board, so the three runs must agree on it
// whatever the method or thread count. With no --method the determinant is taken, of size 32 x 32
// because the 64 cells split into 32 of each chessboard colour.
TEST(TilesRegionMode, printsTheCountAndNamesTheMethod) {
    struct Case {
        std::vector<std::string> arguments;
        const char* output;
        const char* method;
    };
    const Case cases[] = {
        {{"--turn", "--region", "board.txt", "tiles.txt"}, "12988816\n", "determinant, 32 x 32"},
        {{"--turn", "--method", "sweep", "--region", "board.txt", "tiles.txt"}, "12988816\n",
         "sweep by rows, 64 cells"},
        {{"--turn", "--method", "determinant", "--threads", "3", "--region", "board.txt",
          "tiles.txt"},
         "12988816\n", "determinant"},
    };
    for (const Case& c : cases) {
        const TilesRun run = runRegion(dominoes, chessboard, c.arguments);
        EXPECT_EQ(run.result.exitStatus, 0) << run.result.errors;
        EXPECT_EQ(run.result.output, c.output);
        // The method is looked for right behind both file names, so the word turning up elsewhere
        // in the errors does not satisfy the check.
        EXPECT_NE(run.result.errors.find(std::string("tiles.txt, board.txt: ") + c.method),
                  std::string::npos)
            << run.result.errors;
    }
}

TEST(TilesRegionMode, splitsByTileInLinesThatSumToTheCount) {
    // Tile 1 is the horizontal domino. On two rows of four, horizontal dominoes come in stacked
    // pairs: none gives 1 tiling, two give 3 and four give 1, in sum 5. The counts of zero for 1
    // and 3 are printed too, so the line number always equals the number of copies.
    const TilesRun run = runRegion("##\n\n#\n#\n", "####\n####\n",
                                    {"--by-tile", "1", "--region", "board.txt", "tiles.txt"});
    EXPECT_EQ(run.result.exitStatus, 0) << run.result.errors;
    EXPECT_EQ(run.result.output, "0 1\n1 0\n2 3\n3 0\n4 1\n");
    // This run is a rectangle count and names no board. Its lines read n, k, count: for n = 3
    // there is 1 tiling without a horizontal domino and 2 with a pair of them, hence "3 0 1", "3 1
    // 0" and "3 2 2". The empty rectangle, n = 0, has one tiling.
    const TilesRun counts =
        runRegion("##\n\n#\n#\n", "", {"--by-tile", "1", "--count", "3", "tiles.txt", "2"});
    EXPECT_EQ(counts.result.exitStatus, 0) << counts.result.errors;
    EXPECT_EQ(counts.result.output, "0 0 1\n1 0 1\n2 0 1\n2 1 0\n2 2 1\n3 0 1\n3 1 0\n3 2 2\n");
    // Each a(n, k) of a rectangle's split is checked by one prime more too.
    EXPECT_TRUE(counts.result.errors.ends_with(
        "kelvorant-tiles: tiles.txt, every count checked: rebuilt from the primes its bound "
        "needs, it has its residue modulo one prime more\n"))
        << counts.result.errors;
}

// Every board count is checked by one prime more, by either method, plain or split,
// and the run says so at its end on the standard error, in the rectangle counts' words.
TEST(TilesRegionMode, saysAtItsEndThatEveryCountWasChecked) {
    const std::string checked =
        "kelvorant-tiles: tiles.txt, board.txt, every count checked: rebuilt from the primes "
        "its bound needs, it has its residue modulo one prime more\n";
    struct Case {
        std::vector<std::string> arguments;
        const char* output;
        const char* primes;  // the bound's and the check prime, in the plan's figures
    };
    const Case cases[] = {
        {{"--method", "sweep", "--region", "board.txt", "tiles.txt"}, "5\n", "2 primes"},
        {{"--method", "determinant", "--region", "board.txt", "tiles.txt"}, "5\n", "2 primes"},
        {{"--method", "sweep", "--by-tile", "1", "--region", "board.txt", "tiles.txt"},
         "0 1\n1 0\n2 3\n3 0\n4 1\n",
         "2 primes"},
        {{"--method", "determinant", "--by-tile", "1", "--region", "board.txt", "tiles.txt"},
         "0 1\n1 0\n2 3\n3 0\n4 1\n",
         "2 primes"},
    };
    for (const Case& c : cases) {
        const TilesRun run = runRegion("##\n\n#\n#\n", "####\n####\n", c.arguments);
        EXPECT_EQ(run.result.exitStatus, 0) << run.result.errors;
        EXPECT_EQ(run.result.output, c.output);
        // Compared as an ending, because the plan's lines come earlier; anything printed after
        // this sentence fails the test.
        EXPECT_TRUE(run.result.errors.ends_with(checked)) << run.result.errors;
        EXPECT_NE(run.result.errors.find(c.primes), std::string::npos) << run.result.errors;
    }
}

TEST(TilesRegionMode, writesTheBfileWhole) {
    // runRegion would delete out.txt along with its folder before it could be read, so this test
    // keeps the folder itself until the end.
    const std::filesystem::path folder = makeScratchFolder();
    writeFile(folder / "board.txt", chessboard);
    const TilesRun run = runTilesIn(
        folder, dominoes, {"--turn", "--bfile", "out.txt", "--region", "board.txt", "tiles.txt"});
    EXPECT_EQ(run.result.exitStatus, 0) << run.result.errors;
    // With --bfile the count goes to the file and standard output stays empty.
    EXPECT_EQ(run.result.output, "");
    std::ifstream in(folder / "out.txt");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "12988816");
    std::filesystem::remove_all(folder);
}

// The board is written as board.txt in each case, but the argument may point elsewhere:
// missing.txt does not exist, and "." is the scratch folder itself. Standard error is compared
// whole, so one fault must give exactly one line, without the usage hint that status 64 brings.
TEST(TilesRegionMode, namesTheBoardFileAndWhyWithStatusOne) {
    struct Case {
        std::string board;
        std::string boardArgument;
        std::string message;
    };
    const Case cases[] = {
        {"", "board.txt", "kelvorant-tiles: board.txt: the board file is empty\n"},
        {"...\n", "board.txt", "kelvorant-tiles: board.txt: the board has no cell ('#')\n"},
        {"##\n#?\n", "board.txt",
         "kelvorant-tiles: board.txt: line 2: column 2: '?' is neither '#' (a cell) nor '.' or "
         "a blank (no cell)\n"},
        {"##\n", "missing.txt",
         "kelvorant-tiles: missing.txt: cannot be read (No such file or directory)\n"},
        {"##\n", ".", "kelvorant-tiles: .: cannot be read (it is a folder)\n"},
    };
    for (const Case& c : cases) {
        const TilesRun run =
            runRegion(dominoes, c.board, {"--turn", "--region", c.boardArgument, "tiles.txt"});
        EXPECT_EQ(run.result.exitStatus, 1) << c.message;
        EXPECT_EQ(run.result.errors, c.message);
        EXPECT_EQ(run.result.output, "");
    }
}

// Status 64 is the conventional code for a usage error. The problem is followed by the --help
// hint, and both are compared whole. The board is a valid one throughout, so each refusal comes
// from the arguments or from how they fit the tile set.
TEST(TilesRegionMode, refusesWhatTheTileSetCannotMeetWithStatus64) {
    struct Case {
        std::vector<std::string> arguments;
        std::string problem;
    };
    const Case cases[] = {
        {{"--by-tile", "3", "--region", "board.txt", "tiles.txt"},
         "--by-tile 3: the tile file has 2 tiles"},
        {{"--by-tile", "3", "--count", "4", "tiles.txt", "2"},
         "--by-tile 3: the tile file has 2 tiles"},
        {{"--method", "determinant", "--region", "board.txt", "tiles.txt"},
         "--method determinant: the tile set is not dominoes alone (a 1x2 and a 2x1): it has a "
         "placement of 3 cells in 1 x 3"},
        {{"--method", "guess", "--region", "board.txt", "tiles.txt"},
         "--method 'guess': the method is 'sweep' or 'determinant'"},
        {{"--method", "sweep", "--count", "4", "tiles.txt", "2"},
         "--method does not go with --count; it goes with --region"},
        {{"--region", "board.txt", "tiles.txt", "3"},
         "--region takes no WIDTH: the board is the shape (--region BOARD TILES)"},
        {{"--cylinder", "--region", "board.txt", "tiles.txt"},
         "--cylinder does not go with --region: the board is the shape"},
        {{"--by-tile", "1", "--table", "3", "3", "tiles.txt"},
         "--by-tile does not go with --table; it goes with --count, --squares, --region"},
    };
    for (const Case& c : cases) {
        const TilesRun run = runRegion(trominoes, chessboard, c.arguments);
        EXPECT_EQ(run.result.exitStatus, 64) << c.problem;
        EXPECT_EQ(run.result.errors,
                  "kelvorant-tiles: " + c.problem + "\nTry 'kelvorant-tiles --help'.\n");
    }
}

TEST(TilesRegionMode, refusesABoardPastTheMemoryBeforeTheSweep) {
#ifdef KELVORANT_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#endif
    // A full 40 x 40 board. Single cells and dominoes can leave nearly any pattern of a 40-cell
    // row covered, up to 2^40 of them, far more than the limit of 600 MiB (600 shifted left by 20
    // bits) can hold.
    std::string board;
    for (int row = 0; row < 40; ++row) {
        board += std::string(40, '#') + "\n";
    }
    const TilesRun run = runRegion("#\n\n##\n", board,
                                    {"--turn", "--threads", "1", "--region", "board.txt",
                                     "tiles.txt"},
                                    std::size_t{600} << 20);
    EXPECT_EQ(run.result.exitStatus, 1);
    // Only the start of the message and the unit are pinned, since the figure itself depends on
    // the plan and the memory found.
    EXPECT_NE(run.result.errors.find("kelvorant-tiles: board.txt: more than"), std::string::npos)
        << run.result.errors;
    EXPECT_NE(run.result.errors.find("MiB"), std::string::npos) << run.result.errors;
    EXPECT_EQ(run.result.output, "");
}

TEST(TilesRegionMode, refusesASweepPastTheFrontierLimitNamingTheOption) {
    // The sweep is asked for by name because dominoes on this board otherwise go to the
    // determinant, as the first test shows, and --max-states would have no frontiers to limit.
    const TilesRun run = runRegion(dominoes, chessboard,
                                   {"--turn", "--max-states", "10", "--method", "sweep",
                                    "--region", "board.txt", "tiles.txt"});
    EXPECT_EQ(run.result.exitStatus, 1);
    EXPECT_EQ(run.result.errors,
              "kelvorant-tiles: board.txt: more than 10 frontiers; --max-states sets the limit "
              "(by default what the memory holds)\n");
    EXPECT_EQ(run.result.output, "");
}

TEST(TilesRegionMode, endsByItsSignalOnCtrlCWithNoLineAndNoBfile) {
    // The 16 x 16 board with a 4 x 4 hole split by its monomers: 241 sweeps of 240
    // cells, seconds of work on one thread.
    std::string board;
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 16; ++column) {
            // The && chain binds tighter than the ?:, so the dot goes to rows 4 to 7 in columns 4
            // to 7, leaving 256 - 16 = 240 cells.
            board += row >= 4 && row < 8 && column >= 4 && column < 8 ? '.' : '#';
        }
        board += '\n';
    }
    const std::filesystem::path folder = makeScratchFolder();
    writeFile(folder / "board.txt", board);
    ProcessControls controls;
    controls.interruptAfterMilliseconds = 300;
    const TilesRun run = runTilesIn(folder, "#\n\n##\n",
                                    {"--turn", "--threads", "1", "--by-tile", "1", "--bfile",
                                     "split.txt", "--region", "board.txt", "tiles.txt"},
                                    {}, controls);
    // A fast machine may finish within the 300 ms, so both outcomes are accepted. The checks on
    // the signal, the silent output and the absent b-file apply only when the run was really cut
    // short.
    if (run.result.signal == 0) {  // it was done before the signal came
        EXPECT_EQ(run.result.exitStatus, 0) << run.result.errors;
    } else {
        // The process must die by SIGINT itself instead of exiting with a status of its own, so
        // that a calling shell can tell it was interrupted.
        EXPECT_EQ(run.result.signal, SIGINT);
        EXPECT_EQ(run.result.output, "");
        EXPECT_FALSE(std::filesystem::exists(folder / "split.txt"));
        EXPECT_EQ(run.result.errors.find("stopped"), std::string::npos) << run.result.errors;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
