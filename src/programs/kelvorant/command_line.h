// The command line, in the conventions of POSIX tools:
//
//     kelvorant [OPTIONS]                              the console dialogue
//     kelvorant [OPTIONS] FILE.gf ITERATIONS RESULTS   the same run without it
//
// Parsing only reads the arguments; applyOptions puts them into the run state.
#pragma once

#include <cstdint>
#include <string>

#include "run_paths/limits.h"
#include "runtime/exit_status.h"

enum class CommandAction { dialogue, scriptedRun, showHelp, showVersion, usageError };

struct CommandLine {
    CommandAction action = CommandAction::dialogue;
    std::string problem;  // for usageError: what is wrong, naming the argument

    // The three arguments of the scripted run.
    std::string systemFileName;   // used as given
    std::int32_t iterations = 0;  // 0 with autoIterations
    std::string resultsName;      // without the ".se" that the run adds

    std::int32_t threads = 0;  // 0: not given
    bool exact = false;
    std::int64_t order = -1;  // -1: not given
    bool rational = false;
    bool autoIterations = false;
    std::string bFileName;  // --bfile FILE; empty: not given
};

// Reads the options with getopt_long and checks the arguments; an error gives
// usageError with the first problem found, --help and --version the action at once.
CommandLine parseCommandLine(int argumentCount, char** arguments);

// Sets threadCount (the given count, or the processors this process may run on),
// exactMode (also for --rational), truncationOrder, rationalMode, autoIterations and
// scriptedRun.
void applyOptions(const CommandLine& commandLine);

// The text of --help and of --version, each ending with a line feed.
std::string usageText();
std::string versionText();
