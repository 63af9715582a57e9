// The command line through the real executable: the scripted run against the dialogue
// run, every kind of error with its exit status and the results file untouched,
// --help, --version, and the options applied to the dialogue.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <set>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;

// Most tests run this system. After the header, each record gives a row, a column and pairs of
// exponent and coefficient.
const std::string smallSystem = "t 4 2\n1 1 (1,1)\n1 2 (2,1)(3,1)\n2 1 (1,1)\n";
// The series of smallSystem after 2 iterations, the count used wherever this text is expected.
const std::string smallSeries =
    "1.000000e+000*t^0*w^0+1.000000e+000*t^1*w^1+1.000000e+000*t^2*w^2+"
    "1.000000e+000*t^3*w^3+1.000000e+000*t^4*w^4";
// Printed when the computation starts. The tests use it to tell what comes before the computation
// from what comes after, and its absence shows that a run was refused in time.
const std::string computing =
    "\n\n\n**************** COMPUTATION IN PROGRESS!!! ****************\n\n";
const std::string earlierReport = "an earlier report\n";

// The time is the one part of a report that differs between equal runs. With "0.012" replaced by
// "T", whole reports can be compared as text; a text without a time line comes back unchanged.
std::string maskTime(const std::string& text) {
    static const std::regex time(R"(Computation time \[seconds\]: \d+\.\d{3} )");
    return std::regex_replace(text, time, "Computation time [seconds]: T ");
}

// Builds the whole console report with the time already masked, so it can only be compared with
// output that went through maskTime. The memory figure is a parameter because it depends on the
// system.
std::string consoleReport(const std::string& series, long memory) {
    return "\n\n********************************************************************************"
           "\n\nThe series expansion of the generating function is:\n\n" +
           series +
           "\n\nAdditional Informations:\n\nComputation time [seconds]: T \n"
           "\nUsed Memory for data structures[byte]:" +
           std::to_string(memory) +
           "\n\n************************** COMPUTATION ENDED!!! **************************\n\n";
}

// Every test starts with small.gf in a folder of its own. Reports are appended to results files,
// so a folder shared between tests would mix their reports.
class CommandLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = makeScratchFolder();
        write("small.gf", smallSystem);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The answers go to the program's standard input, where the dialogue reads them. The options
    // are a copy: the folder is always set here, while a terminal or a memory limit chosen by the
    // caller stays. Only the standard output is masked, so the errors are compared as they are.
    ProcessResult run(const std::vector<std::string>& arguments, const std::string& answers = "",
                      ProcessOptions options = {}) {
        options.workingDirectory = folder;
        ProcessResult result = runExecutable(kelvorantExecutable(), answers, options, arguments);
        result.output = maskTime(result.output);
        return result;
    }
    std::string results(const std::string& name) { return maskTime(readFile(folder / name)); }
    void write(const std::string& name, const std::string& content) {
        writeFile(folder / name, content);
    }
    void makeDominoStrip(int width, const std::string& name) {
        ASSERT_TRUE(writeDominoStrip(width, folder / name));
    }

    fs::path folder;
};

