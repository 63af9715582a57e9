// kelvorant-tiles' command line as a user meets it: options after --table's size,
// empty values and options of another mode refused before anything is read, the
// reason an unreadable tile file gives, and every output checked before the tile file
// is read, with the message a failed write at the end would give.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/tile_texts.h"
#include "support/tiles_runs.h"

namespace {

namespace fs = std::filesystem;

const std::string badTiles = "##\n#x\n";

TEST(TilesCommandLineTest, OptionsAfterTheSizeOfTheTableAreTaken) {
    const std::string table = "1 1\n2 2\n3 2\n4 3\n5 7\n6 3\n7 22\n8 22\n9 131\n";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--table", "3", "3", "--turn", "tiles.txt"},
          std::vector<std::string>{"--table", "3", "--turn", "3", "tiles.txt"},
          std::vector<std::string>{"--turn", "--table", "3", "3", "tiles.txt"}}) {
        const TilesRun run = runTiles(monomerDimersByTurn, arguments);
        EXPECT_EQ(run.result.exitStatus, 0) << run.result.errors;
        EXPECT_EQ(run.result.output, table) << arguments[2];
        fs::remove_all(run.folder);
    }
}

TEST(TilesCommandLineTest, EmptyValuesAndOptionsOfAnotherModeAreUsageErrors) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;  // the first line of the standard error
    };
    const std::string p = "kelvorant-tiles: ";
    const Case cases[] = {
        {{"--entropy", "3", "--svg", "", "tiles.txt"}, p + "--svg '': the file name is empty"},
        {{"--sample", "3", "--svg", "", "tiles.txt", "2"}, p + "--svg '': the file name is empty"},
        {{"--squares", "3", "--bfile", "", "tiles.txt"}, p + "--bfile '': the file name is empty"},
        {{"--max-states", "", "tiles.txt", "2"},
         p + "--max-states '': the limit must be an integer from 1 up"},
        // An empty OUT.gf is no request for the standard output.
        {{"tiles.txt", "2", ""}, p + "OUT.gf '': the file name is empty"},
        {{"--squares", "2", ""}, p + "TILES '': the file name is empty"},
        {{"--growth", "--threads", "", "tiles.txt", "2"},
         p + "--threads '' is not a whole number from 1 to 1024"},
        {{"--threads", "4", "tiles.txt", "2"},
         p + "--threads does not go with writing a system; it goes with --count, --squares, "
             "--table, --growth, --entropy, --region"},
        {{"--seed", "4", "--count", "3", "tiles.txt", "2"},
         p + "--seed does not go with --count; it goes with --sample"},
        {{"--list", "--bfile", "b.txt", "tiles.txt"},
         p + "--bfile does not go with --list; it goes with --count, --squares, --table, "
             "--region"},
        {{"--growth", "--count", "3", "tiles.txt", "2"},
         p + "--count does not go with --growth: one mode at a time"},
    };
    for (const Case& c : cases) {
        const TilesRun run = runTiles(monomerDimersByTurn, c.arguments);
        EXPECT_EQ(run.result.exitStatus, 64) << c.message;
        EXPECT_EQ(run.result.errors, c.message + "\nTry 'kelvorant-tiles --help'.\n");
        EXPECT_EQ(run.result.output, "");
        EXPECT_EQ(folderContents(run.folder), std::set<std::string>{"tiles.txt"});
        fs::remove_all(run.folder);
    }
}

// Every mode, with the tile file given by `tiles` and no output file.
std::vector<std::vector<std::string>> everyMode(const std::string& tiles) {
    return {{tiles, "2"},
            {"--list", tiles},
            {"--sample", "2", tiles, "2"},
            {"--count", "2", tiles, "2"},
            {"--squares", "2", tiles},
            {"--table", "2", "2", tiles},
            {"--growth", tiles, "2"},
            {"--entropy", "2", tiles}};
}

TEST(TilesCommandLineTest, AnUnreadableTileFileIsRefusedWithItsReasonInEveryMode) {
    // Reading a process's own memory from offset 0 fails with EIO.
    for (const std::vector<std::string>& arguments : everyMode("/proc/self/mem")) {
        const TilesRun run = runTiles("", arguments);
        EXPECT_EQ(run.result.signal, 0) << arguments[0];
        EXPECT_EQ(run.result.exitStatus, 1) << arguments[0];
        EXPECT_EQ(run.result.errors,
                  "kelvorant-tiles: /proc/self/mem: cannot be read (Input/output error)\n");
        fs::remove_all(run.folder);
    }
}

