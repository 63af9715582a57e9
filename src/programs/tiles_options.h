// The options of kelvorant-tiles' command lines, in one table and read in one pass:
// the system, --list and --sample modes take theirs from the words read here, and so
// do the count modes (--count, --squares, --table, --growth, --entropy).
#pragma once

#include <vector>

enum TilesOption : int {
    turnOption = 1,
    mirrorOption,
    cylinderOption,
    listOption,
    sampleOption,
    seedOption,
    svgOption,
    maxStatesOption,
    helpOption,
    versionOption,
    countOption,
    squaresOption,
    tableOption,
    growthOption,
    entropyOption,
    bfileOption,
    threadsOption,
    fromOption,
    maxMemoryOption,
    checkpointOption,
    checkpointEveryOption
};

struct ReadOption {
    int code = 0;
    const char* value = nullptr;    // the option's value; null for one that takes none
    const char* spelled = nullptr;  // the word the option was read from
};

struct OptionWords {
    std::vector<ReadOption> options;  // in the order given, up to the first word not taken
    const char* unread = nullptr;     // that word: an unknown option or one missing its value
    int firstArgument = 0;            // the index of the first argument (after a "--")
    // An option of a count mode is given (among all the options, those after an unread
    // word too), and neither --help nor --version before any unread word.
    bool countMode = false;
};

// The options of argv by getopt_long, stopping at the first argument.
OptionWords readOptionWords(int argc, char** argv);

// Whether the option is one of --help and --version.
bool isInformationOption(int code);
