// Hostile and extreme input through the real executable: huge, garbled and extreme
// files, answers that end early or run to a megabyte, results names that cannot be
// written. Each case checks what the program answers, not only that it survives.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "report/number_format.h"
#include "support/process.h"

namespace {

// Runs the real executable once per case in a fresh scratch folder and judges it by its exit
// state, its output and the file it saves. A case writes a system file and passes every answer as
// one string of words separated by white space. Where an answer is to be refused, a good one
// usually follows it in the same string, so a single run shows both the message and the recovery.
// The result then goes to expectSavedRun, which ties the series on the screen to the one in
// out.se. Loops delete out.se after each case, so that a leftover cannot satisfy the next check.
constexpr char seriesHeading[] = "The series expansion of the generating function is:\n\n";
constexpr char answersEnded[] =
    "\n\nATTENTION!!! The input ended before every question was answered: no computation was "
    "run.\n";
// examples/small.gf after 2 iterations.
constexpr char smallSeries[] =
    "1.000000e+000*t^0*w^0+1.000000e+000*t^1*w^1+1.000000e+000*t^2*w^2+1.000000e+000*t^3*w^3"
    "+1.000000e+000*t^4*w^4";

class HostileInputTest : public ::testing::Test {
  protected:
    // Every test starts with a valid small.gf at hand, the answer that lets a dialogue go on after
    // a refused file.
    void SetUp() override {
        scratch = makeScratchFolder();
        std::filesystem::copy_file(std::filesystem::path(KELVORANT_EXAMPLES_DIR) / "small.gf",
                                   scratch / "small.gf");
    }
    void TearDown() override {
        // Only one test creates the locked folder, so the error for a missing path is swallowed
        // here. Write permission has to come back before the removal, because entries inside a
        // folder without it cannot be deleted.
        std::error_code ignored;
        std::filesystem::permissions(scratch / "locked", std::filesystem::perms::owner_all,
                                     ignored);
        std::filesystem::remove_all(scratch);
    }

    // Each run also checks that the standard error is empty, even when a file or an answer is
    // refused; the messages the tests look for are all in the standard output. With closeInput the
    // child gets a closed input rather than an empty one.
    ProcessResult run(const std::string& answers, bool closeInput = false) {
        ProcessOptions options;
        options.workingDirectory = scratch;
        options.closeStandardInput = closeInput;
        ProcessResult result = runExecutable(kelvorantExecutable(), answers, options);
        EXPECT_EQ(result.errors, "") << "nothing on the standard error, no sanitizer report";
        return result;
    }

    // The regular ".se" files in the scratch folder.
    std::vector<std::string> resultsFiles() const {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(scratch)) {
            // Some tests create a folder called folder.se; the check for a regular file keeps it
            // out of the list.
            if (item.is_regular_file() && item.path().extension() == ".se") {
                names.push_back(item.path().filename().string());
            }
        }
        return names;
    }

    // Checks a completed run that saved one report to out.se; returns its series line.
    std::string expectSavedRun(const ProcessResult& result, std::int32_t iterations) {
        // These are EXPECT checks, so a failure is recorded and the series is still returned for
        // the caller's own comparison.
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(resultsFiles(), std::vector<std::string>{"out.se"});
        std::string saved = readFile(scratch / "out.se");
        // The line breaks on both sides make the whole number match: 2 is not found in a line that
        // says 20 or 12.
        EXPECT_NE(saved.find("\nIterations number: " + std::to_string(iterations) + "\n"),
                  std::string::npos);
        std::string series = seriesLine(result.output);
        // The saved series must equal the printed one to the last character. When the output has
        // no heading, the text searched for holds "(no series)", so the check fails instead of
        // passing on an empty string.
        EXPECT_NE(saved.find(std::string(seriesHeading) + series + "\n"), std::string::npos);
        EXPECT_EQ(saved.find(seriesHeading), saved.rfind(seriesHeading)) << "one report";
        return series;
    }

