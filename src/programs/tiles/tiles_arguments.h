// The parsed command line of kelvorant-tiles and kelvorant-tiles-mpi, the one record
// every mode of both programs reads, and the one fault their runs report.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/exit_status.h"
#include "tiles/tiles.h"

// What a command line asks for; the system mode is the one without a flag of its own.
enum class TilesMode { system, list, sample, strip, squares, table, growth, entropy, region };

// How --region counts: the determinant where it holds (automatic), or one forced.
enum class CountMethod { automatic, sweep, determinant };

// A set of modes, one bit per mode.
using ModeSet = std::uint32_t;

constexpr ModeSet modeBit(TilesMode mode) {
    return ModeSet{1} << static_cast<int>(mode);
}

inline constexpr ModeSet systemModes =
    modeBit(TilesMode::system) | modeBit(TilesMode::list) | modeBit(TilesMode::sample);
inline constexpr ModeSet rectangleModes =
    modeBit(TilesMode::strip) | modeBit(TilesMode::squares) | modeBit(TilesMode::table);
inline constexpr ModeSet countModes = rectangleModes | modeBit(TilesMode::growth) |
                                      modeBit(TilesMode::entropy) | modeBit(TilesMode::region);
inline constexpr ModeSet everyMode = systemModes | countModes;

// The exit status of both programs for a fault of the run (a file, the strip, the
// memory); a usage error of the command line gives usageErrorStatus.
inline constexpr int tilesFaultStatus = 1;

// A fault to report as "PROGRAM: message", and the exit status it gives. An empty
// message: the fault has been reported already (by another rank of a job).
struct TilesFault {
    int status = tilesFaultStatus;
    std::string message;
};

// The command line as read: each field holds what was given or its default. Only the
// options of the mode can have been given (the parser refuses the others).
struct TilesArguments {
    TilesMode mode = TilesMode::system;
    TileFlags flags;  // --turn, --mirror, --cylinder
    std::string tilePath;
    // WIDTH of the system, --list (0: not given), --sample, --count and --growth; the M
    // of --table; the MAXWIDTH of --entropy.
    int width = 0;
    // --count N, --squares N, the N of --table, --sample LENGTH.
    int length = 0;
    std::uint64_t seed = 1;       // --sample's
    std::uint64_t maxStates = 0;  // profile states or frontiers; 0: what fits in memory
    std::size_t threads = 0;      // 0: every processor the process may use
    std::string outputPath;       // OUT.gf; empty: the standard output
    std::string bfilePath;        // empty: the standard output
    std::string svgPath;          // empty: no picture
    int cylinderWidth = 0;        // --entropy-cylinders K: the widest cylinder; 0: MAXWIDTH
    std::string boardPath;        // --region's BOARD
    std::optional<std::size_t> byTile;  // --by-tile K: the tile K - 1 of the file
    CountMethod method = CountMethod::automatic;
    int from = -1;                // --from K of --count and --squares; -1: not given (0)
    std::uint64_t maxMemory = 0;  // --max-memory in bytes; 0: 3/4 of what the process may use
    std::string checkpointPath;   // --checkpoint FILE; empty: none
    int checkpointEvery = 600;    // --checkpoint-every SECONDS; 0: after every batch of primes
    bool checkpointEveryGiven = false;
    // Not read from the command line: the program sets it for the modes that watch it
    // (--growth, --entropy, --region), which end early once it holds true.
    const std::atomic<bool>* stop = nullptr;
};