TEST_F(CommandLineTest, ScriptedRunPrintsTheReportAndAppendsWhatTheDialogueAppends) {
    ProcessResult result = run({"small.gf", "2", "run1"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output, computing + consoleReport(smallSeries, 736));
    // The dialogue gets the same file, count and results name as answers instead of arguments.
    ProcessResult dialogue = run({}, "small.gf 2 dialogue\n");
    ASSERT_EQ(dialogue.exitStatus, 0);
    EXPECT_EQ(results("run1.se"), results("dialogue.se"));
}

// The dialogue run is the reference, and the scripted run has to give the same report with 1, 2, 3
// and 8 threads. Splitting the work may thus change neither a coefficient nor the memory figure.
TEST_F(CommandLineTest, ScriptedAndDialogueRunsAgreeOnSystemsAndThreadCounts) {
    makeDominoStrip(4, "domino4.gf");
    makeDominoStrip(7, "domino7.gf");
    write("zero.gf", "n 3 3\n1 2 0\n2 3 (1,2)(1,-2)\n3 1 (-2,1)(5,0.5)\n");
    struct Case {
        const char* system;
        const char* iterations;
        const char* notices;  // the reader's, before the computation
    };
    const Case cases[] = {{"small.gf", "0", ""},
                          {"domino4.gf", "9", ""},
                          {"domino7.gf", "25", ""},
                          {"zero.gf", "007", "The polinomial is 0\n"},
                          {"small.gf", "12", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " " + c.iterations);
        ProcessResult dialogue = run({}, std::string(c.system) + " " + c.iterations + " d\n");
        ASSERT_EQ(dialogue.exitStatus, 0);
        // Only the part both kinds of run share is kept: the questions before the computation and
        // the closing message after the report belong to the dialogue. The reader's notices are
        // cut off with the questions, which is why each case lists them.
        std::string console = dialogue.output.substr(dialogue.output.find(computing));
        console.erase(console.rfind("'Kelvorant' has generated"));
        for (const char* threads : {"1", "2", "3", "8"}) {
            // The report would otherwise be appended behind that of the previous thread count and
            // the files could not be equal.
            fs::remove(folder / "s.se");
            ProcessResult scripted = run({"--threads", threads, c.system, c.iterations, "s"});
            ASSERT_EQ(scripted.exitStatus, 0) << scripted.errors;
            EXPECT_EQ(results("s.se"), results("d.se")) << "--threads " << threads;
            EXPECT_EQ(scripted.output, c.notices + console) << "--threads " << threads;
        }
        fs::remove(folder / "d.se");
    }
}

TEST_F(CommandLineTest, ScriptedRunAppendsBehindEarlierReports) {
    write("both.se", earlierReport);
    ASSERT_EQ(run({"small.gf", "2", "both"}).exitStatus, 0);
    ASSERT_EQ(run({"small.gf", "2", "both"}).exitStatus, 0);
    // Two equal runs leave two equal reports, so what follows the earlier text must be its own
    // first half twice. A lost, shortened or different second report breaks this.
    std::string report = results("both.se").substr(earlierReport.size());
    EXPECT_EQ(results("both.se"), earlierReport + report.substr(0, report.size() / 2) +
                                      report.substr(0, report.size() / 2));
    EXPECT_NE(report.find("Iterations number: 2\n"), std::string::npos);
}

// The status tells two kinds of refusal apart: 64 for a command line that cannot be accepted, 1
// for a file or system that cannot be used.
struct ErrorCase {
    std::vector<std::string> arguments;  // "RESULTS" stands for the results name
    int exitStatus;
    const char* message;  // found in the standard error, after "kelvorant: "
};

// The run ends before the computation: nothing on the standard output but the reader's
// notices, and no results file created or changed.
TEST_F(CommandLineTest, EachErrorExitsWithItsStatusAndLeavesTheResultsAlone) {
    // Three files that are refused for different reasons: a column beyond the size 2, a negative
    // exponent, which counts even though its coefficient is 0, and an exponent 0, for which auto
    // can find no sufficient count.
    write("bad.gf", "t 4 2\n1 1 (1,1)\n1 3 (2,1)\n");
    write("negative.gf", "t 4 2\n1 1 (1,1)\n2 1 (0,1)(-1,0)\n");
    write("constant.gf", "n 0 2\n1 2 (1,1)\n2 1 (0,1)\n");
    fs::create_directory(folder / "folder");
    // The leading newline is the one that ends the message line, so this text overlaps the message
    // by one character. The length check in the loop relies on that.
    const std::string tryHelp = "\nTry 'kelvorant --help' for more information.\n";
    // "-1" is taken for an option and reaches the check of ITERATIONS only behind "--". The
    // largest order is valid by itself but fails with auto, since its iterations would not fit the
    // 32-bit count.
    const ErrorCase cases[] = {
        {{"--bogus", "small.gf", "2", "RESULTS"}, 64, "unknown option '--bogus'\n"},
        {{"-x", "small.gf", "2", "RESULTS"}, 64, "unknown option '-x'\n"},
        {{"small.gf", "RESULTS"}, 64, "FILE.gf ITERATIONS RESULTS, but got 2 arguments\n"},
        {{"RESULTS"}, 64, "but got 1 argument\n"},
        {{"small.gf", "2", "RESULTS", "x"}, 64, "but got 4 arguments\n"},
        {{"small.gf", "abc", "RESULTS"}, 64, "ITERATIONS 'abc': the number of iterations must"},
        {{"small.gf", "-1", "RESULTS"}, 64, "unknown option '-1'\n"},
        {{"--", "small.gf", "-1", "RESULTS"}, 64, "ITERATIONS '-1'"},
        {{"small.gf", "+1", "RESULTS"}, 64, "ITERATIONS '+1'"},
        {{"small.gf", "1.5", "RESULTS"}, 64, "ITERATIONS '1.5'"},
        {{"small.gf", "", "RESULTS"}, 64, "ITERATIONS ''"},
        {{"small.gf", "2147483648", "RESULTS"}, 64, "from 0 to 2147483647, or auto\n"},
        {{"small.gf", "99999999999999999999999", "RESULTS"}, 64, "ITERATIONS '9999"},
        {{"small.gf", "auto", "RESULTS"}, 64, "ITERATIONS auto needs --order N"},
        {{"--threads", "0", "small.gf", "2", "RESULTS"}, 64, "--threads '0': the number of"},
        {{"--threads=1025", "small.gf", "2", "RESULTS"}, 64, "from 1 to 1024\n"},
        {{"--threads", "2x", "small.gf", "2", "RESULTS"}, 64, "--threads '2x'"},
        {{"small.gf", "2", "RESULTS", "--threads"}, 64, "the option '--threads' needs a value"},
        {{"--order", "-3", "small.gf", "2", "RESULTS"}, 64, "--order '-3': the order must"},
        {{"--order=9223372036854775808", "small.gf", "auto", "RESULTS"},
         64,
         "from 0 to 9223372036854775807\n"},
        {{"", "2", "RESULTS"}, 64, "FILE.gf is an empty argument"},
        {{"nothere.gf", "2", "RESULTS"},
         1,
         "nothere.gf: the file cannot be opened (No such file or directory)\n"},
        {{"folder", "2", "RESULTS"},
         1,
         "folder: line 1: not a valid system file: the file cannot be read\n"},
        {{"bad.gf", "2", "RESULTS"},
         1,
         "bad.gf: line 3: not a valid system file: the column 3 lies outside 1..2\n"},
        {{"--order", "4", "negative.gf", "2", "RESULTS"},
         1,
         "negative.gf: line 3: --order does not allow negative exponents in A(t), and this "
         "record has the exponent -1\n"},
        {{"--order", "4", "constant.gf", "auto", "RESULTS"},
         1,
         "constant.gf: line 3: ITERATIONS auto needs every exponent of A(t) to be 1 or more, "
         "and this record has the exponent 0\n"},
        {{"--order", "9223372036854775807", "small.gf", "auto", "RESULTS"},
         1,
         "small.gf: ITERATIONS auto would need 9223372036854775807 iterations for --order "
         "9223372036854775807, more than 2147483647\n"},
        {{"--rational", "negative.gf", "auto", "RESULTS"}, 1, "negative.gf: --rational: "},
    };
    for (const ErrorCase& c : cases) {
        // Each case runs against a results file that exists and one that does not, to show both
        // that nothing is changed and that nothing is created.
        for (const std::string results : {"keep", "fresh"}) {
            std::vector<std::string> arguments = c.arguments;
            for (std::string& argument : arguments) {
                argument = argument == "RESULTS" ? results : argument;
            }
            SCOPED_TRACE(::testing::PrintToString(arguments));
            write("keep.se", earlierReport);
            std::set<std::string> before = folderContents(folder);
            ProcessResult result = run(arguments);
            EXPECT_EQ(result.exitStatus, c.exitStatus);
            EXPECT_EQ(result.errors.rfind("kelvorant: ", 0), 0u) << result.errors;
            EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
            // The first newline must end the message. For status 1 it is the last character of the
            // text; for status 64 the hint follows, so it lies tryHelp.size() characters before
            // the end.
            EXPECT_EQ(result.errors.find('\n'),
                      result.errors.size() - 1 - (c.exitStatus == 64 ? tryHelp.size() - 1 : 0))
                << "one line, and the hint after a usage error: " << result.errors;
            if (c.exitStatus == 64) {
                EXPECT_EQ(result.errors.substr(result.errors.size() - tryHelp.size()), tryHelp);
            }
            // Only the banner is looked for, as the reader may already have printed notices about
            // the system.
            EXPECT_EQ(result.output.find("COMPUTATION"), std::string::npos) << result.output;
            EXPECT_EQ(folderContents(folder), before);
            EXPECT_EQ(readFile(folder / "keep.se"), earlierReport);
        }
    }
}

// A folder no one may create files in: permission bits do not stop the superuser, the
// kernel's sysfs folder does.
std::string lockedFolder(const fs::path& scratch) {
    // Gives a folder relative to the scratch folder or an absolute one; both work as the start of
    // a results name, since the program runs in the scratch folder. An empty string means that
    // there is no such folder here, and the caller leaves the case out.
    if (::geteuid() == 0) {
        return fs::is_directory("/sys") ? "/sys" : "";
    }
    fs::create_directory(scratch / "locked");
    // Reading and entering stay allowed and only writing is taken away, so creating a file is the
    // step that fails.
    fs::permissions(scratch / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    return "locked";
}

// The system file does not exist either. That the message names the results file therefore proves
// that it is tried first, before a long run could end with nowhere to save its report.
TEST_F(CommandLineTest, AResultsFileThatCannotBeWrittenStopsTheRunBeforeReading) {
    std::string locked = lockedFolder(folder);
    std::vector<std::string> names = {"missing/run"};
    if (!locked.empty()) {
        names.push_back(locked + "/run");
    }
    for (const std::string& results : names) {
        SCOPED_TRACE(results);
        ProcessResult result = run({"nothere.gf", "2", results});
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.errors.rfind(
                      "kelvorant: " + results + ".se: the results file cannot be written (", 0),
                  0u)
            << result.errors;
    }
    EXPECT_FALSE(fs::exists(fs::path(locked) / "run.se"));
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST_F(CommandLineTest, AReportThatCannotBeSavedIsShownAndExitsWithTwo) {
    write("one.gf", "n 0 1\n1 1 (1,1)\n");
    // /dev/full can be opened but fails each write with "No space left on device". The check at
    // the start passes and the failure comes only when the report is saved.
    fs::create_symlink("/dev/full", folder / "full.se");
    ProcessResult result = run({"one.gf", "1", "full"});
    EXPECT_EQ(result.exitStatus, 2);
    // One iteration of x1 = 1 + t x1 gives 1 + t. The report still has to reach the console in
    // full, as it is then the only copy of the result.
    EXPECT_EQ(result.output,
              computing + consoleReport("1.000000e+000*t^0+1.000000e+000*t^1", 200) +
                  "\nATTENTION!!! Impossible to write the file full.se (No space left on "
                  "device): the results were not saved.\n");
    EXPECT_EQ(result.errors, "kelvorant: full.se: the report could not be saved\n");
}

// The exact mode either runs or refuses the system before the computation, cleanly.
TEST_F(CommandLineTest, ExactRunSavesItsReportOrRefusesBeforeTheComputation) {
    ProcessResult result = run({"--exact", "small.gf", "2", "exact"});
    if (result.exitStatus == 0) {
        EXPECT_NE(results("exact.se").find("Iterations number: 2\n"), std::string::npos);
        EXPECT_EQ(result.errors, "");
    } else {
        // A refusal has its own shape: status 1, one message that names the file and the option,
        // nothing on the standard output and no results file.
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.errors.rfind("kelvorant: small.gf: --exact: ", 0), 0u) << result.errors;
        EXPECT_EQ(result.output, "");
        EXPECT_FALSE(fs::exists(folder / "exact.se"));
    }
}

TEST_F(CommandLineTest, HelpNamesEveryOptionAndExitsWithZero) {
    // Help is given even when the rest of the line is wrong or incomplete: an unknown option
    // behind it, or one plain argument where three are needed.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--help"},
                                                      {"--threads", "2", "--help", "--bogus"},
                                                      {"small.gf", "--help"}}) {
        ProcessResult result = run(arguments);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(result.output.rfind("Usage: kelvorant [OPTIONS]\n"
                                      "       kelvorant [OPTIONS] FILE.gf ITERATIONS RESULTS\n",
                                      0),
                  0u)
            << result.output;
        for (const char* option : {"--threads N", "--exact", "--order N", "--rational",
                                   "--bfile FILE", "--help", "--version", "auto", "Exit status"}) {
            EXPECT_NE(result.output.find(option), std::string::npos) << option;
        }
    }
    // Asking for help must leave no results file.
    EXPECT_EQ(folderContents(folder), std::set<std::string>{"small.gf"});
}