    static std::string seriesLine(const std::string& output) {
        std::size_t start = output.find(seriesHeading);
        if (start == std::string::npos) {
            return "(no series)";
        }
        // sizeof counts the terminating zero of the array, hence the minus one.
        start += sizeof seriesHeading - 1;
        // Without a closing line break find gives npos, and the length is then larger than what
        // remains, so substr takes everything up to the end.
        return output.substr(start, output.find('\n', start) - start);
    }

    // Stops right before the line number, so that a caller can append the number and the problem,
    // or match the refusal alone when the line is not known beforehand.
    static std::string rejection(const std::string& file) {
        return "\nATTENTION!!! The file " + file + " is not a valid system file: line ";
    }

    std::filesystem::path scratch;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(HostileInputTest, OneTokenOf200MegabytesIsReadToItsEnd) {
    // 200 · 2^20 = 209715200 bytes; four times that is the 800 MB asked for below.
    constexpr std::size_t size = 200u << 20;
    if (std::filesystem::space(scratch).available < 4 * size) {
        GTEST_SKIP() << "less than 800 MB free for the 200 MB files";
    }
    {
        // A record whose token runs on for 200 MB after its one group.
        std::string text = "a 0 1\n1 1 (1,1)";
        // The header and the record take 15 characters and the filler brings the text to exactly
        // size. The enclosing block frees this string before the executable starts, so the two do
        // not hold the memory together.
        text.append(size - text.size(), 'x');
        writeFile(scratch / "token.gf", text);
    }
    ProcessResult result = run("token.gf 2 out\n");
    // Deleted before the second file is written, so the disk holds only one of the two at a time.
    std::filesystem::remove(scratch / "token.gf");
    // The filler changes nothing in the polynomial t: x = 1 + t·x gives 1 + t + t^2 after two
    // iterations.
    EXPECT_EQ(expectSavedRun(result, 2), "1.000000e+000*t^0+1.000000e+000*t^1+1.000000e+000*t^2");
    std::filesystem::remove(scratch / "out.se");
    {
        // The whole file one token: a kind character and 200 MB of digits.
        std::string text = "q";
        text.append(size - 1, '7');
        writeFile(scratch / "digits.gf", text);
    }
    // The first name is refused and small.gf answers the repeated question, so the run still ends
    // with a saved report.
    result = run("digits.gf small.gf 2 out\n");
    std::filesystem::remove(scratch / "digits.gf");
    EXPECT_TRUE(contains(
        result.output,
        rejection("digits.gf") + "1: the w factor lies outside the range of 32-bit integers\n"));
    EXPECT_EQ(expectSavedRun(result, 2), smallSeries);
}

// Every unknown depends on every one: x1 = 1 + t·S, xj = t·S, S the sum of all
// unknowns, so x1 = 1 + t + N·t^2 + N^2·t^3 + ...
TEST_F(HostileInputTest, AMillionRecordsAreReadAndIteratedExactly) {
    constexpr int unknowns = 1000;
    std::string text = "a 0 " + std::to_string(unknowns) + "\n";
    // The longest record, "1000 1000 (1,1)" with its line break, has 16 characters, so the million
    // records fit without the string growing again.
    text.reserve(16 * unknowns * unknowns);
    for (int row = 1; row <= unknowns; ++row) {
        std::string prefix = std::to_string(row) + " ";
        for (int column = 1; column <= unknowns; ++column) {
            text.append(prefix).append(std::to_string(column)).append(" (1,1)\n");
        }
    }
    writeFile(scratch / "dense.gf", text);
    ProcessResult result = run("dense.gf 3 out\n");
    EXPECT_TRUE(contains(result.output, "READING OF MATRIX") == false);
    EXPECT_EQ(expectSavedRun(result, 3),
              "1.000000e+000*t^0+1.000000e+000*t^1+1.000000e+003*t^2+1.000000e+006*t^3");
}

struct SeriesCase {
    const char* name;
    const char* system;
    int iterations;
    // Left empty in the overflow test for the case whose long series is checked in pieces.
    std::string series;
};

TEST_F(HostileInputTest, ExponentsAndFactorsAtThe32BitLimitsWrapAround) {
    // The w exponent is the wrapped product of factor and t exponent, divided by 4 and cut towards
    // zero. With the factor 2147483647, t^1 gives 536870911, while for t^2 the product wraps to -2
    // and the quotient is 0. With -2147483648, t^1 gives -536870912 and the product for t^2 wraps
    // to 0. In the row with the smallest coefficient the constant is 1 - 2147483648 = -2147483647,
    // which six decimals show as -2.147484e+009.
    const std::vector<SeriesCase> cases = {
        // 2·(2^31-1) wraps to -2; the w exponent (4·n)/4 wraps too.
        {"largest exponent", "t 4 1\n1 1 (2147483647,1)\n", 2,
         "1.000000e+000*t^-2*w^-2+1.000000e+000*t^0*w^0+1.000000e+000*t^2147483647*w^-1"},
        // 2·(-2^31) wraps to 0 and adds to the constant.
        {"smallest exponent", "t 4 1\n1 1 (-2147483648,1)\n", 2,
         "1.000000e+000*t^-2147483648*w^0+2.000000e+000*t^0*w^0"},
        {"largest w factor", "t 2147483647 1\n1 1 (1,1)\n", 2,
         "1.000000e+000*t^0*w^0+1.000000e+000*t^1*w^536870911+1.000000e+000*t^2*w^0"},
        {"smallest w factor", "t -2147483648 1\n1 1 (1,1)\n", 2,
         "1.000000e+000*t^0*w^0+1.000000e+000*t^1*w^-536870912+1.000000e+000*t^2*w^0"},
        {"smallest coefficient", "a 0 1\n1 1 (0,-2147483648)\n", 1, "-2.147484e+009*t^0"},
        {"largest coefficient, two terms", "a 0 1\n1 1 (-1,2147483647)(1,2147483647)\n", 1,
         "2.147484e+009*t^-1+1.000000e+000*t^0+2.147484e+009*t^1"},
    };
    for (const SeriesCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(scratch / "limits.gf", c.system);
        ProcessResult result = run("limits.gf " + std::to_string(c.iterations) + " out\n");
        EXPECT_EQ(expectSavedRun(result, c.iterations), c.series);
        std::filesystem::remove(scratch / "out.se");
    }
}

TEST_F(HostileInputTest, CoefficientsThatOverflowReachTheSeriesAsInfinities) {
    // With one constant term the value after n iterations is 1 + c + ... + c^n. As c is close to
    // 2^31, c^33 lies just under 2^1023 and still fits a double, but c^34 does not, so 40
    // iterations are well past the limit. With a negative c the sign of the infinity flips at each
    // iteration: plus after 40, minus after 41. Two iterations give about c^2 = 4.611686e+018.
    const std::vector<SeriesCase> cases = {
        {"growing", "a 0 1\n1 1 (0,2147483647)\n", 40, "inf*t^0"},
        {"growing, two terms", "a 0 1\n1 1 (0,2147483647)(1,1)\n", 40, ""},
        {"alternating, even", "a 0 1\n1 1 (0,-2147483647)\n", 40, "inf*t^0"},
        {"alternating, odd", "a 0 1\n1 1 (0,-2147483647)\n", 41, "-inf*t^0"},
        {"still finite", "a 0 1\n1 1 (0,2147483647)\n", 2, "4.611686e+018*t^0"},
    };
    for (const SeriesCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(scratch / "overflow.gf", c.system);
        ProcessResult result = run("overflow.gf " + std::to_string(c.iterations) + " out\n");
        std::string series = expectSavedRun(result, c.iterations);
        if (c.series.empty()) {
            // The low powers overflow, the high ones stay finite: c^(40-n) binomial(40, n).
            EXPECT_TRUE(series.starts_with("inf*t^0+inf*t^1+")) << series;
            // For t^8 the factor binomial(40, 8) = 76904685 times c^32, about 4.19e298, gives
            // 3.2189e306. For t^7 it is 18643560 times c^33, about 9e307, which is beyond the
            // largest double.
            EXPECT_TRUE(contains(series, "+inf*t^7+3.218907e+306*t^8+")) << series;
            // For t^39 the leading part is 40 · 2147483647 = 85899345880.
            EXPECT_TRUE(series.ends_with("+8.589935e+010*t^39+1.000000e+000*t^40")) << series;
        } else {
            EXPECT_EQ(series, c.series);
        }
        EXPECT_FALSE(contains(series, "nan"));
        std::filesystem::remove(scratch / "out.se");
    }
}

// x1 = 1 + c·x1 - c·x2, x2 = x1: once both are infinite, c·x1 - c·x2 is NaN, which the
// sum drops with the Term it lands on; x1 becomes zero, and later infinite again.
TEST_F(HostileInputTest, NaNIsDroppedFromSumsAndNeverPrinted) {
    constexpr double c = 2147483647.0;
    // NaN compares false with everything, so it fails both tests and becomes zero here, as a
    // dropped Term would.
    auto keep = [](double value) { return value < 0.0 || value > 0.0 ? value : 0.0; };
    // Entry k is the series after k iterations, so the list starts with the one for zero
    // iterations and can be indexed by the count.
    std::vector<std::string> expected{"1.000000e+000*t^0"};
    double x1 = 1.0;
    double x2 = 0.0;
    for (int k = 1; k <= 80; ++k) {
        double sum = 1.0;
        if (x1 != 0.0) {
            sum = keep(sum + x1 * c);
        }
        if (x2 != 0.0) {
            sum = keep(sum + x2 * -c);
        }
        // Both new values come from the old pair: x2 has to take the old x1 before x1 is
        // overwritten.
        x2 = x1;
        x1 = sum;
        expected.push_back(x1 == 0.0 ? "0" : formatCoefficient(x1) + "*t^0");
    }
    // The iterations at which x1 first is infinite, first vanishes, and is then again
    // non-zero; the first two show the finite values.
    std::vector<int> chosen{1, 2};
    for (const std::string& kind :
         {std::string("inf*t^0"), std::string("-inf*t^0"), std::string("0")}) {
        auto found = std::find(expected.begin(), expected.end(), kind);
        // Has to stop the test: with nothing found, the index below would lie past the end of the
        // list.
        ASSERT_NE(found, expected.end()) << kind;
        // x1 is first infinite at iteration 34. At 35 both products are infinite with opposite
        // signs, so it vanishes; at 36 only x2 counts and x1 is -inf. Taking the following
        // iteration too covers the step out of each state.
        auto at = static_cast<int>(found - expected.begin());
        chosen.push_back(at);
        chosen.push_back(at + 1);
    }
    writeFile(scratch / "nan.gf", "a 0 2\n1 1 (0,2147483647)\n1 2 (0,-2147483647)\n2 1 (0,1)\n");
    for (int iterations : chosen) {
        SCOPED_TRACE(iterations);
        ProcessResult result = run("nan.gf " + std::to_string(iterations) + " out\n");
        std::string series = expectSavedRun(result, iterations);
        EXPECT_EQ(series, expected[static_cast<std::size_t>(iterations)]);
        EXPECT_FALSE(contains(series, "nan"));
        std::filesystem::remove(scratch / "out.se");
    }
}

std::string randomBytes(std::size_t size, unsigned seed) {
    // The fixed seed gives the same bytes on each run with the same standard library. The
    // distribution may map them differently in another library, so the cases built on them do not
    // name the exact problem.
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(byte(generator));
    }
    return bytes;
}

