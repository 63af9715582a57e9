// The command line of kelvorant-tiles, in the conventions of POSIX tools:
//
//     kelvorant-tiles [OPTIONS] TILES WIDTH [OUT.gf]
//     kelvorant-tiles --list [OPTIONS] TILES [WIDTH]
//     kelvorant-tiles --sample LENGTH [--seed N] [--svg FILE] [OPTIONS] TILES WIDTH
//
// Parsing only reads the arguments; nothing is opened or created.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tiles/tiles.h"

enum class TilesAction { writeSystem, listPlacements, sample, showHelp, showVersion, usageError };

struct TilesCommandLine {
    TilesAction action = TilesAction::writeSystem;
    std::string problem;  // for usageError: what is wrong, naming the argument

    TileFlags flags;  // the orientations, the cylinder and --max-states
    std::optional<int> sampleLength;
    std::uint64_t seed = 1;
    bool seedGiven = false;
    std::string svgPath;  // empty: not given
    std::string tilePath;
    int width = 0;           // 0: not given (--list only)
    std::string outputPath;  // empty: the standard output
};

// The longest strip --sample draws.
inline constexpr std::uint64_t longestSample = longestSampleLength;

// Reads the options with getopt_long and checks the arguments; an error gives
// usageError with the first problem found, --help and --version the action at once.
TilesCommandLine parseTilesCommandLine(int argumentCount, char** arguments);

// The problem of an option written after the arguments (an argument after the first
// that starts with "--", as in "TILES 3 --turn"), naming it; empty when there is none or
// when "--" ends the options. afterOptions[0..rest) are the arguments, afterOptions[-1]
// the word before them. Both command lines use it.
std::string optionAfterArguments(int rest, char** afterOptions);

// The text of --help and of --version, each ending with a line feed.
std::string tilesUsageText();
std::string tilesVersionText();