TEST_F(CommandLineTest, VersionGivesTheProjectVersion) {
    ProcessResult result = run({"--version"});
    EXPECT_EQ(result.exitStatus, 0);
    // The expected version is a macro that the build has to define as a string literal, joined
    // here with the text around it.
    EXPECT_EQ(result.output, "kelvorant " KELVORANT_EXPECTED_VERSION "\n");
    EXPECT_EQ(result.errors, "");
}

TEST_F(CommandLineTest, OptionsWithoutArgumentsLeaveTheDialogueAsItIs) {
    ProcessResult plain = run({}, "small.gf 2 plain\n");
    ASSERT_EQ(plain.exitStatus, 0);
    // Order 100 cuts nothing off, because the series of two iterations ends at t^4. The two runs
    // may then differ only in the results name.
    ProcessResult optioned = run({"--threads", "3", "--order", "100"}, "small.gf 2 optioned\n");
    ASSERT_EQ(optioned.exitStatus, 0);
    std::string expected = plain.output;
    // Replaces the five letters of "plain" and leaves ".se". Only the last mention is changed, so
    // a name printed anywhere else would make the comparison fail.
    expected.replace(expected.rfind("plain.se"), 5, "optioned");
    EXPECT_EQ(optioned.output, expected);
    EXPECT_EQ(results("optioned.se"), results("plain.se"));
}

