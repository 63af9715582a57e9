// Reading the command line in-process: what each form of the arguments gives, what
// the options put into the run state, and the default thread count.
#include <gtest/gtest.h>
#include <sched.h>

#include <string>
#include <vector>

#include "programs/kelvorant/command_line.h"
#include "runtime/processor_count.h"
#include "runtime/run_state.h"

namespace {

// Builds what main would receive: the program name first, then the arguments, then a null pointer
// that argc does not count. The strings are the function's own copy, so the pointers hold for the
// whole call.
CommandLine parse(std::vector<std::string> arguments) {
    // The name goes in before any pointer is taken, because inserting moves the strings and a
    // short string keeps its characters inside itself.
    arguments.insert(arguments.begin(), "kelvorant");
    std::vector<char*> pointers;
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    return parseCommandLine(static_cast<int>(arguments.size()), pointers.data());
}

// The expected line is compared field by field, except for its problem text, which is only printed
// when the action differs.
struct ParseCase {
    std::vector<std::string> arguments;
    CommandLine expected;
};

// Sets just what the three plain arguments decide and leaves the other fields at their defaults,
// so a row of the table has to name only what its options change.
CommandLine scripted(std::string file, std::int32_t iterations, std::string results) {
    CommandLine line;
    line.action = CommandAction::scriptedRun;
    line.systemFileName = std::move(file);
    line.iterations = iterations;
    line.resultsName = std::move(results);
    return line;
}

// The line comes in by value, so the change is made to a copy and one base such as dialogue can
// serve several rows.
template <typename Change>
CommandLine with(CommandLine line, Change change) {
    change(line);
    return line;
}

TEST(CommandLineParse, EachFormGivesItsActionArgumentsAndOptions) {
    CommandLine dialogue;
    CommandLine help;
    help.action = CommandAction::showHelp;
    CommandLine version;
    version.action = CommandAction::showVersion;
    // Besides the plain forms, the rows fix some finer rules. Leading zeros are decimal, so "0003"
    // is 3. 2147483647 is the greatest count accepted. Of two --order options the later one
    // counts. After "--" even "-odd.gf" and "--r" are plain arguments, and "-" alone is one
    // anywhere. --help and --version decide at once, so a "--bogus" behind them is no error.
    const ParseCase cases[] = {
        {{}, dialogue},
        {{"--threads", "4"}, with(dialogue, [](CommandLine& l) { l.threads = 4; })},
        {{"--exact", "--order=12"},
         with(dialogue,
              [](CommandLine& l) {
                  l.exact = true;
                  l.order = 12;
              })},
        {{"a.gf", "3", "r"}, scripted("a.gf", 3, "r")},
        {{"--threads=8", "a.gf", "0003", "r"},
         with(scripted("a.gf", 3, "r"), [](CommandLine& l) { l.threads = 8; })},
        {{"a.gf", "2147483647", "r", "--exact"},
         with(scripted("a.gf", 2147483647, "r"), [](CommandLine& l) { l.exact = true; })},
        {{"--thr", "1024", "--ex", "a.gf", "0", "r.se"},
         with(scripted("a.gf", 0, "r.se"),
              [](CommandLine& l) {
                  // An option may be shortened as long as it stays unambiguous, and 1024 is the
                  // greatest thread count allowed.
                  l.threads = 1024;
                  l.exact = true;
              })},
        {{"--order", "0", "a.gf", "auto", "r"},
         with(scripted("a.gf", 0, "r"),
              [](CommandLine& l) {
                  // Order 0 is an order like any other and must stay distinct from no order given,
                  // which the run state shows as -1.
                  l.order = 0;
                  // With auto the count itself stays 0, so whoever reads iterations has to look at
                  // this flag first.
                  l.autoIterations = true;
              })},
        {{"--order", "9223372036854775807", "--order", "5", "a.gf", "7", "r"},
         with(scripted("a.gf", 7, "r"), [](CommandLine& l) { l.order = 5; })},
        {{"--rational", "a.gf", "auto", "r"},
         with(scripted("a.gf", 0, "r"),
              [](CommandLine& l) {
                  // Only the option that was given is recorded here; that --rational brings the
                  // exact mode with it is settled later, by applyOptions.
                  l.rational = true;
                  l.autoIterations = true;
              })},
        {{"--exact", "--order", "30", "--bfile", "b.txt", "a.gf", "auto", "r"},
         with(scripted("a.gf", 0, "r"),
              [](CommandLine& l) {
                  l.exact = true;
                  l.order = 30;
                  l.autoIterations = true;
                  l.bFileName = "b.txt";
              })},
        {{"a.gf", "9", "r", "--bf=b", "--order=8", "--exact"},
         with(scripted("a.gf", 9, "r"),
              [](CommandLine& l) {
                  // Options may also follow the plain arguments, and a shortened name can carry
                  // its value behind an equals sign.
                  l.exact = true;
                  l.order = 8;
                  l.bFileName = "b";
              })},
        {{"--", "-odd.gf", "1", "--r"}, scripted("-odd.gf", 1, "--r")},
        {{"-", "1", "r"}, scripted("-", 1, "r")},
        {{"--help"}, help},
        {{"--version", "--bogus"}, version},
        {{"a.gf", "--help", "x"}, help},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        CommandLine line = parse(c.arguments);
        EXPECT_EQ(line.action, c.expected.action) << line.problem;
        EXPECT_EQ(line.systemFileName, c.expected.systemFileName);
        EXPECT_EQ(line.iterations, c.expected.iterations);
        EXPECT_EQ(line.resultsName, c.expected.resultsName);
        EXPECT_EQ(line.threads, c.expected.threads);
        EXPECT_EQ(line.exact, c.expected.exact);
        EXPECT_EQ(line.order, c.expected.order);
        EXPECT_EQ(line.rational, c.expected.rational);
        EXPECT_EQ(line.autoIterations, c.expected.autoIterations);
        EXPECT_EQ(line.bFileName, c.expected.bFileName);
    }
}

TEST(CommandLineParse, UsageErrorsNameTheArgumentAndWhatIsWrong) {
    struct Case {
        std::vector<std::string> arguments;
        std::string problem;
    };
    // Numbers must be digits from end to end: a leading blank, a sign or "1e3" is refused. Values
    // past the range are refused rather than wrapped, among them 9223372036854775808, one more
    // than a signed 64-bit integer holds. "auto" is accepted in lower case only. The last rows
    // cover options that are valid alone but not together; with --bfile, --rational is named as
    // the conflict although --exact is absent too.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--order=1", "--bogus=2"}, "unknown option '--bogus=2'"},
        {{"-h"}, "unknown option '-h'"},
        {{"--threads"}, "the option '--threads' needs a value"},
        {{"--order"}, "the option '--order' needs a value"},
        {{"--exact=yes"}, "the option '--exact' takes no value"},
        {{"--help=me"}, "the option '--help' takes no value"},
        {{"--threads", "0"},
         "--threads '0': the number of threads must be a whole number from 1 "
         "to 1024"},
        {{"--threads", "-2"},
         "--threads '-2': the number of threads must be a whole number from "
         "1 to 1024"},
        {{"--threads", " 2"},
         "--threads ' 2': the number of threads must be a whole number from "
         "1 to 1024"},
        {{"--threads", "99999999999999999999"},
         "--threads '99999999999999999999': the number of threads must be a whole number from 1 "
         "to 1024"},
        {{"--order", "1e3"},
         "--order '1e3': the order must be a whole number from 0 to 9223372036854775807"},
        {{"--order", "9223372036854775808"},
         "--order '9223372036854775808': the order must be a whole number from 0 to "
         "9223372036854775807"},
        {{"a.gf"}, "expected the arguments FILE.gf ITERATIONS RESULTS, but got 1 argument"},
        {{"a", "b", "c", "d"},
         "expected the arguments FILE.gf ITERATIONS RESULTS, but got 4 "
         "arguments"},
        {{"a.gf", "x", "r"},
         "ITERATIONS 'x': the number of iterations must be a whole number "
         "from 0 to 2147483647, or auto"},
        {{"a.gf", "2147483648", "r"},
         "ITERATIONS '2147483648': the number of iterations must be a whole number from 0 to "
         "2147483647, or auto"},
        {{"a.gf", "AUTO", "r"},
         "ITERATIONS 'AUTO': the number of iterations must be a whole "
         "number from 0 to 2147483647, or auto"},
        {{"a.gf", "auto", "r"}, "ITERATIONS auto needs --order N (or --rational)"},
        {{"--exact", "a.gf", "auto", "r"}, "ITERATIONS auto needs --order N (or --rational)"},
        {{"a.gf", "1", ""}, "RESULTS is an empty argument"},
        {{"--rational"}, "--rational needs the arguments FILE.gf ITERATIONS RESULTS"},
        {{"--exact", "--order", "3", "--bfile", "b"},
         "--bfile needs the arguments FILE.gf ITERATIONS RESULTS"},
        {{"--bfile", "b", "--order", "3", "a.gf", "auto", "r"}, "--bfile needs --exact"},
        {{"--bfile", "b", "--exact", "a.gf", "4", "r"},
         "--bfile needs --order N: it writes the terms t^0 ... t^N"},
        {{"--bfile", "b", "--rational", "a.gf", "auto", "r"},
         "--bfile writes the series of --exact, not the closed form of --rational"},
        {{"--bfile="}, "--bfile is given an empty file name"},
        {{"--bfile"}, "the option '--bfile' needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        CommandLine line = parse(c.arguments);
        EXPECT_EQ(line.action, CommandAction::usageError);
        EXPECT_EQ(line.problem, c.problem);
    }
}

// The run state is global, so what one command line sets is still there when the next is applied.
// The three calls follow each other to show that options left out go back to their defaults.
TEST(CommandLineParse, OptionsSetTheRunState) {
    applyOptions(parse({"--threads", "3", "--order", "40", "a.gf", "auto", "r"}));
    EXPECT_EQ(threadCount, 3);
    EXPECT_FALSE(exactMode);
    EXPECT_EQ(truncationOrder, 40);
    EXPECT_FALSE(rationalMode);
    EXPECT_TRUE(autoIterations);

    applyOptions(parse({"--rational", "a.gf", "5", "r"}));
    EXPECT_TRUE(exactMode) << "--rational implies --exact";
    EXPECT_TRUE(rationalMode);
    // The order 40 of the first call must be gone, as must its auto below.
    EXPECT_EQ(truncationOrder, -1);
    EXPECT_FALSE(autoIterations);

    applyOptions(parse({"--exact"}));
    // Without --threads the count is that of the processors allowed, capped because a large
    // machine may have more of them than the program accepts threads.
    EXPECT_EQ(threadCount, std::min(allowedProcessorCount(), maximumThreadCount));
    EXPECT_TRUE(exactMode);
    EXPECT_FALSE(rationalMode);
}

// The default follows the affinity mask, not the machine's processors: narrowed to
// some of them, the count narrows with it.
TEST(ProcessorCount, FollowsTheAffinityMask) {
    // The mask is saved first since the test narrows its own, and it is put back at the end so
    // that later tests in this process keep all their processors.
    cpu_set_t original;
    ASSERT_EQ(::sched_getaffinity(0, sizeof original, &original), 0);
    int allowed = CPU_COUNT(&original);
    EXPECT_EQ(allowedProcessorCount(), allowed);
    // The processors allowed need not be numbered from 0 or without gaps: a mask may hold 2, 3 and
    // 6. Their numbers are collected so that narrowing picks only from these.
    std::vector<std::size_t> cpus;
    for (std::size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &original)) {
            cpus.push_back(cpu);
        }
    }
    for (std::size_t keep : {std::size_t{1}, std::size_t{2}, cpus.size() - 1}) {
        // On a machine with one processor, 2 is too many and cpus.size() - 1 is 0. An empty mask
        // is no case to test, as the kernel refuses to set it.
        if (keep == 0 || keep > cpus.size()) {
            continue;
        }
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        for (std::size_t index = 0; index < keep; ++index) {
            CPU_SET(cpus[index], &narrowed);
        }
        ASSERT_EQ(::sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
        EXPECT_EQ(allowedProcessorCount(), static_cast<std::int32_t>(keep));
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof original, &original), 0);
}

}  // namespace
