// The tile file: plain text, one picture of '#' (cell) and '.' (no cell) per tile,
// one line per row; pictures separated by blank lines; "weight K" just before a
// picture gives its weight; lines starting with ';' are comments; blanks and tabs
// at the ends of lines are ignored, and so is a UTF-8 byte-order mark at the start.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A cell of a tile or of the strip. Rows run across the strip, columns along it; both
// from 0.
struct TileCell {
    int row = 0;
    int column = 0;
    friend bool operator==(const TileCell&, const TileCell&) = default;
};

struct Tile {
    std::int64_t weight = 1;
    std::vector<TileCell> cells;  // as drawn, top-left of the picture at (0, 0)
    std::int64_t line = 0;        // the line of the picture's first row
    std::int64_t weightLine = 0;  // the line of its weight; 0 when it has the default
};

// A fault of a tile set or of its strip: line is the tile file's line (from 1), or 0
// when the fault belongs to no one line (an empty file, a width, a limit); problem
// says what is wrong. stopped: the build was asked to stop (problem "stopped"). The tile
// library stands on the standard library and GMP alone, so the front ends that join it
// to the other rooms read `stopped` as RunEnd::stopped.
struct TileFault {
    std::int64_t line = 0;
    std::string problem;
    bool stopped = false;
};

// Fills *fault (when not null) and returns false: the tile library's way of failing.
bool tileFault(TileFault* fault, std::int64_t line, std::string problem);

// Fills *fault (when not null) with the stop (problem "stopped") and returns false.
bool tileStopped(TileFault* fault);

// The largest picture side, and the largest weight magnitude (2^53): a double holds
// every integer up to it, so kelvorant's double iteration adds such weights exactly.
inline constexpr int largestPictureSide = 64;
inline constexpr std::int64_t largestWeight = std::int64_t{1} << 53;

// The tiles of the file's text, in file order, into `tiles`. False with *fault on
// the first fault of the text.
bool readTiles(std::string_view text, std::vector<Tile>& tiles, TileFault* fault);
