// The progress line on the standard error: its text, its pace, and that it never
// changes what the standard output and the results file receive.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "runtime/progress.h"
#include "support/process.h"

namespace {

using std::chrono::milliseconds;

// A pipe whose read end never blocks, so "nothing was written" is seen at once.
struct Pipe {
    int readEnd = -1;
    int writeEnd = -1;
    Pipe() {
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        readEnd = ends[0];
        writeEnd = ends[1];
        ::fcntl(readEnd, F_SETFL, O_NONBLOCK);
    }
    ~Pipe() {
        ::close(readEnd);
        ::close(writeEnd);
    }
    std::string take() const {
        std::string text;
        char buffer[256];
        ssize_t got = 0;
        while ((got = ::read(readEnd, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }
};

TEST(ProgressText, StatesTheIterationTheTotalAndTheSecondsToATenth) {
    EXPECT_EQ(progressText(37, 200, milliseconds(12345)), "iteration 37 of 200, 12.3 s");
    EXPECT_EQ(progressText(0, 5, milliseconds(0)), "iteration 0 of 5, 0.0 s");
    EXPECT_EQ(progressText(1, 1, milliseconds(600099)), "iteration 1 of 1, 600.0 s");
    // The closed form names its phase in place of "iteration".
    EXPECT_EQ(progressText(500, 2114, milliseconds(3210),
                           "closed form: series of x to t^528 modulo 4 primes, degree"),
              "closed form: series of x to t^528 modulo 4 primes, degree 500 of 2114, 3.2 s");
}

TEST(ProgressLine, RewritesTheLineInPlaceAtMostOncePerIntervalAndClearsIt) {
    Pipe pipe;
    ProgressClock::time_point start{};
    ProgressLine line = progressOn(pipe.writeEnd, start);

    updateProgress(line, 1, 10, start + milliseconds(100));
    EXPECT_EQ(pipe.take(), "") << "nothing before the first interval has passed";

    updateProgress(line, 3, 10, start + milliseconds(250));
    EXPECT_EQ(pipe.take(), "\riteration 3 of 10, 0.2 s");

    updateProgress(line, 4, 10, start + milliseconds(400));
    EXPECT_EQ(pipe.take(), "") << "at most one rewrite per interval";

    updateProgress(line, 10, 10, start + milliseconds(500));
    EXPECT_EQ(pipe.take(), "\riteration 10 of 10, 0.5 s");

    // A shorter text still covers the whole of the longer one.
    updateProgress(line, 2, 10, start + milliseconds(750));
    EXPECT_EQ(pipe.take(), "\riteration 2 of 10, 0.7 s ");

    clearProgress(line);
    EXPECT_EQ(pipe.take(), "\r" + std::string(25, ' ') + "\r");
    clearProgress(line);
    EXPECT_EQ(pipe.take(), "") << "a clear line is not cleared again";
}

// How many iterations pass before the line wants the clock again.
int iterationsToNextCheck(ProgressLine& line) {
    int count = 1;
    while (!progressCheckDue(line)) {
        ++count;
    }
    return count;
}

TEST(ProgressLine, ReadsTheClockLessOftenWhileIterationsAreVeryFast) {
    Pipe pipe;
    ProgressClock::time_point now{};
    ProgressLine line = progressOn(pipe.writeEnd, now);
    EXPECT_EQ(iterationsToNextCheck(line), 1);

    // Iterations far below a millisecond: the stride doubles at each reading.
    for (int expected : {2, 4, 8}) {
        now += std::chrono::microseconds(10);
        updateProgress(line, 1, 100, now);
        EXPECT_EQ(iterationsToNextCheck(line), expected);
    }
    // Between one and four milliseconds a stride: it stays.
    now += milliseconds(2);
    updateProgress(line, 2, 100, now);
    EXPECT_EQ(iterationsToNextCheck(line), 8);
    // Slow iterations halve it back to one reading per iteration.
    for (int expected : {4, 2, 1, 1}) {
        now += milliseconds(100);
        updateProgress(line, 3, 100, now);
        EXPECT_EQ(iterationsToNextCheck(line), expected);
    }
    EXPECT_NE(pipe.take(), "") << "slow iterations still show the line";
}

TEST(ProgressLine, ClearingALineNeverShownWritesNothing) {
    Pipe pipe;
    ProgressLine line = progressOn(pipe.writeEnd, ProgressClock::time_point{});
    clearProgress(line);
    EXPECT_EQ(pipe.take(), "");
}

TEST(ProgressLine, IsShownOnlyOnATerminal) {
    Pipe pipe;
    ProgressClock::time_point start{};
    ProgressLine onPipe = startProgress(pipe.writeEnd, start);
    EXPECT_LT(onPipe.descriptor, 0);
    updateProgress(onPipe, 5, 10, start + milliseconds(10000));
    clearProgress(onPipe);
    EXPECT_EQ(pipe.take(), "");

    PseudoTerminal terminal = openPseudoTerminal();
    EXPECT_EQ(startProgress(terminal.slave, start).descriptor, terminal.slave);
    ::close(terminal.slave);
    ::close(terminal.master);
}

// The report with its one varying figure replaced.
std::string withoutTime(const std::string& text) {
    static const std::regex time("Computation time \\[seconds\\]: [0-9]+\\.[0-9]{3} ");
    return std::regex_replace(text, time, "Computation time [seconds]: T ");
}

class ProgressRun : public ::testing::Test {
  protected:
    void SetUp() override { folder = makeScratchFolder(); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    ProcessResult run(const std::string& answers, bool errorsToTerminal) {
        ProcessOptions options;
        options.workingDirectory = folder;
        options.standardErrorTerminal = errorsToTerminal;
        return runExecutable(kelvorantExecutable(), answers, options);
    }

    std::filesystem::path folder;
};

TEST_F(ProgressRun, APipedRunWritesNothingOnTheStandardError) {
    writeFile(folder / "small.gf", "t 4 2\n1 1 (1,1)\n1 2 (2,1)(3,1)\n2 1 (1,1)\n");
    ProcessResult result = run("small.gf 2 run1\n", false);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_NE(result.output.find("1.000000e+000*t^0*w^0+1.000000e+000*t^1*w^1+1.000000e+000*t^2*"
                                 "w^2+1.000000e+000*t^3*w^3+1.000000e+000*t^4*w^4\n"),
              std::string::npos);
}

TEST_F(ProgressRun, ATerminalOnTheStandardErrorChangesNeitherTheConsoleNorTheResultsFile) {
    // Long enough for the line to be shown on most machines; nothing below relies on it.
    ProcessOptions generatorOptions;
    generatorOptions.workingDirectory = folder;
    ASSERT_EQ(
        runExecutable(dominoGenerator(), "", generatorOptions, {"11", "domino11.gf"}).exitStatus,
        0);

    ProcessResult piped = run("domino11.gf 300 piped\n", false);
    ProcessResult shown = run("domino11.gf 300 shown\n", true);
    ASSERT_EQ(piped.exitStatus, 0);
    ASSERT_EQ(shown.exitStatus, 0);
    std::string pipedConsole = withoutTime(piped.output);
    std::string shownConsole = withoutTime(shown.output);
    auto name = pipedConsole.rfind("piped.se");
    ASSERT_NE(name, std::string::npos);
    pipedConsole.replace(name, 5, "shown");
    EXPECT_EQ(shownConsole, pipedConsole);
    EXPECT_EQ(withoutTime(readFile(folder / "shown.se")),
              withoutTime(readFile(folder / "piped.se")));

    // The standard error holds progress lines, each rewriting the last, then the clear.
    static const std::regex progress(
        "(\\r(iteration [0-9]+ of 300, [0-9]+\\.[0-9] s *))*(\\r *\\r)?");
    EXPECT_TRUE(std::regex_match(shown.errors, progress)) << shown.errors;
    if (!shown.errors.empty()) {
        EXPECT_EQ(shown.errors.back(), '\r') << "the line is cleared before the report";
    }
}

}  // namespace
