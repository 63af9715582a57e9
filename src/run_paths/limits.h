// The limits that every front end states and checks: the command line, the MPI
// runner and the Python module read them from here.
#pragma once

#include <cstdint>
#include <limits>

#include "runtime/processor_count.h"  // maximumThreadCount
#include "tiles/strip.h"

// The largest order that --order and the Python calls accept.
inline constexpr std::int64_t largestOrder = std::numeric_limits<std::int64_t>::max();

// The widest strip that the tile-set generator builds.
inline constexpr int largestStripWidth = largestProfileCells;
