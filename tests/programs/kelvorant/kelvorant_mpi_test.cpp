// kelvorant-mpi under mpirun: the report of an R-rank run is that of the
// single-process run, for every R, and a job in which one rank fails ends as a whole
// with no results file.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/mpi_launcher.h"
#include "support/process.h"

namespace {

std::filesystem::path mpiRunner() {
    return KELVORANT_MPI_EXECUTABLE;
}
std::filesystem::path mpirun() {
    return KELVORANT_MPIRUN;
}

std::string withoutTime(const std::string& text) {
    static const std::regex time(R"(Computation time \[seconds\]: [0-9.]+)");
    return std::regex_replace(text, time, "Computation time [seconds]: T");
}

// x1 = 1 + (2t - 3t^2) x1 + (t^3 - t) x2, x2 = (7t^2 - 2147483647t) x1 + t^4 x3, and
// no entries for x3: negative coefficients, one at the 32-bit limit, an empty row.
const char* signedSystem =
    "t 3 3\n"
    "1 1 (1,2)(2,-3)\n"
    "1 2 (1,-1)(3,1)\n"
    "2 1 (2,7)(1,-2147483647)\n"
    "2 3 (4,1)\n";

struct Case {
    const char* name;
    std::vector<std::string> options;  // before FILE ITERATIONS RESULTS
    const char* iterations;
};

class MpiRunner : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = makeScratchFolder();
        ASSERT_TRUE(writeDominoStrip(4, folder / "w4.gf"));
        ASSERT_TRUE(writeDominoStrip(7, folder / "w7.gf"));
        writeFile(folder / "signed.gf", signedSystem);
    }

    // The .se text of the single-process run.
    std::string singleProcess(const std::string& file, const Case& c) {
        std::filesystem::remove(folder / "single.se");
        ProcessResult run =
            runExecutable(kelvorantExecutable(), "", {.workingDirectory = folder},
                          concat(c.options, {"--threads", "2", file, c.iterations, "single"}));
        EXPECT_EQ(run.exitStatus, 0) << run.errors;
        return withoutTime(readFile(folder / "single.se"));
    }

    ProcessResult onRanks(int ranks, const std::vector<std::string>& program) {
        return runExecutable(mpirun(), "", {.workingDirectory = folder},
                             concat(launcher(ranks), program));
    }

    std::filesystem::path folder;
};

TEST_F(MpiRunner, EveryNumberOfRanksWritesTheSingleProcessReport) {
    const std::vector<std::pair<std::string, Case>> cases = {
        {"w4.gf", {"domino 4, order 40", {"--exact", "--order", "40"}, "auto"}},
        {"w7.gf", {"domino 7, order 160", {"--exact", "--order", "160"}, "auto"}},
        {"signed.gf", {"signed, untruncated", {"--exact"}, "7"}},
        {"w4.gf", {"domino 4, closed form", {"--rational"}, "auto"}},
        // 2D = 140: proven by the identity, its primes on every rank.
        {"w7.gf", {"domino 7, closed form by the identity", {"--rational"}, "auto"}},
    };
    for (const auto& [file, c] : cases) {
        std::string expected = singleProcess(file, c);
        for (int ranks : {1, 2, 3, 5}) {
            std::filesystem::remove(folder / "multi.se");
            ProcessResult run = onRanks(
                ranks, concat({mpiRunner().string()},
                              concat(c.options, {"--threads", "2", file, c.iterations, "multi"})));
            ASSERT_EQ(run.exitStatus, 0) << c.name << ", " << ranks << " ranks\n" << run.errors;
            EXPECT_EQ(withoutTime(readFile(folder / "multi.se")), expected)
                << c.name << ", " << ranks << " ranks";
        }
    }
}