TEST_F(HostileInputTest, GarbageIsRejectedAndTheDialogueAsksForAnotherFile) {
    struct GarbageCase {
        const char* name;
        std::string content;  // empty: a folder of that name
        std::string problem;  // the end of the message, after the line number; empty: any
    };
    // The explicit length 16 keeps the zero byte and what follows it; built from the literal
    // alone, the string would end at that byte.
    const std::vector<GarbageCase> cases = {
        {"random.gf", randomBytes(1 << 16, 6), ""},
        {"after-header.gf", "t 4 2\n1 1 (1,1)\n" + randomBytes(1 << 16, 7), ""},
        {"nul-bytes.gf", std::string("t 4 2\n1 \0 (1,1)\n", 16),
         "2: the column number is not an integer\n"},
        {"exponent-too-large.gf", "t 4 2\n1 1 (2147483648,1)\n",
         "2: a number lies outside the range of 32-bit integers in the polynomial "
         "(2147483648,1)\n"},
        {"folder.gf", "", "1: the file cannot be read\n"},
    };
    for (const GarbageCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.content.empty()) {
            std::filesystem::create_directory(scratch / c.name);
        } else {
            writeFile(scratch / c.name, c.content);
        }
        ProcessResult result = run(std::string(c.name) + " small.gf 2 out\n");
        EXPECT_TRUE(contains(result.output, rejection(c.name) + c.problem)) << c.name;
        std::size_t message = result.output.find(rejection(c.name));
        // The first question has the same wording, so only the text from the refusal onwards can
        // show that it was asked a second time.
        EXPECT_TRUE(contains(result.output.substr(message), "\n(extension .gf):")) << "asked again";
        EXPECT_EQ(expectSavedRun(result, 2), smallSeries);
        std::filesystem::remove(scratch / "out.se");
    }
}

