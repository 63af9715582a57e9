// kelvorant-tiles' count modes: --count, --squares and --table print exact counts of
// rectangles (in the b-file form "n a(n)") computed cell by cell, with no system.
#pragma once

#include <gmpxx.h>

#include <atomic>
#include <string>
#include <vector>

#include "cell_transfer/cell_counts.h"
#include "programs/tiles/tiles_arguments.h"
#include "tile_counts/rectangle_counts.h"

// Runs the count mode of the arguments (--count, --squares, --table, --growth or
// --entropy) and returns the exit status: 0 done, 1 a fault of the tile file, the
// memory or an output file. Messages go to the standard error, the counts to the
// standard output or the --bfile file. The modes that look at a stop flag while they
// compute (--growth, --entropy) call watchStop, when given, before they start, the
// others once their lines are ready, just before they write; all end early once *stop
// is set, the writing too (no temporary file left, an existing file kept): then with
// status 1 and no message, for the caller to end the program by its signal. Status 0
// means every output is whole, even when *stop was set after the last one.
int runCountMode(const TilesArguments& arguments, const std::atomic<bool>* stop = nullptr,
                 void (*watchStop)() = nullptr);

// Where a count run of kelvorant-tiles or of its MPI runner writes to; the defaults
// are the one process's.
struct CountRun {
    std::string program = "kelvorant-tiles";  // the name the figures line begins with
    bool writes = true;  // whether this process prints the figures and writes the counts
    // What the progress line (where `writes`, on a terminal) calls the primes this
    // process sweeps: "width 6, column 3, primes 2 of 7 done, cell 14 of 60, 0.8 s".
    std::string primesName = "primes";
    // Called once the lines are ready, just before this process writes them (where
    // `writes`). Null: nothing.
    void (*writing)() = nullptr;
    // The writing ends, leaving no temporary file and the b-file as it was, once this
    // holds true. Null: the ending signals are held back while the temporary exists.
    const std::atomic<bool>* writeStop = nullptr;
};

// Reads the set, counts the rectangles of a --count, --squares or --table command line
// by countRectangles with the sweeper (null: this process's threads) and writes them;
// false with *fault (an empty message: the failure has been reported). The caller has
// checked the outputs (outputsWritable) where this process writes them.
bool runCountRun(const TilesArguments& arguments, const CountRun& run, WidthSweeper* sweeper,
                 TilesFault* fault);