TEST_F(CommandLineTest, DialogueAsksAgainForAFileTheOptionsRefuse) {
    write("negative.gf", "t 4 2\n1 1 (1,1)\n2 1 (0,1)(-1,0)\n");
    ProcessResult plain = run({}, "small.gf 2 r\n");
    // The first answer is refused, and the second is then read as a new answer to the same
    // question. Both runs save to r, so the file ends up with two reports.
    ProcessResult refused = run({"--order", "50"}, "negative.gf small.gf 2 r\n");
    EXPECT_EQ(refused.exitStatus, 0);
    const std::string filePrompt =
        "\n\nInsert the name of the file containing the linear system  to be solved:\n\n"
        "(extension .gf):";
    std::string expected = plain.output;
    // The refusal and a second prompt go in right behind the first prompt; all the rest must be as
    // if the refused file had never been named.
    expected.insert(expected.find(filePrompt) + filePrompt.size(),
                    "\nATTENTION!!! The file negative.gf cannot be run with these options: line "
                    "3: --order does not allow negative exponents in A(t), and this record has "
                    "the exponent -1\n" +
                        filePrompt);
    EXPECT_EQ(refused.output, expected);
    std::string report = results("r.se");
    // The halves are the reports of the plain run and of the run after the refusal. They include
    // the memory figure, so counting what was read from negative.gf would make them differ.
    EXPECT_EQ(report.substr(0, report.size() / 2), report.substr(report.size() / 2))
        << "the refused file leaves nothing in the memory figure";
}