TEST_F(HostileInputTest, AResultsNameThatCannotBeWrittenIsAskedForAgain) {
    // The program adds .se to the answer, so "folder" leads to this existing folder, which cannot
    // be opened as a file to write.
    std::filesystem::create_directory(scratch / "folder.se");
    const std::string longName(1 << 20, 'r');
    struct NameCase {
        std::string name;
        std::string reason;
    };
    const std::vector<NameCase> cases = {
        {"folder", "Is a directory"},
        {"missing/out", "No such file or directory"},
        {longName, "File name too long"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.reason);
        ProcessResult result = run("small.gf 2 " + c.name + " out\n");
        EXPECT_TRUE(contains(result.output, "\nATTENTION!!! Impossible to write the file " +
                                                c.name + ".se (" + c.reason + ")\n"));
        EXPECT_EQ(expectSavedRun(result, 2), smallSeries);
        EXPECT_TRUE(std::filesystem::is_empty(scratch / "folder.se"));
        std::filesystem::remove(scratch / "out.se");
    }
}

TEST_F(HostileInputTest, AResultsNameInAFolderWithoutWritePermissionIsAskedForAgain) {
    // Permission bits do not stop the superuser; the kernel's own sysfs folder lets no
    // one create files in it.
    std::string folder = "locked";
    if (::geteuid() == 0) {
        folder = "/sys";
        if (!std::filesystem::is_directory(folder)) {
            GTEST_SKIP() << "no folder that the superuser cannot write";
        }
    } else {
        std::filesystem::create_directory(scratch / folder);
        // Reading and entering stay allowed, so the checks at the end can still look inside; only
        // creating a file fails.
        std::filesystem::permissions(scratch / folder, std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::owner_exec);
    }
    ProcessResult result = run("small.gf 2 " + folder + "/out out\n");
    EXPECT_TRUE(contains(result.output, "\nATTENTION!!! Impossible to write the file " + folder +
                                            "/out.se (Permission denied)\n"));
    EXPECT_EQ(expectSavedRun(result, 2), smallSeries);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder) / "out.se"));
    // Joining scratch with the absolute /sys gives /sys itself, while "locked" gives the folder in
    // the scratch area. The check before it takes a relative name from the test's own working
    // directory.
    EXPECT_FALSE(std::filesystem::exists(scratch / folder / "out.se"));
}

