// The ".gf" text of a transfer system: kind 'd', w factor 0, the unknown count, then
// one record "row column token" per coefficient, token "(1,c)". The reader takes
// coefficients of 32 bits; a larger one is written as several groups of the same
// exponent in its token, which the reader adds up, e.g. "(1,2147483647)(1,5)".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "tiles/transfer_system.h"

// The largest ".gf" text the library makes: 2^30 bytes (1 GiB). A coefficient near
// 2^53 takes 4.2 million groups (58 MB) in its token, and kelvorant holds every group
// of a file as a term of its own; past this size a system is refused before any of
// it is written.
inline constexpr std::uint64_t largestGfBytes = std::uint64_t{1} << 30;

// The bytes of the system's ".gf" text, counted without making it.
std::uint64_t gfByteCount(const TransferSystem& system);

// False with *fault when the system's text would pass largestGfBytes.
bool checkGfSize(const TransferSystem& system, TileFault* fault);

// Hands the system's text to `sink` in pieces of about 64 KB, in order. Returns false
// without calling the sink when the text would pass largestGfBytes (with *fault), and
// stops, returning false with fault->problem empty, as soon as the sink returns
// false. The empty profile's row, when it has no record (no tiling but the empty
// one), gets the record "1 1 (1,0)", since every row of a system holds one.
bool writeGf(const TransferSystem& system, const std::function<bool(std::string_view)>& sink,
             TileFault* fault);

// The whole text at once into `text`; false with *fault past largestGfBytes.
bool gfText(const TransferSystem& system, std::string& text, TileFault* fault);

// The token of one coefficient of t.
std::string coefficientToken(std::int64_t coefficient);
