// The command line of kelvorant-tiles' count modes (--count, --squares, --table), of
// --growth and of --entropy.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "programs/command_line.h"
#include "tiles/tiles.h"

inline constexpr int countFaultStatus = 1;

enum class CountMode { strip, squares, table, growth, entropy };

struct CountArguments {
    CountMode mode = CountMode::strip;
    TileFlags flags;
    int length = 0;  // --count N, --squares N, the N of --table M N
    int width = 0;   // WIDTH of --count and --growth, the M of --table, MAXWIDTH of --entropy
    std::string tilePath;
    std::string bfilePath;  // empty: the standard output
    std::string svgPath;    // --entropy's picture; empty: none
    std::size_t threads = 0;
    std::uint64_t maxFrontiers = 0;
    int from = -1;  // --from K of --count and --squares; -1: not given (from 0)
    std::uint64_t maxMemory = 0;  // --max-memory SIZE in bytes; 0: 3/4 of what the process may use
    std::string checkpointPath;   // --checkpoint FILE; empty: none
    int checkpointEvery = 600;    // --checkpoint-every SECONDS; 0: after every batch of primes
    bool checkpointEveryGiven = false;
    const std::atomic<bool>* stop = nullptr;  // --growth ends early once it is set
};

// A fault to report as "kelvorant-tiles: message", and the exit status it gives.
struct CountFault {
    int status = countFaultStatus;
    std::string message;
};

// The arguments of a count mode's command line (the threads defaulting to every
// processor the process may use); false with a usage fault (status 64) naming the
// flag or the argument.
bool parseCountArguments(int argc, char** argv, CountArguments* arguments, CountFault* fault);