TEST_F(HostileInputTest, AnswersThatEndBeforeTheLastQuestionEndTheRunWithStatusOne) {
    std::filesystem::create_directory(scratch / "folder.se");
    struct EndCase {
        const char* answers;
        bool closed;  // the standard input closed rather than empty
        const char* lastPrompt;
    };
    const char* filePrompt = "\n(extension .gf):";
    const char* countPrompt = "\nInsert the number of iterations:";
    const char* namePrompt = "(no extension):\n";
    // The last prompt shows how far the dialogue came. A final word without a line break still
    // counts as an answer, as "small.gf" leads on to the count. A refused answer (missing.gf, 12x,
    // folder) repeats its own question, and the input ends there.
    const std::vector<EndCase> cases = {
        {"", true, filePrompt},
        {"", false, filePrompt},
        {"   \n\n\t", false, filePrompt},
        {"missing.gf\n", false, filePrompt},
        {"small.gf", false, countPrompt},
        {"small.gf 12x\n", false, countPrompt},
        {"small.gf 2", false, namePrompt},
        {"small.gf 2 folder\n", false, namePrompt},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(std::string(c.answers) + (c.closed ? " (closed)" : ""));
        ProcessResult result = run(c.answers, c.closed);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.exitStatus, 1);
        // The closing message must come straight after the prompt, with nothing in between. On
        // failure only the last 300 characters are shown.
        EXPECT_TRUE(result.output.ends_with(std::string(c.lastPrompt) + answersEnded))
            << result.output.substr(result.output.size() > 300 ? result.output.size() - 300 : 0);
        EXPECT_FALSE(contains(result.output, "COMPUTATION IN PROGRESS"));
        EXPECT_TRUE(resultsFiles().empty());
    }
}

