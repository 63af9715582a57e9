/*
 * Parses the command line of the count modes into CountArguments, or stops at the first usage
 * fault. readOptionWords splits the words; takeOption then applies the options in order, and
 * modeGiven lets only one of them choose the mode. A word left unread is reported after that, then
 * the positionals are read by the mode. Last come the checks between options, which need the
 * complete set and so do not depend on the order in which options were written. Values not given
 * are told by 0, a negative number or an empty path, and several checks rest on that.
 */
#include "programs/tiles_count_arguments.h"

#include <cstring>

#include "cell_transfer/cell_counts.h"
#include "programs/tiles_command_line.h"
#include "programs/tiles_options.h"
#include "programs/whole_number.h"
#include "runtime/processor_count.h"

namespace {

constexpr long largestThreads = 1024;
// 31 days, 2678400 seconds, which fits the int that takeOption stores it in.
constexpr long largestCheckpointSeconds = 31 * 24 * 3600;

CountFault usage(const std::string& problem) {
    return {usageErrorStatus, problem};
}

// A whole number from least to most, or the usage fault naming what it is.
bool parseBounded(const char* text, long least, long most, const std::string& what, long* value,
                  CountFault* fault) {
    // A number out of range has already been written to *value when the call fails, so callers use
    // it only on true.
    if (parseWhole(text, *value) && *value >= least && *value <= most) {
        return true;
    }
    *fault = usage(what + " '" + text + "' is not a whole number from " + std::to_string(least) +
                   " to " + std::to_string(most));
    return false;
}

bool setMode(CountArguments& a, bool& modeGiven, CountMode mode, const char* flag,
             CountFault* fault) {
    // Any second mode option is refused, the same one again included.
    if (modeGiven) {
        *fault = usage(std::string(flag) +
                       " goes with none of --count, --squares, --table, --growth, --entropy");
        return false;
    }
    modeGiven = true;
    a.mode = mode;
    return true;
}

// --count N, --squares N, --table M or --entropy MAXWIDTH; false with the usage fault.
bool takeModeOption(int code, const char* text, CountArguments& a, bool& modeGiven,
                    CountFault* fault) {
    const char* flag = code == countOption     ? "--count"
                       : code == squaresOption ? "--squares"
                       : code == tableOption   ? "--table"
                                               : "--entropy";
    const CountMode mode = code == countOption     ? CountMode::strip
                           : code == squaresOption ? CountMode::squares
                           : code == tableOption   ? CountMode::table
                                                   : CountMode::entropy;
    // --entropy needs a width of at least 1, while the other three accept 0.
    const long least = code == entropyOption ? 1 : 0;
    // Only --count is bounded by the length limit. The N of --squares is also the side of the
    // square, so it falls under the width limit.
    const long most = code == countOption ? largestCountLength : largestCountWidth;
    // The number ends in width for --table and --entropy, in length for --count and --squares; the
    // N of --table comes later as a positional.
    long value = 0;
    // The mode is claimed before the number is read, so a second mode option is reported as such
    // even if its number is bad as well.
    if (!setMode(a, modeGiven, mode, flag, fault) ||
        !parseBounded(text, least, most, flag, &value, fault)) {
        return false;
    }
    (code == tableOption || code == entropyOption ? a.width : a.length) = static_cast<int>(value);
    return true;
}

// --threads N or --max-states N; false with the usage fault.
bool takeLimitOption(int code, const char* text, CountArguments& a, CountFault* fault) {
    long value = 0;
    if (code == threadsOption) {
        // 0 is refused here, which leaves it free to mean not given at the end of
        // parseCountArguments.
        if (!parseBounded(text, 1, largestThreads, "--threads", &value, fault)) {
            return false;
        }
        a.threads = static_cast<std::size_t>(value);
        return true;
    }
    if (!parseWhole(text, a.maxFrontiers) || a.maxFrontiers < 1) {
        *fault = usage("--max-states '" + std::string(text) +
                       "': the limit must be an integer from 1 up");
        return false;
    }
    return true;
}

// --max-memory SIZE: a whole number of bytes, or of KiB, MiB, GiB or TiB with the suffix
// K, M, G or T, at least 1 MiB.
bool takeMaxMemory(const char* text, CountArguments& a, CountFault* fault) {
    std::string digits = text;
    const std::string suffixes = "KMGT";
    int shift = 0;
    if (!digits.empty() && suffixes.find(digits.back()) != std::string::npos) {
        // The position in KMGT gives the shift: K 10, M 20, G 30, T 40. For 2G the digits become 2
        // and the result is 2 << 30, 2147483648 bytes.
        shift = 10 * (1 + static_cast<int>(suffixes.find(digits.back())));
        digits.pop_back();
    }
    std::uint64_t value = 0;
    // The bound is tested before shifting, so no high bits are lost: with T at most 16777215
    // passes. The shifted value must reach 1048576, so 1024K passes and 1023K does not. A suffix
    // alone leaves no digits and fails in parseWhole.
    if (!parseWhole(digits.c_str(), value) || value > (~std::uint64_t{0} >> shift) ||
        (value << shift) < (std::uint64_t{1} << 20)) {
        *fault = usage("--max-memory '" + std::string(text) +
                       "' is not a size of 1M or more (bytes, or with K, M, G or T)");
        return false;
    }
    a.maxMemory = value << shift;
    return true;
}

// One option of the command line; false with the usage fault.
bool takeOption(const ReadOption& read, CountArguments& a, bool& modeGiven, CountFault* fault) {
    const int code = read.code;
    const char* text = read.value;
    switch (code) {
        case turnOption:
            a.flags.turn = true;
            return true;
        case mirrorOption:
            a.flags.mirror = true;
            return true;
        case cylinderOption:
            a.flags.cylinder = true;
            return true;
        case countOption:
        case squaresOption:
        case tableOption:
        case entropyOption:
            return takeModeOption(code, text, a, modeGiven, fault);
        case growthOption:
            return setMode(a, modeGiven, CountMode::growth, "--growth", fault);
        case bfileOption:
            // An empty path means not given in the later checks, so an empty name must not be
            // stored.
            if (*text == '\0') {
                *fault = usage("--bfile '': the file name is empty");
                return false;
            }
            a.bfilePath = text;
            return true;
        case threadsOption:
        case maxStatesOption:
            return takeLimitOption(code, text, a, fault);
        case svgOption:
            a.svgPath = text;
            return true;
        case maxMemoryOption:
            return takeMaxMemory(text, a, fault);
        case checkpointOption:
            if (*text == '\0') {
                *fault = usage("--checkpoint '': the file name is empty");
                return false;
            }
            a.checkpointPath = text;
            return true;
        case checkpointEveryOption: {
            long value = 0;
            if (!parseBounded(text, 0, largestCheckpointSeconds, "--checkpoint-every", &value,
                              fault)) {
                return false;
            }
            a.checkpointEvery = static_cast<int>(value);
            // The flag is needed because 0 is a valid interval and cannot mean not given.
            a.checkpointEveryGiven = true;
            return true;
        }
        case fromOption: {
            long value = 0;
            // 0 is a valid start; fromFits takes only a negative value for not given.
            if (!parseBounded(text, 0, largestCountLength, "--from", &value, fault)) {
                return false;
            }
            a.from = static_cast<int>(value);
            return true;
        }
        case listOption:
        case sampleOption:
        case seedOption: {
            // Indexing by code - listOption requires the three codes to be consecutive in this
            // order.
            const char* names[] = {"--list", "--sample", "--seed"};
            *fault = usage(std::string(names[code - listOption]) +
                           " does not go with --count, --squares, --table, --growth or --entropy");
            return false;
        }
        default:
            *fault = usage(std::string("unknown option '") + read.spelled + "'");
            return false;
    }
}

// The usage fault of a word that getopt_long did not take: --table's N when it is a
// negative number (which reads as an option), else an unknown option or a missing value.
CountFault unreadWord(const CountArguments& a, bool modeGiven, const char* word) {
    // The general fault, kept unless the word proves to be a negative N.
    CountFault fault = usage(std::string("unknown option or missing value '") + word + "'");
    long value = 0;
    // The mode is already known, because the options before the word were applied. For --table 4
    // -3 TILES the word -3 parses below 0, so parseBounded is bound to fail and replaces the fault
    // with its range message; that is why its result is not used.
    if (modeGiven && a.mode == CountMode::table && parseWhole(word, value) && value < 0) {
        parseBounded(word, 0, largestCountLength, "--table's N", &value, &fault);
    }
    return fault;
}

// Why the positionals are wrong: a WIDTH where the mode takes none, or their number.
std::string positionalsProblem(const CountArguments& a, int rest) {
    if (a.mode == CountMode::squares && rest == 2) {
        return "--squares takes no WIDTH: the square's side is n";
    }
    if (a.mode == CountMode::entropy && rest == 2) {
        return "--entropy takes no WIDTH: the widths are 1 to MAXWIDTH";
    }
    return "wrong number of arguments";
}

// TILES, and WIDTH for --count, N for --table.
bool takePositionals(int rest, char** at, CountArguments& a, CountFault* fault) {
    const bool oneWanted = a.mode == CountMode::squares || a.mode == CountMode::entropy;
    const std::string misplaced = optionAfterArguments(rest, at);
    // Reported before the number of positionals, which a misplaced option would also upset.
    if (!misplaced.empty()) {
        *fault = usage(misplaced);
        return false;
    }
    // This test guards at[0] and at[1] below: the modes that read at[1] have required two words.
    if (rest != (oneWanted ? 1 : 2)) {
        const std::string form = a.mode == CountMode::strip     ? "--count N TILES WIDTH"
                                 : a.mode == CountMode::squares ? "--squares N TILES"
                                 : a.mode == CountMode::growth  ? "--growth TILES WIDTH"
                                 : a.mode == CountMode::entropy ? "--entropy MAXWIDTH TILES"
                                                                : "--table M N TILES";
        *fault = usage(positionalsProblem(a, rest) + " (" + form + ")");
        return false;
    }
    long value = 0;
    if (a.mode == CountMode::table) {
        // For --table the order is N, then TILES; M was stored as the width by takeModeOption.
        if (!parseBounded(at[0], 0, largestCountLength, "--table's N", &value, fault)) {
            return false;
        }
        a.length = static_cast<int>(value);
        a.tilePath = at[1];
        return true;
    }
    a.tilePath = at[0];
    if (a.mode == CountMode::strip || a.mode == CountMode::growth) {
        if (!parseBounded(at[1], 1, largestCountWidth, "the width", &value, fault)) {
            return false;
        }
        a.width = static_cast<int>(value);
    }
    return true;
}

// --max-memory and --checkpoint go with the counts, --checkpoint-every with --checkpoint.
bool countFlagsFit(const CountArguments& a, CountFault* fault) {
    const bool counts = a.mode != CountMode::growth && a.mode != CountMode::entropy;
    // takeMaxMemory refuses sizes below 1 MiB, so 0 here can only mean not given.
    if (!counts && (a.maxMemory != 0 || !a.checkpointPath.empty())) {
        *fault = usage(std::string(a.maxMemory != 0 ? "--max-memory" : "--checkpoint") +
                       " goes with --count, --squares and --table only");
        return false;
    }
    if (a.checkpointEveryGiven && a.checkpointPath.empty()) {
        *fault = usage("--checkpoint-every goes with --checkpoint FILE");
        return false;
    }
    return true;
}

// --from K goes with --count and --squares, K at most their N.
bool fromFits(const CountArguments& a, CountFault* fault) {
    if (a.from < 0) {
        return true;
    }
    if (a.mode != CountMode::strip && a.mode != CountMode::squares) {
        *fault = usage("--from goes with --count and --squares only");
        return false;
    }
    // K equal to N is allowed: --from 8 --count 8 passes, --from 9 --count 8 does not.
    if (a.from > a.length) {
        *fault = usage("--from " + std::to_string(a.from) + " is above " +
                       (a.mode == CountMode::strip ? "--count's" : "--squares'") + " N, " +
                       std::to_string(a.length));
        return false;
    }
    return true;
}

}  // namespace