// A refusal after the count (the exact plan) also asks for the input file again.
TEST_F(CommandLineTest, DialogueWithExactRunsOrAsksAgainForTheFile) {
    // Both outcomes are accepted. After a refusal the answer "r", meant as the results name, is
    // read as the next file name; no such file is found, and the input ends at the following
    // question.
    ProcessResult result = run({"--exact"}, "small.gf 2 r\n");
    if (result.exitStatus == 0) {
        EXPECT_TRUE(fs::exists(folder / "r.se"));
        return;
    }
    EXPECT_EQ(result.exitStatus, 1);
    const std::string refusal =
        "\nInsert the number of iterations:\nATTENTION!!! The file small.gf "
        "cannot be run with these options: --exact: ";
    std::size_t at = result.output.find(refusal);
    ASSERT_NE(at, std::string::npos) << result.output;
    // The reason behind "--exact: " is not fixed here, so the text is taken up again at the
    // newline that ends that line.
    std::string rest = result.output.substr(result.output.find('\n', at + refusal.size()));
    const std::string filePrompt =
        "\n\nInsert the name of the file containing the linear system  to be solved:\n\n"
        "(extension .gf):";
    EXPECT_EQ(rest, "\n" + filePrompt + "\nATTENTION!!! Impossible to find the file r\n" +
                        filePrompt +
                        "\n\nATTENTION!!! The input ended before every question was answered: "
                        "no computation was run.\n");
    EXPECT_FALSE(fs::exists(folder / "r.se"));
}

