// kelvorant-tiles --count N --by-tile K and --squares N --by-tile K: the counts split
// by the number of tiles of the K-th tile, lines "n k a(n, k)".
#pragma once

#include <string>

#include "programs/tiles/tiles_arguments.h"
#include "tiles/tiles.h"

// The lines of the split for the set, the widest plan's figures on the standard error
// before the counts; false with *fault (64 when the file has no K-th tile).
bool splitCountText(const TilesArguments& a, const TileSet& set, std::string* text,
                    TilesFault* fault);
