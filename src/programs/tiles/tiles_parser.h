// The one parser of kelvorant-tiles' and kelvorant-tiles-mpi's command lines, over the
// tables of tiles_options.h:
//
//     PROGRAM [OPTIONS] [MODE VALUE] [OPTIONS] ARGUMENTS
//
// Options come in any order before TILES (after the N of --table too), each as
// "--name value", "--name=value" or an unambiguous beginning of its name; "--" ends
// them. An option the mode does not use, a mode the program does not run and an
// empty value are usage errors. Parsing only reads the words: nothing is opened.
#pragma once

#include "programs/tiles/tiles_arguments.h"
#include "programs/tiles/tiles_options.h"

enum class TilesAction { run, showHelp, showVersion, usageError };

struct ParsedTiles {
    TilesAction action = TilesAction::run;
    TilesArguments arguments;  // for run
    TilesFault fault;          // for usageError: status 64 and the first problem found
};

// The command line argv[1..argc) for the program. --help and --version answer
// whatever else the options hold; the count modes' threads default to every
// processor the process may use.
ParsedTiles parseTilesArguments(const TilesProgram& program, int argc, char** argv);
