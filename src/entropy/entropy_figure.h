// The entropy table as an SVG picture: log(λ_W)/W of the strips and of the cylinders
// and the cylinders' log(λ_W/λ_{W-1}) against 1/W, with the proven lower bound and
// the estimate (its apparent error as a band) as horizontal lines at 1/W = 0.
#pragma once

#include <string>

#include "entropy/entropy_table.h"

// The picture's text (a whole SVG document); `title` is shown at its top (escaped).
std::string entropyPicture(const EntropyTable& table, const std::string& title);
