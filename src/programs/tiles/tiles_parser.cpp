/*
 * Turns argv into a run request, a help or version request, or a usage error, driven by the
 * option, mode and refusal tables. The words are first sorted into options and arguments; then the
 * options choose one mode, and only then are their values converted, because the row that converts
 * a value depends on the mode. The arguments follow by the mode's own row, and the checks between
 * options come last. Unless help or version was asked for, the first problem met becomes the
 * result.
 */
#include "programs/tiles/tiles_parser.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "cell_transfer/cell_counts.h"
#include "programs/tiles/whole_number.h"
#include "runtime/processor_count.h"

namespace {

// An option as written: its first row in the table and its value.
struct OptionWord {
    // The first row only: other rows may share the name for other modes, so takeOption searches
    // again by name once the mode is known.
    const OptionRow* row = nullptr;
    const char* value = nullptr;  // null for an option without one
};

// The words of the command line sorted into options and arguments.
struct SortedWords {
    std::vector<OptionWord> options;
    std::vector<const char*> arguments;
    std::string problem;    // the first word that could not be read; empty: none
    std::string misplaced;  // the first option after TILES; empty: none
};

// Starts from a fresh result, so arguments already converted when the problem appeared do not
// reach the caller.
ParsedTiles usageError(std::string problem) {
    ParsedTiles parsed;
    parsed.action = TilesAction::usageError;
    parsed.fault = {usageErrorStatus, std::move(problem)};
    return parsed;
}

// Lets sortWords keep a word such as -3 as an argument, to be judged by that argument's own check,
// instead of taking it for an unknown option. -x, a lone - and a number beyond long do not count.
bool isNegativeNumber(const char* word) {
    long number = 0;
    return word[0] == '-' && parseWhole(word, number);
}

// The row of the option the word names: its whole name, or the beginning of one
// name only; null with *problem.
const OptionRow* findOption(std::string_view name, const char* word, std::string* problem) {
    std::vector<const char*> begun;  // the names that begin with the word, once each
    const OptionRow* first = nullptr;
    for (const OptionRow& row : tilesOptionRows()) {
        // A whole name wins at once, even when it is also the beginning of a longer name met
        // earlier in the table.
        if (name == row.name) {
            return &row;
        }
        const auto sameName = [&row](const char* seen) { return std::strcmp(seen, row.name) == 0; };
        // A beginning needs more than two characters, so the -- left of --=5 does not count as
        // one. Rows that repeat a name add it to begun only once, so an option with several rows
        // is not ambiguous with itself.
        if (name.size() > 2 && std::string_view(row.name).starts_with(name) &&
            std::none_of(begun.begin(), begun.end(), sameName)) {
            begun.push_back(row.name);
            first = first == nullptr ? &row : first;
        }
    }
    if (begun.size() == 1) {
        return first;
    }
    if (begun.empty()) {
        *problem = std::string("unknown option '") + word + "'";
        return nullptr;
    }
    *problem = std::string("the option '") + word + "' is ambiguous (";
    for (std::size_t i = 0; i < begun.size(); ++i) {
        *problem += std::string(i == 0 ? "" : ", ") + begun[i];
    }
    *problem += ")";
    return nullptr;
}

// Reads the option at argv[*at] (and its value), advancing *at past what it took;
// false with *problem.
bool readOption(int argc, char** argv, int* at, OptionWord* option, std::string* problem) {
    const char* word = argv[*at];
    const char* equals = std::strchr(word, '=');
    const std::string_view name =
        equals == nullptr ? std::string_view(word)
                          : std::string_view(word, static_cast<std::size_t>(equals - word));
    option->row = findOption(name, word, problem);
    if (option->row == nullptr) {
        return false;
    }
    if (option->row->value == nullptr) {
        if (equals != nullptr) {
            *problem = std::string("the option '") + option->row->name + "' takes no value";
            return false;
        }
        return true;
    }
    if (equals != nullptr) {
        option->value = equals + 1;
        return true;
    }
    if (*at + 1 >= argc) {
        *problem = std::string("missing value '") + word + "': " + option->row->name + " " +
                   option->row->value;
        return false;
    }
    // Takes the next word whatever it looks like, so --from -1 yields the value -1. The index
    // moves once here, and the loop of sortWords then moves it past the value.
    option->value = argv[++*at];
    return true;
}

// Which argument is TILES in the mode an option word chooses (the mode so far).
std::size_t tileArgumentOf(TilesMode mode) {
    const ModeRow& row = modeRow(mode);
    return static_cast<std::size_t>(
        std::find(std::begin(row.arguments), std::end(row.arguments), ArgumentKind::tiles) -
        std::begin(row.arguments));
}

// One pass from left to right that must know the mode before all options are read, since the mode
// decides which argument is TILES and so where options end. On an unreadable option it returns at
// once with what it has: a --help before that word is still found, one after it is not seen.
SortedWords sortWords(int argc, char** argv) {
    SortedWords words;
    TilesMode modeSoFar = TilesMode::system;
    bool optionsEnded = false;
    for (int at = 1; at < argc; ++at) {
        const char* word = argv[at];
        // With TILES at index 1, as after the N of --table, one argument is not enough (1 > 1 is
        // false), so options may still follow; with TILES at index 0, one argument is (1 > 0).
        const bool afterTiles = words.arguments.size() > tileArgumentOf(modeSoFar);
        // Arguments are the words after --, a lone -, words not beginning with -, negative numbers
        // and, once TILES is passed, words with a single dash such as -out. An empty word also
        // lands here, since its first character is not '-'.
        if (optionsEnded || word[0] != '-' || word[1] == '\0' || isNegativeNumber(word) ||
            (afterTiles && std::strncmp(word, "--", 2) != 0)) {
            words.arguments.push_back(word);
        } else if (std::strcmp(word, "--") == 0) {
            optionsEnded = true;
        } else if (afterTiles) {
            words.misplaced = words.misplaced.empty() ? word : words.misplaced;
        } else {
            OptionWord option;
            if (!readOption(argc, argv, &at, &option, &words.problem)) {
                return words;
            }
            modeSoFar = option.row->chooses != TilesMode::system ? option.row->chooses : modeSoFar;
            words.options.push_back(option);
        }
    }
    return words;
}

// The mode the options choose; nullopt with *problem.
std::optional<TilesMode> chosenMode(const TilesProgram& program, const SortedWords& words,
                                    std::string* problem) {
    std::optional<TilesMode> chosen;
    for (const OptionWord& option : words.options) {
        const TilesMode mode = option.row->chooses;
        // system in the chooses column marks an option that is not a mode; here it is only the
        // default.
        if (mode == TilesMode::system) {
            continue;
        }
        if ((program.modes & modeBit(mode)) == 0) {
            *problem = std::string(option.row->name) + program.foreignMode;
            return std::nullopt;
        }
        // Also refuses the same mode twice: the test is whether one was chosen, not whether it
        // differs.
        if (chosen) {
            *problem = std::string(option.row->name) + " does not go with " +
                       modeRow(*chosen).name + ": one mode at a time";
            return std::nullopt;
        }
        chosen = mode;
    }
    const TilesMode mode = chosen.value_or(TilesMode::system);
    // The default has not been through the loop's test, so a program that does not run system is
    // caught here.
    if ((program.modes & modeBit(mode)) == 0) {
        *problem = std::string(modeRow(mode).name) + program.foreignMode;
        return std::nullopt;
    }
    return mode;
}

// The refusal of an option that the mode does not use, naming both.
std::string refusalOf(const char* name, TilesMode mode) {
    for (const OptionRefusal& refusal : tilesOptionRefusals()) {
        if (std::strcmp(refusal.name, name) == 0 && (refusal.modes & modeBit(mode)) != 0) {
            return refusal.text;
        }
    }
    std::string modes;
    for (const OptionRow& row : tilesOptionRows()) {
        if (std::strcmp(row.name, name) != 0) {
            continue;
        }
        for (const ModeRow& owner : tilesModeRows()) {
            if ((row.modes & modeBit(owner.mode)) != 0) {
                modes += (modes.empty() ? "" : ", ") + std::string(owner.name);
            }
        }
    }
    return std::string(name) + " does not go with " + modeRow(mode).name + "; it goes with " +
           modes;
}

// The option's row for the mode into the arguments; false with *problem.
bool takeOption(const OptionWord& option, TilesMode mode, TilesArguments& arguments,
                std::string* problem) {
    for (const OptionRow& row : tilesOptionRows()) {
        // Needs both the name and the mode: rows of one name can serve different modes with
        // different conversions. A row without take succeeds and stores nothing.
        if (std::strcmp(row.name, option.row->name) == 0 && (row.modes & modeBit(mode)) != 0) {
            return row.take == nullptr || row.take(option.value, arguments, problem);
        }
    }
    *problem = refusalOf(option.row->name, mode);
    return false;
}

bool takeWidth(const char* width, TilesArguments& arguments, std::string* problem) {
    if (!parseWhole(width, arguments.width) || arguments.width < 1) {
        *problem = "the width '" + std::string(width) + "' is not an integer from 1 up";
        return false;
    }
    if (arguments.width > largestProfileCells) {
        *problem = "the width " + std::string(width) + " is more than " +
                   std::to_string(largestProfileCells) + ", the widest strip handled";
        return false;
    }
    return true;
}

bool takeFileArgument(const char* what, const char* word, std::string* to,
                      std::string* problem) {
    if (*word == '\0') {
        *problem = std::string(what) + " '': the file name is empty";
        return false;
    }
    *to = word;
    return true;
}

bool takeArgument(ArgumentKind kind, const char* word, const ModeRow& mode,
                  TilesArguments& arguments, std::string* problem) {
    switch (kind) {
        case ArgumentKind::tiles:
            return takeFileArgument("TILES", word, &arguments.tilePath, problem);
        case ArgumentKind::width:
            return takeWidth(word, arguments, problem);
        case ArgumentKind::length:
            return takeWholeFromTo(std::string(mode.name) + "'s N", word, 0, largestCountLength,
                                   &arguments.length, problem);
        case ArgumentKind::output:
            // An empty OUT.gf is refused, not read as the standard output.
            return takeFileArgument("OUT.gf", word, &arguments.outputPath, problem);
        case ArgumentKind::none:
            break;
    }
    return true;
}

// The arguments after the options, by the mode's row; false with *problem.
bool takeArguments(const SortedWords& words, TilesArguments& arguments, std::string* problem) {
    // Checked before the number of arguments, because the value of a misplaced option counts as an
    // argument: TILES 8 --threads 4 leaves three, and the number would be blamed instead of the
    // option.
    if (!words.misplaced.empty()) {
        *problem = "the option '" + words.misplaced +
                   "' comes after the arguments; options go before TILES";
        return false;
    }
    const ModeRow& mode = modeRow(arguments.mode);
    const auto most = static_cast<std::size_t>(
        std::count_if(std::begin(mode.arguments), std::end(mode.arguments),
                      [](ArgumentKind kind) { return kind != ArgumentKind::none; }));
    const std::size_t given = words.arguments.size();
    // The upper bound also keeps the loop below inside the row: it reads the row's kinds from the
    // front, so none may only stand after the real ones.
    if (given < static_cast<std::size_t>(mode.least) || given > most) {
        *problem = given == most + 1 && mode.oneTooMany != nullptr ? mode.oneTooMany
                                                                   : "wrong number of arguments";
        *problem += mode.form != nullptr ? std::string(" (") + mode.form + ")" : "";
        return false;
    }
    for (std::size_t i = 0; i < given; ++i) {
        if (!takeArgument(mode.arguments[i], words.arguments[i], mode, arguments, problem)) {
            return false;
        }
    }
    return true;
}

// What one option asks of another: --from at most the N, --checkpoint-every with
// --checkpoint, neither --from nor --checkpoint with --by-tile. False with *problem.
bool optionsAgree(const TilesArguments& a, std::string* problem) {
    // from is negative when not given. K may equal N: with N 10, --from 10 passes and --from 11
    // does not.
    if (a.from > a.length) {
        *problem = "--from " + std::to_string(a.from) + " is above the N of " +
                   modeRow(a.mode).name + ", " + std::to_string(a.length);
        return false;
    }
    if (a.checkpointEveryGiven && a.checkpointPath.empty()) {
        *problem = "--checkpoint-every goes with --checkpoint FILE";
        return false;
    }
    // The split by a tile is its own sweep, which neither starts at K nor keeps a state.
    if (a.byTile && (a.from >= 0 || !a.checkpointPath.empty())) {
        *problem = std::string(a.from >= 0 ? "--from" : "--checkpoint") +
                   " does not go with --by-tile";
        return false;
    }
    return true;
}

// --help or --version among the options: the first of them.
std::optional<TilesAction> informationAsked(const SortedWords& words) {
    // findOption has already resolved an abbreviation to its row, so the full name is enough to
    // compare.
    for (const OptionWord& option : words.options) {
        if (std::strcmp(option.row->name, "--help") == 0) {
            return TilesAction::showHelp;
        }
        if (std::strcmp(option.row->name, "--version") == 0) {
            return TilesAction::showVersion;
        }
    }
    return std::nullopt;
}

}  // namespace