TEST_F(HostileInputTest, WordsOfAMegabyteAreAnsweredLikeShortOnes) {
    constexpr std::size_t size = 1 << 20;
    const std::string letters(size, 'k');
    const std::string nines(size, '9');
    // A million zeros and a 7 are still the number 7, so the count has to be judged by its value
    // and not by its length.
    const std::string zerosThenSeven = std::string(size - 1, '0') + "7";
    struct WordCase {
        const char* name;
        std::string answers;
        std::string message;  // empty: none
        std::int32_t iterations;
    };
    const std::vector<WordCase> cases = {
        {"as the file name", letters + " small.gf 2 out\n",
         "\nATTENTION!!! Impossible to find the file " + letters + "\n", 2},
        {"as the count, letters", "small.gf " + letters + " 2 out\n",
         "\nATTENTION!!!THE ITERATIONS NUMBER MUST BE AN INTEGER\n", 2},
        {"as the count, digits", "small.gf " + nines + " 2 out\n",
         "\nATTENTION!!!THE ITERATIONS NUMBER MUST NOT EXCEED 2147483647\n", 2},
        {"as the count, leading zeros", "small.gf " + zerosThenSeven + " out\n", "", 7},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessResult result = run(c.answers);
        if (!c.message.empty()) {
            std::size_t at = result.output.find(c.message);
            EXPECT_NE(at, std::string::npos);
            // A long word split into pieces would be refused once per piece, so a second copy of
            // the message counts as a failure.
            EXPECT_EQ(result.output.find(c.message, at + 1), std::string::npos) << "one message";
        } else {
            EXPECT_FALSE(contains(result.output, "ATTENTION"));
        }
        std::string series = expectSavedRun(result, c.iterations);
        // The expected series is for two iterations. The case with seven relies on the count in
        // the saved report and on the screen and the file agreeing.
        if (c.iterations == 2) {
            EXPECT_EQ(series, smallSeries);
        }
        std::filesystem::remove(scratch / "out.se");
    }
}

}  // namespace
