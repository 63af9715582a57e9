// Pictures of a tiling: text, one line per row of the strip, each tile's cells
// carrying its letter (a–z, A–Z, then a–z again, tiles lettered in the order of their
// first cells); SVG, a filled shape per tile coloured by the file's tile it comes from.
#pragma once

#include <string>

#include "tiles/sampling.h"

namespace tiles {

char tileLetter(std::size_t index);

std::string textPicture(const Tiling& tiling);

std::string svgPicture(const Tiling& tiling);

}  // namespace tiles