TEST_F(CommandLineTest, RationalAndAutoBelongToTheScriptedRunOnly) {
    ProcessResult rational = run({"--rational"}, "small.gf 2 r\n");
    EXPECT_EQ(rational.exitStatus, 64);
    // Not even the first question may appear: the command line is judged before the dialogue
    // starts.
    EXPECT_EQ(rational.output, "");
    EXPECT_EQ(rational.errors.rfind("kelvorant: --rational needs the arguments FILE.gf "
                                    "ITERATIONS RESULTS\n",
                                    0),
              0u);
    // In the dialogue "auto" is simply not a number. The program goes back to the file question,
    // which is why the answers name small.gf a second time.
    ProcessResult automatic = run({"--order", "5"}, "small.gf auto small.gf 2 r\n");
    EXPECT_EQ(automatic.exitStatus, 0);
    EXPECT_NE(automatic.output.find("\nATTENTION!!!THE ITERATIONS NUMBER MUST BE AN INTEGER\n"),
              std::string::npos);
}

// With a smallest exponent e, k iterations leave out only terms from t^(e(k + 1)) on, so order N
// needs N / e of them, rounded down. For squares.gf e is 2: order 7 takes 3, as the first missing
// term is t^8, and order 1 takes none.
TEST_F(CommandLineTest, AutoRunsJustEnoughIterationsForTheOrder) {
    makeDominoStrip(4, "domino4.gf");
    write("squares.gf", "n 0 1\n1 1 (2,1)(3,1)\n");  // smallest exponent 2
    struct Case {
        const char* system;
        const char* order;
        const char* iterations;
    };
    for (const Case& c : {Case{"domino4.gf", "9", "9"}, Case{"squares.gf", "7", "3"},
                          Case{"squares.gf", "1", "0"}, Case{"small.gf", "0", "0"}}) {
        SCOPED_TRACE(std::string(c.system) + " --order " + c.order);
        // A report left by the case before could hold the expected line and hide a wrong count.
        fs::remove(folder / "a.se");
        ProcessResult result = run({"--order", c.order, c.system, "auto", "a"});
        ASSERT_EQ(result.exitStatus, 0) << result.errors;
        // The newlines on both sides make the match exact: a count of 30 does not pass for 3.
        EXPECT_NE(results("a.se").find("\nIterations number: " + std::string(c.iterations) + "\n"),
                  std::string::npos)
            << results("a.se");
    }
}

TEST_F(CommandLineTest, TheProgressLineShowsOnATerminalInTheScriptedRunToo) {
    makeDominoStrip(11, "domino11.gf");
    ProcessOptions terminal;
    terminal.standardErrorTerminal = true;
    ProcessResult shown = run({"domino11.gf", "300", "shown"}, "", terminal);
    ProcessResult piped = run({"domino11.gf", "300", "piped"});
    ASSERT_EQ(shown.exitStatus, 0);
    ASSERT_EQ(piped.exitStatus, 0);
    // The progress goes to the standard error alone, so a terminal there must change neither the
    // output nor the saved report.
    EXPECT_EQ(shown.output, piped.output);
    EXPECT_EQ(results("shown.se"), results("piped.se"));
    EXPECT_EQ(piped.errors, "");
    // Each update returns to the start of the line and writes over the one before, with blanks to
    // cover a longer text. At the end the line is blanked and the cursor returned. Both parts are
    // optional, so a run too quick to show any progress also matches.
    static const std::regex progress(
        "(\\r(iteration [0-9]+ of 300, [0-9]+\\.[0-9] s *))*(\\r *\\r)?");
    EXPECT_TRUE(std::regex_match(shown.errors, progress)) << shown.errors;
}

