// kelvorant-tiles --entropy: the certified growth rates of the strips and cylinders of
// widths 1 to MAXWIDTH (the cylinders to --entropy-cylinders' K), the proven bounds on
// the entropy per cell and its estimate, and the picture of --svg.
#pragma once

#include <string>

#include "programs/tiles/tiles_arguments.h"
#include "tiles/tiles.h"

// The lines of --entropy for the set (the table, then the lines scripts read) into
// *text and, when the arguments name an --svg file, the picture's text into *svg.
// False with the fault (status 1).
bool entropyText(const TilesArguments& arguments, const TileSet& set, std::string* text,
                 std::string* svg, TilesFault* fault);
