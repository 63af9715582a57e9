/*
 * Turns the argument vector into a CommandLine value, and that value into the run's global
 * settings. parseCommandLine reads the options one by one, then readOperands checks the remaining
 * words together with the options, since some options are valid only in combination. A problem is
 * returned as a CommandLine whose action is usageError, and nothing is printed here. The globals
 * stay untouched until applyOptions is called, so a caller can look at the action first.
 */
#include "programs/kelvorant/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/processor_count.h"
#include "runtime/run_state.h"

#ifndef KELVORANT_VERSION
#error "KELVORANT_VERSION is set by the build from the project's version"
#endif

namespace {

// The codes start at 1000 to stay clear of character values: refusedOption tells a long option's
// code in optopt from a short option's letter by its size.
enum OptionCode : int {
    threadsOption = 1000,
    exactOption,
    orderOption,
    rationalOption,
    bFileOption,
    helpOption,
    versionOption
};

// With a null flag, getopt_long returns the option's code itself. The row of nulls ends the table
// for getopt_long, and loops over the table have to skip it.
const option longOptions[] = {
    {"threads", required_argument, nullptr, threadsOption},
    {"exact", no_argument, nullptr, exactOption},
    {"order", required_argument, nullptr, orderOption},
    {"rational", no_argument, nullptr, rationalOption},
    {"bfile", required_argument, nullptr, bFileOption},
    {"help", no_argument, nullptr, helpOption},
    {"version", no_argument, nullptr, versionOption},
    {nullptr, 0, nullptr, 0},
};

// The count is stored in 32 bits, so a larger number must be refused before the cast in
// readOperands.
constexpr std::int64_t largestIterationCount = std::numeric_limits<std::int32_t>::max();

// A word of decimal digits only (no sign, no blank, leading zeros allowed) whose
// value is at most `largest`.
bool parseWholeNumber(std::string_view text, std::int64_t largest, std::int64_t& value) {
    if (text.empty()) {
        return false;
    }
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        std::int64_t digit = c - '0';
        // Tests for overflow before multiplying. With largest 2147483647 and 214748364 read so
        // far, a digit 7 gives the bound 214748364 and is accepted, while a digit 8 gives
        // 214748363 and is refused.
        if (value > (largest - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
    }
    return true;
}

CommandLine usageError(std::string problem) {
    CommandLine failed;
    failed.action = CommandAction::usageError;
    failed.problem = std::move(problem);
    return failed;
}

// What is wrong with the option getopt_long has just refused, named as the user
// wrote it. The program has no short options; getopt_long sets optopt to a long
// option's code when that option was given a value it does not take.
std::string refusedOption(int code, char** arguments) {
    // A value can be missing only when the option is the last word, which getopt_long has already
    // stepped past, hence optind - 1.
    if (code == ':') {
        return "the option '" + std::string(arguments[optind - 1]) + "' needs a value";
    }
    // For --exact=5 optopt holds exactOption, so the message can name the option without the value
    // attached to it.
    for (const option& known : longOptions) {
        if (known.name != nullptr && known.val == optopt) {
            return "the option '--" + std::string(known.name) + "' takes no value";
        }
    }
    // An unknown letter is taken from optopt, not from the argument vector: inside a group such as
    // -xy, optind has not yet moved past the word.
    if (optopt > 0 && optopt < 256) {
        return "unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'";
    }
    return "unknown option '" + std::string(arguments[optind - 1]) + "'";
}

// Reads one option's value into the command line; false with *problem on a bad one.
bool readOptionValue(int code, std::string_view value, CommandLine& line, std::string* problem) {
    std::int64_t number = 0;
    if (code == threadsOption) {
        // The parser accepts 0, so the lower bound needs its own test; applyOptions takes a thread
        // count of 0 or less as not given.
        if (!parseWholeNumber(value, maximumThreadCount, number) || number < 1) {
            *problem = "--threads '" + std::string(value) +
                       "': the number of threads must be a whole number from 1 to " +
                       std::to_string(maximumThreadCount);
            return false;
        }
        line.threads = static_cast<std::int32_t>(number);
        return true;
    }
    if (!parseWholeNumber(value, largestOrder, number)) {
        *problem = "--order '" + std::string(value) +
                   "': the order must be a whole number from 0 to " + std::to_string(largestOrder);
        return false;
    }
    line.order = number;
    return true;
}

// --bfile writes the final terms of an exact series up to --order.
std::string bFileProblem(const CommandLine& line) {
    // This test must come first: with --exact and --order N beside --rational, the two tests below
    // would both pass.
    if (line.rational) {
        return "--bfile writes the series of --exact, not the closed form of --rational";
    }
    if (!line.exact) {
        return "--bfile needs --exact";
    }
    // A negative order means that none was given, as a parsed one is at least 0.
    if (line.order < 0) {
        return "--bfile needs --order N: it writes the terms t^0 ... t^N";
    }
    return "";
}

// The three arguments of the scripted run, checked.
CommandLine readOperands(CommandLine line, const std::vector<std::string_view>& operands) {
    // Without operands the action is left as it was. Only --rational and --bfile insist on the
    // scripted form; the other options pass through.
    if (operands.empty()) {
        if (line.rational || !line.bFileName.empty()) {
            return usageError(std::string(line.rational ? "--rational" : "--bfile") +
                              " needs the arguments FILE.gf ITERATIONS RESULTS");
        }
        return line;
    }
    // Checked before the operands are counted, so a wrong mix of options is reported ahead of a
    // wrong number of arguments.
    if (!line.bFileName.empty() && !bFileProblem(line).empty()) {
        return usageError(bFileProblem(line));
    }
    if (operands.size() != 3) {
        return usageError("expected the arguments FILE.gf ITERATIONS RESULTS, but got " +
                          std::to_string(operands.size()) +
                          (operands.size() == 1 ? " argument" : " arguments"));
    }
    std::string_view count = operands[1];
    std::int64_t iterations = 0;
    if (count == "auto") {
        // An automatic count needs a target: either the order up to which terms must be final, or
        // --rational, which chooses its own.
        if (line.order < 0 && !line.rational) {
            return usageError("ITERATIONS auto needs --order N (or --rational)");
        }
        line.autoIterations = true;
    } else if (parseWholeNumber(count, largestIterationCount, iterations)) {
        line.iterations = static_cast<std::int32_t>(iterations);
    } else {
        return usageError("ITERATIONS '" + std::string(count) +
                          "': the number of iterations must be a whole number from 0 to " +
                          std::to_string(largestIterationCount) + ", or auto");
    }
    if (operands[0].empty() || operands[2].empty()) {
        return usageError(std::string(operands[0].empty() ? "FILE.gf" : "RESULTS") +
                          " is an empty argument");
    }
    line.systemFileName = operands[0];
    line.resultsName = operands[2];
    line.action = CommandAction::scriptedRun;
    return line;
}

}  // namespace

CommandLine parseCommandLine(int argumentCount, char** arguments) {
    CommandLine line;
    opterr = 0;  // the messages are the program's own
    optind = 0;  // a full restart of getopt's scan, for every call
    while (true) {
        // Cleared before each call so that refusedOption cannot see a code left by an earlier
        // option.
        optopt = 0;
        // The leading colon in the short option string makes getopt_long return ':' for a missing
        // value, which keeps that case apart from the '?' of an unknown option.
        int code = getopt_long(argumentCount, arguments, ":", longOptions, nullptr);
        if (code == -1) {
            break;
        }
        std::string problem;
        switch (code) {
            case helpOption:
                // Help and version end the scan at once: later words are not examined, but a bad
                // option standing earlier has already been reported.
                line.action = CommandAction::showHelp;
                return line;
            case versionOption:
                line.action = CommandAction::showVersion;
                return line;
            case exactOption:
                line.exact = true;
                break;
            case rationalOption:
                line.rational = true;
                break;
            case bFileOption:
                if (*optarg == '\0') {
                    return usageError("--bfile is given an empty file name");
                }
                line.bFileName = optarg;
                break;
            case threadsOption:
            case orderOption:
                if (!readOptionValue(code, optarg, line, &problem)) {
                    return usageError(problem);
                }
                break;
            default:
                return usageError(refusedOption(code, arguments));
        }
    }
    // getopt_long moves words that are not options to the end by default, so options may also
    // follow the operands. The views point into the argument vector, which must outlive them.
    std::vector<std::string_view> operands(arguments + optind, arguments + argumentCount);
    return readOperands(line, operands);
}

void applyOptions(const CommandLine& commandLine) {
    // The processor count is capped at the same maximum that --threads obeys; a given number was
    // already checked while parsing.
    threadCount = commandLine.threads > 0 ? commandLine.threads
                                          : std::min(allowedProcessorCount(), maximumThreadCount);
    // The closed form is computed with exact coefficients, so --rational switches exact mode on
    // even without --exact.
    exactMode = commandLine.exact || commandLine.rational;
    truncationOrder = commandLine.order;
    rationalMode = commandLine.rational;
    autoIterations = commandLine.autoIterations;
    scriptedRun = commandLine.action == CommandAction::scriptedRun;
}

std::string usageText() {
    // The thread limit is inserted from its constant, but the bounds of ITERATIONS and --order are
    // written out and must be changed together with the constants the parser uses.
    return std::string("Usage: kelvorant [OPTIONS]\n"
           "       kelvorant [OPTIONS] FILE.gf ITERATIONS RESULTS\n"
           "\n"
           "Expands the generating function of a strip-tiling problem, given as the linear\n"
           "system x = e + A(t)x of FILE.gf, by ITERATIONS fixed-point iterations, prints\n"
           "x1 and appends the report to RESULTS.se. Without the three arguments the\n"
           "program asks for them on the console.\n"
           "\n"
           "Arguments:\n"
           "  FILE.gf       the system file, by the name as given\n"
           "  ITERATIONS    a whole number from 0 to 2147483647, or auto (with --order N\n"
           "                or --rational): just enough iterations for t^0 ... t^N to be\n"
           "                final, which needs every exponent of A(t) to be 1 or more\n"
           "  RESULTS       the report is appended to RESULTS.se\n"
           "\n"
           "Options:\n"
           "  --threads N   compute on N threads, 1 to ") +
           std::to_string(maximumThreadCount) +
           " (default: every processor\n"
           "                this process may run on); the results do not depend on it\n"
           "  --exact       exact integer coefficients in place of doubles\n"
           "  --order N     keep only the terms of degree N or less, N from 0 to\n"
           "                9223372036854775807; A(t) must have no negative exponent\n"
           "  --rational    the generating function in closed form P(t)/Q(t), proven,\n"
           "                in place of the series (with the three arguments only;\n"
           "                implies --exact and chooses the order and iterations)\n"
           "  --bfile FILE  with --exact and --order N: also write the series to FILE as an\n"
           "                OEIS b-file, a line \"n a(n)\" for n = 0 ... N, ending before\n"
           "                a term of more than 1000 digits\n"
           "  --help        show this text and exit\n"
           "  --version     show the program's version and exit\n"
           "\n"
           "Exit status: 0 the report was saved; 1 nothing was computed (the dialogue's\n"
           "answers ended, or FILE.gf, an option or RESULTS.se was refused); 2 the report\n"
           "could not be saved; 3 no closed form was found; 64 a usage error.\n";
}

std::string versionText() {
    // The macro must expand to a string, as it is appended directly.
    return std::string("kelvorant ") + KELVORANT_VERSION + "\n";
}
