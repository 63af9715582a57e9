// kelvorant-tiles' count modes: --count, --squares and --table print exact counts of
// rectangles (in the b-file form "n a(n)") computed cell by cell, with no system.
#pragma once

#include <gmpxx.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "cell_transfer/cell_counts.h"
#include "programs/tiles/tiles_arguments.h"

// Runs the count mode of the arguments (--count, --squares, --table, --growth or
// --entropy) and returns the exit status: 0 done, 1 a fault of the tile file, the
// memory or an output file. Messages go to the standard error, the counts to the
// standard output or the --bfile file. The modes that look at a stop flag (--growth,
// --entropy) call watchStop, when given, before they start, and end early once *stop
// is set: then with status 1 and no message, for the caller to end the program by its
// signal.
int runCountMode(const TilesArguments& arguments, const std::atomic<bool>* stop = nullptr,
                 void (*watchStop)() = nullptr);

// The steps of a count run that a run over several processes takes its own way; the
// defaults are the one process's.
struct CountSteps {
    std::string program = "kelvorant-tiles";  // the name the figures line begins with
    bool writes = true;  // whether this process prints the figures and writes the counts
    // What the progress line (where `writes`, on a terminal) calls the primes this
    // process sweeps: "width 6, column 3, primes 2 of 7 done, cell 14 of 60, 0.8 s".
    std::string primesName = "primes";
    // Called once the set is read and once each width is planned, `succeeded` telling
    // whether this process got there: whether every process did. False ends the run
    // with *fault (an empty message: the failure has been reported). Null: `succeeded`.
    std::function<bool(bool succeeded, TilesFault* fault)> agree;
    // a(0) ... a(length) of a planned width (where `writes`); false with *fault. Null:
    // runCellCounts.
    std::function<bool(const CellCountPlan& plan, const CellCountOptions& options,
                       std::vector<mpz_class>* counts, TilesFault* fault)>
        count;
    // Called once the lines are ready, just before this process writes them (where
    // `writes`). Null: nothing.
    std::function<void()> writing;
    // The writing ends, leaving no temporary file and the b-file as it was, once this
    // holds true. Null: the ending signals are held back while the temporary exists.
    const std::atomic<bool>* writeStop = nullptr;
};

// Reads the set and writes the counts of a --count, --squares or --table command line
// by the steps; false with *fault. The caller has checked the outputs
// (outputsWritable) where this process writes them.
bool runCountSteps(const TilesArguments& arguments, const CountSteps& steps, TilesFault* fault);