// Information requests are tested before the first problem, so --help before a broken option still
// answers. The rest runs in the order of dependence: mode, option values, arguments, checks
// between them.
ParsedTiles parseTilesArguments(const TilesProgram& program, int argc, char** argv) {
    const SortedWords words = sortWords(argc, argv);
    ParsedTiles parsed;
    if (const std::optional<TilesAction> asked = informationAsked(words)) {
        parsed.action = *asked;
        return parsed;
    }
    if (!words.problem.empty()) {
        return usageError(words.problem);
    }
    if (argc < 2 && program.noWords != nullptr) {
        return usageError(program.noWords);
    }
    std::string problem;
    const std::optional<TilesMode> mode = chosenMode(program, words, &problem);
    if (!mode) {
        return usageError(problem);
    }
    TilesArguments& arguments = parsed.arguments;
    // Set before any value is taken: takeArguments and optionsAgree read the mode from here.
    arguments.mode = *mode;
    for (const OptionWord& option : words.options) {
        if (!programTakes(program, *option.row)) {
            return usageError(std::string(option.row->name) + program.foreignMode);
        }
        if (!takeOption(option, *mode, arguments, &problem)) {
            return usageError(problem);
        }
    }
    if (!takeArguments(words, arguments, &problem) || !optionsAgree(arguments, &problem)) {
        return usageError(problem);
    }
    // 0 threads stands for no number chosen, and is replaced only in the count modes.
    if ((modeBit(*mode) & countModes) != 0 && arguments.threads == 0) {
        arguments.threads = static_cast<std::size_t>(allowedProcessorCount());
    }
    return parsed;
}