// As root, whom no file's mode stops, the runs take the unprivileged user nobody.
TEST(TilesCommandLineTest, AFileItsModeKeepsFromReadingIsRefusedWithThatReason) {
    constexpr int nobody = 65534;
    for (const std::vector<std::string>& arguments : everyMode("tiles.txt")) {
        const fs::path folder = makeScratchFolder();
        fs::permissions(folder, fs::perms::all);
        ProcessControls controls;
        controls.userId = ::geteuid() == 0 ? nobody : -1;
        // The file is written unreadable: its mode is set before the run reads it.
        writeFile(folder / "tiles.txt", monomerDimersByTurn);
        fs::permissions(folder / "tiles.txt", fs::perms::none);
        ProcessOptions options;
        options.workingDirectory = folder;
        const ProcessResult r = runExecutable(tilesGenerator(), "", options, arguments, controls);
        fs::remove_all(folder);
        if (r.exitStatus == 127) {
            GTEST_SKIP() << "the user " << controls.userId
                         << " cannot start kelvorant-tiles where this build lies: " << r.errors;
        }
        EXPECT_EQ(r.exitStatus, 1) << arguments[0];
        EXPECT_EQ(r.errors, "kelvorant-tiles: tiles.txt: cannot be read (Permission denied)\n")
            << arguments[0];
    }
}

// Every mode that writes a file, writing it to `path`.
std::vector<std::vector<std::string>> everyOutput(const std::string& path) {
    return {{"tiles.txt", "2", path},
            {"--sample", "2", "--svg", path, "tiles.txt", "2"},
            {"--count", "2", "--bfile", path, "tiles.txt", "2"},
            {"--squares", "2", "--bfile", path, "tiles.txt"},
            {"--table", "2", "2", "--bfile", path, "tiles.txt"},
            {"--entropy", "2", "--svg", path, "tiles.txt"}};
}

TEST(TilesCommandLineTest, EveryOutputIsCheckedBeforeTheTileFileIsRead) {
    struct Target {
        std::string path;
        std::string reason;
    };
    // The tile file is faulty: a check that came after its reading would report that.
    const Target targets[] = {
        {"missing/out", "No such file or directory"},
        {".", "Is a directory"},
        {"tiles.txt", "it is one of the run's inputs"},
        {"./tiles.txt", "it is one of the run's inputs"},
    };
    for (const Target& target : targets) {
        for (const std::vector<std::string>& arguments : everyOutput(target.path)) {
            const TilesRun run = runTiles(badTiles, arguments);
            EXPECT_EQ(run.result.exitStatus, 1) << arguments[0] << " " << target.path;
            EXPECT_EQ(run.result.errors, "kelvorant-tiles: " + target.path +
                                             ": cannot be written (" + target.reason + ")\n")
                << arguments[0];
            EXPECT_EQ(run.result.output, "");
            EXPECT_EQ(readFile(run.folder / "tiles.txt"), badTiles);
            EXPECT_EQ(folderContents(run.folder), std::set<std::string>{"tiles.txt"});
            fs::remove_all(run.folder);
        }
    }
}

TEST(TilesCommandLineTest, AnUnwritableOutputStopsTheRunBeforeTheCountStarts) {
    // The figures line comes once the widest width is planned, before its sweep.
    const TilesRun run =
        runTiles(monomerDimersByTurn, {"--squares", "20", "--bfile", "missing/x.txt", "tiles.txt"});
    EXPECT_EQ(run.result.exitStatus, 1);
    EXPECT_EQ(run.result.errors,
              "kelvorant-tiles: missing/x.txt: cannot be written (No such file or directory)\n");
    fs::remove_all(run.folder);
}

TEST(TilesCommandLineTest, AnOutputCheckedEarlyIsStillWrittenWholeAtTheEnd) {
    for (const std::vector<std::string>& arguments : everyOutput("out")) {
        TilesRun run = runTiles(monomerDimersByTurn, arguments);
        EXPECT_EQ(run.result.exitStatus, 0) << arguments[0] << ": " << run.result.errors;
        EXPECT_FALSE(readFile(run.folder / "out").empty()) << arguments[0];
        EXPECT_EQ(folderContents(run.folder), (std::set<std::string>{"out", "tiles.txt"}))
            << arguments[0];
        fs::remove_all(run.folder);
    }
}

}  // namespace
