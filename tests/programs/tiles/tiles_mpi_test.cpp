// kelvorant-tiles-mpi under mpirun: the lines of an R-rank job are kelvorant-tiles'
// for every R, a job in which one rank fails or dies writes nothing and keeps an
// existing b-file, and the modes that do not run over MPI are usage errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/mpi_launcher.h"
#include "support/process.h"
#include "support/tile_texts.h"

namespace {

const std::string weighted = "weight -2\n#\n\nweight 3\n##\n\nweight 0\n###\n";

std::filesystem::path tilesMpi() {
    return KELVORANT_TILES_MPI_EXECUTABLE;
}

class TilesMpi : public ::testing::Test {
  protected:
    void SetUp() override { folder = makeScratchFolder(); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    ProcessResult run(const std::filesystem::path& executable,
                      const std::vector<std::string>& arguments) {
        return runExecutable(executable, "", {.workingDirectory = folder}, arguments);
    }

    // kelvorant-tiles-mpi on R ranks of 2 threads each.
    ProcessResult onRanks(int ranks, const std::vector<std::string>& arguments) {
        return run(KELVORANT_MPIRUN,
                   concat(launcher(ranks),
                          concat({tilesMpi().string(), "--threads", "2"}, arguments)));
    }

    // One job of two programs: rank 0 runs kelvorant-tiles-mpi with the arguments,
    // rank 1 the command.
    ProcessResult twoPrograms(const std::vector<std::string>& arguments,
                              const std::vector<std::string>& command) {
        std::vector<std::string> job = concat(launcher(1), {tilesMpi().string()});
        job = concat(concat(job, arguments), {":", "-np", "1"});
        return run(KELVORANT_MPIRUN, concat(job, command));
    }

    std::filesystem::path folder;
};

TEST_F(TilesMpi, EveryNumberOfRanksPrintsTheOneProcessLines) {
    struct Case {
        const std::string& tiles;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        // 21 primes: several batches, and several primes on every rank.
        {monomerDimersByTurn, {"--turn", "--count", "200", "tiles.txt", "6"}},
        {monomerDimersByTurn, {"--turn", "--squares", "10", "tiles.txt"}},
        {smallSquares, {"--squares", "14", "tiles.txt"}},
        {weighted, {"--turn", "--mirror", "--count", "80", "tiles.txt", "3"}},
        {monomerDimersByTurn, {"--turn", "--table", "6", "7", "tiles.txt"}},
        {monomerDimersByTurn, {"--table", "4", "5", "tiles.txt"}},
        {"##\n", {"--turn", "--cylinder", "--count", "40", "tiles.txt", "4"}},
        {monomerDimersByTurn, {"--count", "0", "tiles.txt", "5"}},
        {monomerDimersByTurn, {"--turn", "--squares", "10", "--from", "7", "tiles.txt"}},
    };
    for (const Case& c : cases) {
        writeFile(folder / "tiles.txt", c.tiles);
        const ProcessResult one = run(tilesGenerator(), c.arguments);
        ASSERT_EQ(one.exitStatus, 0) << one.errors;
        ASSERT_FALSE(one.output.empty());
        for (int ranks : {1, 2, 4}) {
            const ProcessResult job = onRanks(ranks, c.arguments);
            ASSERT_EQ(job.exitStatus, 0) << ranks << " ranks\n" << job.errors;
            EXPECT_EQ(job.output, one.output) << c.arguments[1] << ", " << ranks << " ranks";
        }
    }
}

TEST_F(TilesMpi, TheBfileIsTheOneProcessFileAndTheSharesAreEven) {
    writeFile(folder / "tiles.txt", monomerDimersByTurn);
    const std::vector<std::string> count = {"--turn", "--count", "200", "--bfile", "b.txt",
                                            "tiles.txt", "6"};
    ASSERT_EQ(run(tilesGenerator(), count).exitStatus, 0);
    const std::string expected = readFile(folder / "b.txt");
    std::filesystem::remove(folder / "b.txt");
    struct Case {
        int ranks;
        std::vector<std::string> arguments;
        std::string shares;
    };
    const Case cases[] = {
        // The primes the bound needs and the check prime.
        {3, count, "width 6: 21 primes on 3 ranks (7 7 7)\n"},
        {4, count, "width 6: 21 primes on 4 ranks (6 5 5 5)\n"},
        {4, {"--turn", "--count", "3", "tiles.txt", "2"}, "width 2: 2 primes on 4 ranks (1 1 0 0)\n"},
    };
    for (const Case& c : cases) {
        const ProcessResult job = onRanks(c.ranks, c.arguments);
        ASSERT_EQ(job.exitStatus, 0) << job.errors;
        EXPECT_NE(job.errors.find("kelvorant-tiles-mpi: " + c.shares), std::string::npos)
            << job.errors;
    }
    EXPECT_EQ(readFile(folder / "b.txt"), expected);
    EXPECT_EQ(folderContents(folder), (std::set<std::string>{"b.txt", "tiles.txt"}));
}

// Rank 1 is given a file that does not exist, or a tile set of another weight; or it
// is killed while its primes run (about 15 s of sweeps a rank on one thread, the kill
// after 2 s). The existing b-file is kept and nothing else is left.
TEST_F(TilesMpi, ARankThatFailsOrDiesEndsTheJobWithNoOutput) {
    writeFile(folder / "tiles.txt", monomerDimersByTurn);
    writeFile(folder / "other.txt", "weight 2\n#\n\n##\n");
    writeFile(folder / "b.txt", "kept\n");
    const std::vector<std::string> options = {"--turn", "--threads", "1", "--bfile", "b.txt"};
    struct Case {
        const char* name;
        std::vector<std::string> arguments;  // rank 0's
        std::vector<std::string> command;    // rank 1's
        std::string named;  // in the errors
    };
    const Case cases[] = {
        {"missing file",
         concat(options, {"--count", "9", "tiles.txt", "4"}),
         concat({tilesMpi().string()}, concat(options, {"--count", "9", "missing.txt", "4"})),
         "kelvorant-tiles-mpi: rank 1: missing.txt: cannot be read"},
        {"another set",
         concat(options, {"--count", "9", "tiles.txt", "4"}),
         concat({tilesMpi().string()}, concat(options, {"--count", "9", "other.txt", "4"})),
         "width 4: the ranks planned different counts"},
        {"killed",
         concat(options, {"--count", "80", "tiles.txt", "20"}),
         concat({"timeout", "-s", "KILL", "2", tilesMpi().string()},
                concat(options, {"--count", "80", "tiles.txt", "20"})),
         "rank 1"},
    };
    for (const Case& c : cases) {
        const ProcessResult job = twoPrograms(c.arguments, c.command);
        EXPECT_TRUE(job.exitStatus > 0 || job.signal != 0) << c.name;
        if (c.command.front() != "timeout") {
            EXPECT_EQ(job.exitStatus, 1) << c.name;
        }
        EXPECT_NE(job.errors.find(c.named), std::string::npos) << c.name << "\n" << job.errors;
        EXPECT_EQ(job.output, "") << c.name;
        EXPECT_EQ(readFile(folder / "b.txt"), "kept\n") << c.name;
        EXPECT_EQ(folderContents(folder),
                  (std::set<std::string>{"b.txt", "other.txt", "tiles.txt"}))
            << c.name;
    }
}

// Rank 0's progress line (run alone, so that its standard error can be a terminal)
// changes neither the lines nor, off a terminal, the standard error.
TEST_F(TilesMpi, RankZerosProgressLineChangesNoOutput) {
    writeFile(folder / "tiles.txt", monomerDimersByTurn);
    // Long enough for the line to be shown on most machines; nothing below relies on it.
    const std::vector<std::string> arguments = {"--turn", "--threads", "2", "--squares", "15",
                                                "tiles.txt"};
    const ProcessResult one = run(tilesGenerator(), arguments);
    ASSERT_EQ(one.exitStatus, 0) << one.errors;
    const ProcessResult piped = run(tilesMpi(), arguments);
    const ProcessResult shown = runExecutable(
        tilesMpi(), "", {.workingDirectory = folder, .standardErrorTerminal = true}, arguments);
    for (const ProcessResult* r : {&piped, &shown}) {
        ASSERT_EQ(r->exitStatus, 0) << r->errors;
        EXPECT_EQ(r->output, one.output);
    }
    EXPECT_EQ(piped.errors.find('\r'), std::string::npos) << piped.errors;
    EXPECT_EQ(piped.errors.find("rank 0's primes"), std::string::npos) << piped.errors;
}

// Rank 0 is run by a shell that sends it SIGINT as soon as the temporary file of its
// b-file (8.9 MB, written in one go) appears. The job ends by the signal (or, where the
// shell saw the file too late, completes), with no temporary file; the b-file is the
// old one or the whole new one.
TEST_F(TilesMpi, AnInterruptDuringRankZerosWriteLeavesNoTemporaryFile) {
    writeFile(folder / "tiles.txt", "#\n");
    const std::vector<std::string> arguments = {"--count", "1000000", "--bfile", "b.txt",
                                                "tiles.txt", "1"};
    std::string whole;
    for (int n = 0; n <= 1000000; ++n) {
        whole += std::to_string(n) + " 1\n";
    }
    const std::string interrupter =
        "\"$@\" & rank=$!\n"
        "while kill -0 $rank 2>/dev/null; do\n"
        "  for f in .b.txt.*; do [ -e \"$f\" ] && kill -INT $rank && break 2; done\n"
        "done\n"
        "wait $rank";
    for (int attempt = 0; attempt < 3; ++attempt) {
        writeFile(folder / "b.txt", "kept\n");
        std::vector<std::string> job =
            concat(launcher(1), {"sh", "-c", interrupter, "sh", tilesMpi().string()});
        job = concat(concat(job, arguments), {":", "-np", "1", tilesMpi().string()});
        const ProcessResult r = run(KELVORANT_MPIRUN, concat(job, arguments));
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(folderContents(folder), (std::set<std::string>{"b.txt", "tiles.txt"}));
        const std::string b = readFile(folder / "b.txt");
        EXPECT_TRUE(b == "kept\n" || b == whole) << b.substr(0, 40);
        EXPECT_TRUE(r.exitStatus != 0 || r.signal != 0 || b == whole) << r.errors;
    }
}

TEST_F(TilesMpi, ModesThatDoNotRunOverMpiAndBadArgumentsAreUsageErrors) {
    writeFile(folder / "tiles.txt", monomerDimersByTurn);
    struct Case {
        std::vector<std::string> arguments;
        std::string named;
    };
    const Case cases[] = {
        {{"--growth", "tiles.txt", "4"}, "--growth does not run over MPI"},
        {{"--sample", "3", "tiles.txt", "4"}, "--sample does not run over MPI"},
        {{"--list", "tiles.txt"}, "--list does not run over MPI"},
        {{"--turn", "tiles.txt", "4"}, "writing a system does not run over MPI"},
        {{"--count", "3", "--sample", "2", "tiles.txt", "2"}, "--sample"},
        {{"--count", "-1", "tiles.txt", "2"}, "--count '-1'"},
        {{"--squares", "3", "tiles.txt", "4"}, "--squares takes no WIDTH"},
        {{"--count", "3", "--threads", "0", "tiles.txt", "2"}, "--threads '0'"},
        {{"--count", "3", "--bogus", "tiles.txt", "2"}, "--bogus"},
        {{"--checkpoint", "c.txt", "--squares", "3", "tiles.txt"},
         "--checkpoint does not run over MPI"},
        {{"--squares", "3", "--from", "4", "tiles.txt"}, "--from 4 is above"},
    };
    for (const Case& c : cases) {
        const ProcessResult job = onRanks(2, c.arguments);
        EXPECT_EQ(job.exitStatus, 64) << c.named << "\n" << job.errors;
        EXPECT_EQ(job.errors.rfind("kelvorant-tiles-mpi: ", 0), 0u) << job.errors;
        EXPECT_NE(job.errors.find(c.named), std::string::npos) << c.named << ": " << job.errors;
        EXPECT_NE(job.errors.find("Try 'kelvorant-tiles-mpi --help'."), std::string::npos)
            << job.errors;
        EXPECT_EQ(job.output, "") << c.named;
    }
    const ProcessResult bare = run(KELVORANT_MPIRUN, concat(launcher(2), {tilesMpi().string()}));
    EXPECT_EQ(bare.exitStatus, 64);
    EXPECT_NE(bare.errors.find("no count mode given"), std::string::npos) << bare.errors;
    EXPECT_EQ(folderContents(folder), (std::set<std::string>{"tiles.txt"}));
    const ProcessResult help = onRanks(2, {"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    for (const char* flag :
         {"mpirun -np R kelvorant-tiles-mpi --count N", "--squares N", "--table M N",
          "--bfile FILE", "--threads N"}) {
        EXPECT_NE(help.output.find(flag), std::string::npos) << flag;
    }
    EXPECT_EQ(help.output.find("  --growth"), std::string::npos) << help.output;
    for (const char* absent : {"\n  --entropy", "\n  --svg", "kelvorant-tiles-mpi --entropy"}) {
        EXPECT_EQ(help.output.find(absent), std::string::npos) << absent << "\n" << help.output;
    }
    EXPECT_EQ(onRanks(1, {"--version"}).output.rfind("kelvorant-tiles-mpi ", 0), 0u);
}

// Rank 0 checks the b-file before any rank reads the tile file (here a faulty one, so
// that a later check would report it instead), and every rank then stops.
TEST_F(TilesMpi, TheBfileIsCheckedBeforeTheTileFileIsReadAndOptionsFollowTheTableSize) {
    writeFile(folder / "tiles.txt", "##\n#x\n");
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {"missing/b.txt", "No such file or directory"},
        {"tiles.txt", "it is one of the run's inputs"},
    };
    for (const Case& c : cases) {
        const ProcessResult job = onRanks(2, {"--count", "3", "--bfile", c.path, "tiles.txt", "2"});
        EXPECT_EQ(job.exitStatus, 1) << job.errors;
        EXPECT_EQ(job.errors.rfind("kelvorant-tiles-mpi: rank 0: " + c.path +
                                       ": cannot be written (" + c.reason + ")\n",
                                   0),
                  0u)
            << job.errors;
        EXPECT_EQ(job.errors.find("line 2"), std::string::npos) << job.errors;
        EXPECT_EQ(folderContents(folder), std::set<std::string>{"tiles.txt"});
    }
    writeFile(folder / "tiles.txt", monomerDimersByTurn);
    const ProcessResult job = onRanks(2, {"--table", "3", "3", "--turn", "tiles.txt"});
    EXPECT_EQ(job.exitStatus, 0) << job.errors;
    EXPECT_EQ(job.output, "1 1\n2 2\n3 2\n4 3\n5 7\n6 3\n7 22\n8 22\n9 131\n");
}

}  // namespace
