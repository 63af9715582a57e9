// The stop on exhausted memory, through the real executable under an address-space
// limit: once while the system is read, once while it is iterated.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

constexpr std::size_t megabyte = std::size_t{1} << 20;
constexpr char stopText[] = "\nINSUFFICIENT MEMORY!!!\n";

// One unknown whose coefficient has eight terms t^(16^i): the exponents of its k-th
// power never coincide, so x1 holds every product of up to k of them, a number of
// Terms that grows like k^8 while each iteration stays cheap.
std::string growingSystem() {
    std::string token;
    for (std::int64_t exponent = 1; exponent <= (std::int64_t{1} << 28); exponent *= 16) {
        token.append("(").append(std::to_string(exponent)).append(",1)");
    }
    return "a 0 1\n1 1 " + token + "\n";
}

// A single polynomial of that many terms.
std::string longPolynomialSystem(std::size_t terms) {
    std::string text = "a 0 1\n1 1 ";
    text.reserve(text.size() + 6 * terms + 1);
    for (std::size_t index = 0; index < terms; ++index) {
        text += "(1,1)";
    }
    return text + "\n";
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        names.push_back(item.path().filename().string());
    }
    return names;
}

class MemoryStopTest : public ::testing::Test {
  protected:
    void SetUp() override {
#ifdef KELVORANT_SANITIZED
        GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#endif
        scratch = makeScratchFolder();
    }
    void TearDown() override {
        if (!scratch.empty()) {
            std::filesystem::remove_all(scratch);
        }
    }

    ProcessResult run(const std::string& system, const std::string& iterations, std::size_t limit) {
        writeFile(scratch / "system.gf", system);
        ProcessOptions options;
        options.workingDirectory = scratch;
        options.addressSpaceLimit = limit;
        return runExecutable(kelvorantExecutable(), "system.gf " + iterations + " results\n",
                             options);
    }

    std::filesystem::path scratch;
};

struct StopCase {
    const char* name;
    std::string system;
    const char* iterations;
    std::size_t limit;
    const char* lastNotice;  // the last notice before the stop
    bool iterationAsked;     // whether the dialogue got past the reading
};

TEST_F(MemoryStopTest, ExhaustedMemoryStopsTheRunWithTheMessageAnAbortAndNoResults) {
    const std::vector<StopCase> cases = {
        {"reading: the rows of 2000000000 unknowns", "t 4 2000000000\n", "2", 256 * megabyte,
         "READING OF MATRIX IN PROGRESS!!!", false},
        {"reading: a polynomial of 8 million terms", longPolynomialSystem(8'000'000), "2",
         128 * megabyte, "(extension .gf):", false},
        {"iteration: a polynomial whose terms multiply", growingSystem(), "1000", 128 * megabyte,
         "COMPUTATION IN PROGRESS!!!", true},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessResult result = run(c.system, c.iterations, c.limit);
        EXPECT_EQ(result.signal, SIGABRT);
        const std::string& output = result.output;
        ASSERT_GE(output.size(), sizeof stopText - 1);
        EXPECT_EQ(output.substr(output.size() - (sizeof stopText - 1)), stopText);
        EXPECT_EQ(output.find(stopText), output.size() - (sizeof stopText - 1)) << "stopped once";
        std::size_t notice = output.rfind(c.lastNotice);
        EXPECT_NE(notice, std::string::npos) << output.substr(output.size() - 400);
        EXPECT_EQ(output.find("Insert the number of iterations:") != std::string::npos,
                  c.iterationAsked);
        EXPECT_EQ(output.find("Press any key to exit..."), std::string::npos);
        EXPECT_EQ(output.find("The series expansion"), std::string::npos);
        EXPECT_EQ(namesIn(scratch), std::vector<std::string>{"system.gf"}) << "no results file";
    }
}

// The limits above leave room for an ordinary run: the stops come from the systems.
TEST_F(MemoryStopTest, TheSameLimitsLeaveRoomForSmallRunsOfTheSameSystems) {
    const std::vector<StopCase> cases = {
        {"rows of 2000 unknowns", "t 4 2000\n", "2", 256 * megabyte, "", true},
        {"a polynomial of 1000 terms", longPolynomialSystem(1000), "2", 128 * megabyte, "", true},
        {"the growing polynomial, 6 iterations", growingSystem(), "6", 128 * megabyte, "", true},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessResult result = run(c.system, c.iterations, c.limit);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.output.find(stopText), std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(scratch / "results.se"));
        std::filesystem::remove(scratch / "results.se");
    }
}

}  // namespace
