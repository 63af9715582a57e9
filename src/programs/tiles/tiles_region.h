// kelvorant-tiles --region BOARD TILES: the weighted number of tilings of the board,
// or with --by-tile K its split "k a_k" by the tiles of the K-th tile.
#pragma once

#include <string>

#include "programs/tiles/tiles_arguments.h"
#include "tiles/tiles.h"

// The lines of --region for the set read from a.tilePath: the board read from
// a.boardPath, the plan's figures on the standard error before the count
// ("kelvorant-tiles: TILES, BOARD: sweep by rows, ..."), a progress line on a
// terminal. False with *fault: status 1 for a fault of the board file or of the run
// (the memory refused with the figures), 64 for a request this set cannot meet;
// stopped (a.stop set): status 1 and no message.
bool regionText(const TilesArguments& a, const TileSet& set, std::string* text,
                TilesFault* fault);
