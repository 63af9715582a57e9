// The --help and --version texts of kelvorant-tiles and kelvorant-tiles-mpi, made from
// the tables of tiles_options.h: a program's help shows the modes it runs and the
// options of those modes, nothing else.
#pragma once

#include <string>

#include "programs/tiles/tiles_options.h"

// The text of --help, ending with a line feed.
std::string tilesHelpText(const TilesProgram& program);

// The text of --version: the program's name and the project's version.
std::string tilesVersionText(const TilesProgram& program);
