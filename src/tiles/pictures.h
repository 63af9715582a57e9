// Pictures of a tiling: text, one line per row of the strip, each tile's cells
// carrying its letter (a–z, A–Z, then a–z again, tiles lettered in the order of their
// first cells); SVG, a filled shape per tile coloured by the file's tile it comes from.
#pragma once

#include <string>

#include "tiles/sampling.h"

// The letter of the index-th tile of a tiling.
char tileLetter(std::size_t index);

// The text picture: one line per row of the strip, each ending with a line feed.
std::string textPicture(const Tiling& tiling);

// The SVG picture, a whole document.
std::string svgPicture(const Tiling& tiling);
