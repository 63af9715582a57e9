// The ".gf" text of a transfer system: kind 'd', w factor 0, the unknown count, then
// one record "row column token" per coefficient, token "(1,c)". The reader takes
// coefficients of 32 bits; a larger one is written as several groups of the same
// exponent in its token, which the reader adds up, e.g. "(1,2147483647)(1,5)".
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "tiles/transfer_system.h"

namespace tiles {

// Writes the system; the stream's state tells whether it succeeded. The empty
// profile's row, when it has no record (no tiling but the empty one), gets the
// record "1 1 (1,0)", since every row of a system holds one.
void writeGf(std::ostream& out, const TransferSystem& system);

// The token of one coefficient of t.
std::string coefficientToken(std::int64_t coefficient);

}  // namespace tiles