// *a must come in holding the defaults, since only what the words set is written. On false it may
// be partly filled and only *fault counts.
bool parseCountArguments(int argc, char** argv, CountArguments* a, CountFault* fault) {
    bool modeGiven = false;
    const OptionWords words = readOptionWords(argc, argv);
    for (const ReadOption& read : words.options) {
        if (!takeOption(read, *a, modeGiven, fault)) {
            return false;
        }
    }
    if (words.unread != nullptr) {
        *fault = unreadWord(*a, modeGiven, words.unread);
        return false;
    }
    const int first = words.firstArgument;
    if (!takePositionals(argc - first, argv + first, *a, fault)) {
        return false;
    }
    if ((a->mode == CountMode::growth || a->mode == CountMode::entropy) && !a->bfilePath.empty()) {
        *fault = usage(std::string("--bfile does not go with ") +
                       (a->mode == CountMode::growth ? "--growth" : "--entropy"));
        return false;
    }
    if (a->mode == CountMode::entropy && a->flags.cylinder) {
        *fault = usage(
            "--cylinder does not go with --entropy, which computes the strips and "
            "the cylinders");
        return false;
    }
    if (a->mode != CountMode::entropy && !a->svgPath.empty()) {
        *fault = usage(
            "--svg draws the figures of --entropy (or the tiling of --sample), and "
            "does not go with --count, --squares, --table or --growth");
        return false;
    }
    if (!countFlagsFit(*a, fault)) {
        return false;
    }
    if (!fromFits(*a, fault)) {
        return false;
    }
    // Still 0 when --threads was not written; the number of processors allowed to the process is
    // used then.
    if (a->threads == 0) {
        a->threads = static_cast<std::size_t>(allowedProcessorCount());
    }
    return true;
}
