// A tile set and its column system from a tile file's text, for tests that expect the
// text to be valid: a fault fails the test (with its message) and gives empty records.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tiles/tiles.h"

// The flags of --turn (when asked) and of --cylinder (when asked).
inline TileFlags turned(bool turn = true, bool cylinder = false) {
    TileFlags flags;
    flags.turn = turn;
    flags.cylinder = cylinder;
    return flags;
}

inline TileSet tileSetOf(const std::string& text, const TileFlags& flags = {}) {
    TileSet set;
    TileFault fault;
    EXPECT_TRUE(readTileSet(text, flags, set, &fault)) << fault.problem;
    return set;
}

inline TransferSystem columnSystemOf(const std::string& text, int width,
                                     const TileFlags& flags = {}) {
    TransferSystem system;
    TileFault fault;
    EXPECT_TRUE(tileSystemOfText(text, width, flags, system, &fault)) << fault.problem;
    return system;
}
