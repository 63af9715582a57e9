/*
 * Turns the argument words into one TilesCommandLine, or into a usage error with the first problem
 * found. Options are taken one by one into the shared record, then checked together with the
 * number of arguments left, and only then are TILES, WIDTH and OUT.gf read. The helpers return
 * false with line.problem filled in for a fault; false with an empty problem means --help or
 * --version. The usage and version texts are built here too.
 */
#include "programs/tiles/tiles_command_line.h"

#include <cstring>
#include <utility>

#include "programs/tiles/tiles_options.h"
#include "programs/tiles/whole_number.h"

#ifndef KELVORANT_VERSION
#error "KELVORANT_VERSION is set by the build from the project's version"
#endif

namespace {

constexpr const char* program = "kelvorant-tiles";

// Starts from a fresh record, so nothing taken from the options before the fault reaches the
// caller.
TilesCommandLine tilesUsageError(std::string problem) {
    TilesCommandLine failed;
    failed.action = TilesAction::usageError;
    failed.problem = std::move(problem);
    return failed;
}

// Takes an option's value into the command line; false with line.problem.
bool takeValue(int code, const char* value, TilesCommandLine& line) {
    if (code == sampleOption) {
        std::uint64_t length = 0;
        // The range is tested on the 64-bit value, so the cast to int below loses nothing as long
        // as longestSample itself fits an int.
        if (!parseWhole(value, length) || length < 1 || length > longestSample) {
            line.problem = "--sample '" + std::string(value) +
                           "': the length must be an integer from 1 to " +
                           std::to_string(longestSample);
            return false;
        }
        // The action is left alone here, so that combinationProblem can still see --list and
        // --sample given together; parseTilesCommandLine sets it at the end.
        line.sampleLength = static_cast<int>(length);
    } else if (code == seedOption) {
        if (!parseWhole(value, line.seed)) {
            line.problem = "--seed '" + std::string(value) +
                           "': the seed must be an integer from 0 to 18446744073709551615";
            return false;
        }
        // Needed because the value alone cannot tell: --seed 1 equals the default, yet must be
        // refused without --sample.
        line.seedGiven = true;
    } else if (code == svgOption) {
        // An empty svgPath means that no picture was asked for, so an empty name would otherwise
        // be silently ignored.
        if (*value == '\0') {
            line.problem = "--svg '': the file name is empty";
            return false;
        }
        line.svgPath = value;
    } else if (!parseWhole(value, line.flags.limits.maxStates) || line.flags.limits.maxStates < 1) {
        // Only --max-states gets here, as takeOption passes on just four codes. 0 is refused
        // because it stands for a limit that was not given.
        line.problem =
            "--max-states '" + std::string(value) + "': the limit must be an integer from 1 up";
        return false;
    }
    return true;
}

// Takes one option; false with line.problem, or with line.action set to --help's or
// --version's.
bool takeOption(const ReadOption& read, TilesCommandLine& line) {
    const int code = read.code;
    switch (code) {
        case turnOption:
            line.flags.turn = true;
            return true;
        case mirrorOption:
            line.flags.mirror = true;
            return true;
        case cylinderOption:
            line.flags.cylinder = true;
            return true;
        case listOption:
            line.action = TilesAction::listPlacements;
            return true;
        case sampleOption:
        case seedOption:
        case svgOption:
        case maxStatesOption:
            return takeValue(code, read.value, line);
        case helpOption:
            line.action = TilesAction::showHelp;
            return false;
        case versionOption:
            line.action = TilesAction::showVersion;
            return false;
        default:
            line.problem = std::string("unknown option '") + read.spelled + "'";
            return false;
    }
}

}  // namespace

std::string optionAfterArguments(int rest, char** afterOptions) {
    // Reads the word before the arguments, so the caller must pass a pointer into the argument
    // array with at least one word ahead of it.
    if (rest > 0 && std::strcmp(afterOptions[-1], "--") == 0) {
        return "";
    }
    for (int i = 1; i < rest; ++i) {
        // A bare "--" is let through by the third character's test, which stays inside the string
        // because the first two have already matched. Words with a single dash, such as "-x", are
        // not looked at.
        if (std::strncmp(afterOptions[i], "--", 2) == 0 && afterOptions[i][2] != '\0') {
            return std::string("the option '") + afterOptions[i] +
                   "' comes after the arguments; options go before TILES";
        }
    }
    return "";
}