// The closed forms by the identity, with the projection and check primes on every
// rank: its traps (a short guess that fits many terms, 1/(1 - t - t^300), proven at
// the ceiling by the degree bound; x1 = 1 by cancellation; a first candidate that
// fails), a vector denominator larger than x1's, and domino and monomer-dimer strips.
TEST_F(MpiRunner, TheClosedFormByTheIdentityIsTheSameOnEveryNumberOfRanks) {
    std::string chain = "d 0 300\n1 1 (1,1)\n1 2 (1,1)\n";
    for (int k = 2; k < 300; ++k) {
        chain += std::to_string(k) + " " + std::to_string(k + 1) + " (1,1)\n";
    }
    chain += "300 1 (1,1)\n";
    writeFile(folder / "chain.gf", chain);
    writeFile(folder / "cancel.gf",
              "d 0 4\n1 2 (40,1)\n1 3 (40,-1)\n2 2 (1,2)\n2 4 (1,1)\n3 3 (1,2)\n3 4 (1,1)\n"
              "4 4 (1,3)\n4 1 (1,1)\n");
    writeFile(folder / "doubling.gf", "d 0 2\n1 1 (1,1)(100,1)\n2 2 (300,1)\n");
    writeFile(folder / "vector.gf",
              "d 0 4\n1 1 (1,1)\n2 1 (1,1)\n2 2 (1,2)\n3 2 (40,1)\n3 3 (40,1)\n4 4 (200,1)\n");
    ASSERT_TRUE(writeDominoStrip(12, folder / "w12.gf"));
    ASSERT_TRUE(writeDominoStrip(6, folder / "m6.gf", true));
    const Case closedForm = {"closed form", {"--rational"}, "auto"};
    for (const char* file :
         {"chain.gf", "cancel.gf", "doubling.gf", "vector.gf", "w7.gf", "w12.gf", "m6.gf"}) {
        std::string expected = singleProcess(file, closedForm);
        ASSERT_NE(expected.find("Proven: "), std::string::npos) << file;
        for (int ranks : {1, 2, 4}) {
            std::filesystem::remove(folder / "multi.se");
            ProcessResult run = onRanks(
                ranks, concat({mpiRunner().string()},
                              concat(closedForm.options, {"--threads", "2", file, "auto", "multi"})));
            ASSERT_EQ(run.exitStatus, 0) << file << ", " << ranks << " ranks\n" << run.errors;
            EXPECT_EQ(withoutTime(readFile(folder / "multi.se")), expected)
                << file << ", " << ranks << " ranks";
        }
    }
}

TEST_F(MpiRunner, ARankThatCannotReadTheFileEndsTheJobBeforeAnyPrime) {
    // Two programs in one job: rank 1 is given a file that does not exist.
    std::vector<std::string> program = {"--exact", "--order", "40", "--threads", "1"};
    std::vector<std::string> arguments = launcher(1);
    arguments.push_back(mpiRunner().string());
    arguments = concat(arguments, concat(program, {"w4.gf", "auto", "out"}));
    arguments = concat(arguments, {":", "-np", "1", mpiRunner().string()});
    arguments = concat(arguments, concat(program, {"missing.gf", "auto", "out"}));
    ProcessResult run = runExecutable(mpirun(), "", {.workingDirectory = folder}, arguments);
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_NE(run.errors.find("rank 1"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("missing.gf"), std::string::npos) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.se"));
}

// A rank killed 2 s into the job ends it with no results file: while the exact run's
// primes iterate (untruncated, about ten seconds on one thread), and while the
// identity's primes run (the width-18 strip takes far longer than the 2 s on one
// thread a rank; the width-16 one could end first on an idle machine).
TEST_F(MpiRunner, ARankThatDiesEndsTheJobWithNoResultsFile) {
    struct Killed {
        int width;         // of the domino strip
        const char* file;  // that holds it
        std::vector<std::string> program;
        bool namesTheRank;  // the job's message names the rank that died
    };
    const Killed cases[] = {
        {13, "w13.gf", {"--exact", "--threads", "1", "w13.gf", "300", "out"}, true},
        {18, "w18.gf", {"--rational", "--threads", "1", "w18.gf", "auto", "out"}, false},
    };
    for (const Killed& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(writeDominoStrip(c.width, folder / c.file));
        std::vector<std::string> arguments = launcher(1);
        arguments.push_back(mpiRunner().string());
        arguments = concat(arguments, c.program);
        arguments = concat(arguments,
                           {":", "-np", "1", "timeout", "-s", "KILL", "2", mpiRunner().string()});
        arguments = concat(arguments, c.program);
        ProcessResult run = runExecutable(mpirun(), "", {.workingDirectory = folder}, arguments);
        EXPECT_TRUE(run.exitStatus != 0 || run.signal != 0);
        if (c.namesTheRank) {
            EXPECT_NE(run.errors.find("rank 1"), std::string::npos) << run.errors;
        }
        EXPECT_FALSE(std::filesystem::exists(folder / "out.se"));
    }
}

TEST_F(MpiRunner, RefusesDoubleRunsAndTheDialogue) {
    for (const std::vector<std::string>& program :
         {std::vector<std::string>{"w4.gf", "5", "out"}, std::vector<std::string>{}}) {
        ProcessResult run = onRanks(2, concat({mpiRunner().string()}, program));
        EXPECT_NE(run.exitStatus, 0);
        EXPECT_NE(run.errors.find("--exact"), std::string::npos) << run.errors;
        EXPECT_FALSE(std::filesystem::exists(folder / "out.se"));
    }
}

}  // namespace
