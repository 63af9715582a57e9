// The entropy table as an SVG picture of two panels. Above: log(λ_W)/W of the strips
// and of the cylinders and the cylinders' log(λ_W/λ_{W-1}) against 1/W, with the
// proven lower bound (solid), the upper bound (dashed) and the estimate (dotted, its
// apparent error as a band) as horizontal lines, the legend right of the panels.
// Below: HIGH - LOW of the proven interval that the widths up to W give, against W
// on a log scale. The axes' ticks are at round values (1, 2, 5 times 10^k).
#pragma once

#include <string>

#include "entropy/entropy_table.h"

// The picture's text (a whole SVG document); `title` is shown at its top (escaped).
std::string entropyPicture(const EntropyTable& table, const std::string& title);
