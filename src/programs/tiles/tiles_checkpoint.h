// --checkpoint FILE of kelvorant-tiles' counts: the run's state written to FILE now and
// then (atomically, flushed to the disk), and a run of the same command line resumed
// from it, sweeping only what the file does not hold, with the same output bytes.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "count_checkpoint/count_checkpoint.h"
#include "programs/tiles/tiles_arguments.h"
#include "tile_counts/rectangle_counts.h"

// A run's checkpoint: where it goes, how often, and the state so far.
struct CheckpointRun {
    std::string path;
    std::string tilePath;            // refused as the checkpoint
    int everySeconds = 600;          // 0: after every batch of primes
    CountCheckpoint state;
    std::chrono::steady_clock::time_point written;  // the last write, or the start
    bool warned = false;             // a write failed and was told
};

// The run's checkpoint for the arguments and the tile set, resumed from the file when
// it exists. False with the fault (status 1, the file named, nothing overwritten) when
// the file cannot be read, is not a whole checkpoint, or is of another run or version.
bool openCheckpoint(const TilesArguments& arguments, const TileSet& set,
                    const RectangleRequest& request, CheckpointRun* run, TilesFault* fault);

// Writes the state now (at the end of a run, so that the file holds every width).
void writeCheckpoint(CheckpointRun& run);

// Sweeps the planned width as runCellCounts does, through the checkpoint: a width the
// file holds is not swept again (after its plan is checked to be the one the file
// holds), the width in sweep resumes from the primes the file holds, and the state is
// written once everySeconds have passed since the last write, after a batch of primes
// or a width. Done, runCellCounts' outcome (stopped, or a count that failed its
// check), or failed with "width W: the checkpoint ... is of another plan".
RunOutcome sweepWithCheckpoint(CheckpointRun& run, const CellCountPlan& plan,
                               const CellCountOptions& cells, std::vector<mpz_class>* counts);

// The widths of a count swept through the run's checkpoint (sweepWithCheckpoint), for
// countRectangles: a stop is its stopped outcome, any other problem a failure.
class CheckpointSweeper : public WidthSweeper {
  public:
    explicit CheckpointSweeper(CheckpointRun& run) : run_(run) {}
    RunOutcome sweep(const CellCountPlan& plan, const CellCountOptions& cells,
                     std::vector<mpz_class>* counts) override;

  private:
    CheckpointRun& run_;
};