// With an address space that leaves room for few thread stacks, most of 64 threads
// cannot be started: each kind of run computes their shares on the threads it has
// and prints what one thread prints.
TEST_F(CommandLineTest, ThreadsThatCannotBeStartedLeaveTheirSharesToTheOthers) {
#ifdef KELVORANT_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#endif
    makeDominoStrip(8, "d8.gf");
    makeDominoStrip(12, "d12.gf");  // enough rows for 64 parts, laid out by their team
    ASSERT_TRUE(writeDominoStrip(6, folder / "m6.gf", true));
    // Both a given and an automatic count are covered, in the floating, exact and rational modes.
    // The results name is missing here because the loop appends a different one for each run.
    const std::vector<std::vector<std::string>> runs = {
        {"d8.gf", "30"},
        {"d12.gf", "30"},
        {"--exact", "--order", "40", "d8.gf", "auto"},
        {"--exact", "--order", "40", "m6.gf", "auto"},
        {"--rational", "d8.gf", "auto"},
        {"--rational", "m6.gf", "auto"},
    };
    ProcessOptions limited;
    // With the usual stack of 8 MiB, 64 threads would reserve 512 MiB, which does not fit into 300
    // MiB, while a single thread has ample room.
    limited.addressSpaceLimit = std::size_t{300} << 20;
    for (const std::vector<std::string>& arguments : runs) {
        std::vector<std::string> alone{"--threads", "1"};
        alone.insert(alone.end(), arguments.begin(), arguments.end());
        alone.push_back("alone");
        std::vector<std::string> crowded{"--threads", "64"};
        crowded.insert(crowded.end(), arguments.begin(), arguments.end());
        crowded.push_back("crowded");
        // The reference runs on one thread and without the limit, so it shows the result of a run
        // in which no thread failed to start.
        ProcessResult expected = run(alone);
        ProcessResult result = run(crowded, "", limited);
        SCOPED_TRACE(arguments.front() + " " + arguments[arguments.size() - 2]);
        ASSERT_EQ(expected.exitStatus, 0);
        EXPECT_EQ(result.exitStatus, 0) << result.errors;
        EXPECT_EQ(result.output, expected.output);
        EXPECT_EQ(results("crowded.se"), results("alone.se"));
        // Two entries may differ in mode only, and reports are appended, so both files go before
        // the next entry.
        fs::remove(folder / "alone.se");
        fs::remove(folder / "crowded.se");
    }
}

// One unknown whose coefficient has eight terms t^(16^i): x1 holds every product of up
// to k of them after k iterations, a number of Terms that grows like k^8.
TEST_F(CommandLineTest, ExhaustedMemoryAbortsWithTheMessageOnBothStreamsAndNoResults) {
#ifdef KELVORANT_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#endif
    std::string token;
    // Gives the exponents 1, 16, 256 and so on up to 16^7 = 2^28, eight in all. The type is 64
    // bits wide because the step that ends the loop reaches 2^32. Powers of 16 keep the products
    // of few factors from falling on the same exponent: 1 iteration gives 9 terms and 2 give 45.
    for (std::int64_t exponent = 1; exponent <= (std::int64_t{1} << 28); exponent *= 16) {
        token.append("(").append(std::to_string(exponent)).append(",1)");
    }
    write("growing.gf", "a 0 1\n1 1 " + token + "\n");
    ProcessOptions limited;
    limited.addressSpaceLimit = std::size_t{128} << 20;
    // One thread, so that the growing series uses up the 128 MiB and not the stacks of other
    // threads. The 1000 iterations are far more than can be held.
    ProcessResult result = run({"--threads", "1", "growing.gf", "1000", "r"}, "", limited);
    EXPECT_EQ(result.signal, SIGABRT);
    // The banner shows that reading the system still fitted and the memory ran out during the
    // computation. Since abort need not write out buffered text, both parts must have been flushed
    // before it.
    EXPECT_EQ(result.output, computing + "\nINSUFFICIENT MEMORY!!!\n");
    EXPECT_EQ(result.errors, "kelvorant: memory ran out; the run is aborted, with no report\n");
    EXPECT_FALSE(fs::exists(folder / "r.se"));
}

}  // namespace