namespace {

// What is wrong with the options taken together and the arguments left (rest of them
// from afterOptions[0]); empty when nothing is.
std::string combinationProblem(const TilesCommandLine& line, int rest, char** afterOptions) {
    const bool list = line.action == TilesAction::listPlacements;
    // --list takes TILES and perhaps WIDTH (1 or 2), --sample exactly TILES and WIDTH (2), and the
    // system mode also an optional OUT.gf (2 or 3).
    const int most = list || line.sampleLength ? 2 : 3;
    const int least = list ? 1 : 2;
    // Comes before the count of arguments: "TILES 3 --turn" has three, which the system mode
    // allows, and would otherwise write to a file named "--turn".
    const std::string misplaced = optionAfterArguments(rest, afterOptions);
    if (!misplaced.empty()) {
        return misplaced;
    }
    if (rest < least || rest > most) {
        // A third argument is most likely an OUT.gf, so these two modes say that they write none
        // instead of giving the general message.
        if (rest == 3 && (list || line.sampleLength)) {
            return list ? "--list prints the placements and writes no OUT.gf"
                        : "--sample prints a tiling and writes no OUT.gf";
        }
        return "wrong number of arguments";
    }
    if (list && line.flags.limits.maxStates != 0) {
        return "--max-states limits the build of a system, which --list does not make";
    }
    if (!line.svgPath.empty() && !line.sampleLength) {
        return "--svg draws the tiling of --sample, which is not given";
    }
    if (line.seedGiven && !line.sampleLength) {
        return "--seed is the seed of --sample, which is not given";
    }
    if (list && line.sampleLength) {
        return "--list and --sample do not go together";
    }
    return "";
}

// The width argument into line.width; false with line.problem.
bool takeWidth(const char* width, TilesCommandLine& line) {
    // 0 is refused because in line.width it means that no width was given.
    if (!parseWhole(width, line.width) || line.width < 1) {
        line.problem = "the width '" + std::string(width) + "' is not an integer from 1 up";
        return false;
    }
    // Tested apart from the syntax, so that a well-formed but too large width is told the limit.
    if (line.width > largestProfileCells) {
        line.problem = "the width " + std::string(width) + " is more than " +
                       std::to_string(largestProfileCells) + ", the widest strip handled";
        return false;
    }
    return true;
}

}  // namespace

TilesCommandLine parseTilesCommandLine(int argumentCount, char** arguments) {
    TilesCommandLine line;
    const OptionWords words = readOptionWords(argumentCount, arguments);
    // --help and --version answer whatever else the options hold.
    for (const ReadOption& read : words.options) {
        if (isInformationOption(read.code)) {
            // The false it returns is ignored, as only the action it sets matters. No other option
            // has been taken yet, so a faulty one elsewhere cannot get in the way.
            takeOption(read, line);
            return line;
        }
    }
    for (const ReadOption& read : words.options) {
        if (!takeOption(read, line)) {
            // An empty problem means that the option asked for information, and the record is
            // returned as it stands; otherwise the problem becomes a usage error.
            return line.problem.empty() ? line : tilesUsageError(line.problem);
        }
    }
    // Looked at after the options that were read, so a bad value among them is reported before the
    // unknown option.
    if (words.unread != nullptr) {
        return tilesUsageError(std::string("unknown option '") + words.unread + "'");
    }
    const int first = words.firstArgument;
    const int rest = argumentCount - first;
    const std::string problem = combinationProblem(line, rest, arguments + first);
    if (!problem.empty()) {
        return tilesUsageError(problem);
    }
    // At least one argument is certain here, since combinationProblem refuses fewer than one for
    // --list and fewer than two otherwise.
    line.tilePath = arguments[first];
    // Only --list can come without a width, which then stays 0.
    if (rest >= 2 && !takeWidth(arguments[first + 1], line)) {
        return tilesUsageError(line.problem);
    }
    // Three arguments have passed the check above only in the system mode, so the last is OUT.gf.
    if (rest == 3) {
        line.outputPath = arguments[first + 2];
    }
    // Cannot replace --list's action, because the two together were refused above.
    if (line.sampleLength) {
        line.action = TilesAction::sample;
    }
    return line;
}

// The limits of LENGTH and of the seed are written out in this text, so a change of longestSample
// or of the seed's type has to be made here as well.
std::string tilesUsageText() {
    return std::string("Usage: ") + program + " [OPTIONS] TILES WIDTH [OUT.gf]\n" + "       " +
           program + " --list [OPTIONS] TILES [WIDTH]\n" + "       " + program +
           " --sample LENGTH [--seed N] [--svg FILE] [OPTIONS] TILES WIDTH\n" +
           "\n"
           "Writes the system whose x1 = sum a(n) t^n, a(n) the weighted number of tilings\n"
           "of the WIDTH x n strip by the tiles of the file TILES, as a \".gf\" file for\n"
           "kelvorant (to the standard output when OUT.gf is omitted), and the number of\n"
           "unknowns and records on the standard error.\n"
           "\n"
           "TILES: pictures of '#' (cell) and '.' (no cell), one line per row across the\n"
           "strip, separated by blank lines; a line 'weight K' before a picture gives it the\n"
           "integer weight K (default 1); lines starting with ';' are comments.\n"
           "\n"
           "Options:\n"
           "  --turn            add each tile's quarter turns\n"
           "  --mirror          add each tile's reflections across both axes\n"
           "  --cylinder        glue row WIDTH to row 1; a placement is then the set of\n"
           "                    cells it covers (orientations landing on one set count once)\n"
           "  --list            print the placements with their weights and stop (with\n"
           "                    --cylinder and WIDTH, those of that cylinder)\n"
           "  --sample LENGTH   print one tiling of WIDTH x LENGTH, drawn with probability\n"
           "                    proportional to its weight (all weights positive);\n"
           "                    LENGTH from 1 to 1000000, in memory linear in LENGTH\n"
           "  --seed N          the seed of the draw, 0 to 18446744073709551615 (default 1)\n"
           "  --svg FILE        also draw the sampled tiling as an SVG picture in FILE\n"
           "  --max-states N    stop past N profile states (default: what fits in memory)\n"
           "  --help            show this text and exit\n"
           "  --version         show the program's version and exit\n"
           "\n"
           "Exit status: 0 done; 1 a fault of the tile file, the strip or an output file;\n"
           "64 a usage error.\n";
}

std::string tilesVersionText() {
    return std::string(program) + " " + KELVORANT_VERSION + "\n";
}
