// kelvorant-tiles --growth: the certified growth rate of a strip's tilings.
#pragma once

#include <string>

#include "programs/tiles/tiles_arguments.h"
#include "tiles/tiles.h"

// The lines of --growth for the set on the arguments' width (or cylinder): the
// interval and the digits it makes certain. False with the fault (status 1).
bool growthText(const TilesArguments& arguments, const TileSet& set, std::string* text,
                TilesFault* fault);
