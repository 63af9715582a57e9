#include "programs/tiles/tiles_counts.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <vector>

#include "output/output_file.h"
#include "programs/tiles/tiles_checkpoint.h"
#include "programs/tiles/tiles_entropy.h"
#include "programs/tiles/tiles_files.h"
#include "programs/tiles/tiles_growth.h"
#include "programs/tiles/tiles_limits.h"
#include "programs/tiles/tiles_region.h"
#include "programs/tiles/tiles_split_counts.h"
#include "runtime/progress.h"
#include "runtime/stop_flag.h"
#include "tile_counts/rectangle_counts.h"
#include "tiles/tiles.h"

namespace {

constexpr const char* program = "kelvorant-tiles";

RectangleRequest requestOf(const TilesArguments& a) {
    RectangleRequest request;
    request.shape = a.mode == TilesMode::squares ? RectangleShape::squares
                    : a.mode == TilesMode::table ? RectangleShape::table
                                                 : RectangleShape::strip;
    request.width = a.width;
    request.length = a.length;
    request.cylinder = a.flags.cylinder;
    request.from = std::max(a.from, 0);
    return request;
}

// The outcome's problem, and for the frontier limit the option that sets it.
std::string countOutcomeMessage(const RunOutcome& outcome) {
    if (outcome.end == RunEnd::limit && outcome.limit == frontierLimit) {
        return withFrontierOption(outcome.problem);
    }
    return outcome.problem;
}

// Where this process writes: the figures of the widest sweep on the standard error
// before anything is computed, and a progress line on a terminal while it runs
// (through the primes this process sweeps).
class CountLines : public CountObserver {
  public:
    CountLines(const TilesArguments& arguments, const CountRun& run)
        : arguments_(arguments), run_(run) {}
    ~CountLines() override { clearProgress(line_); }

    void planned(const CellCountPlan& widest) override {
        std::cerr << run_.program << ": " << arguments_.tilePath << ", " << planFigures(widest)
                  << "\n";
        line_ = startProgress(STDERR_FILENO);
    }
    void progress(int width, const CellProgress& p) override {
        const std::string label = "width " + std::to_string(width) + ", column " +
                                  std::to_string(p.cell / static_cast<std::size_t>(width) + 1) +
                                  ", " + run_.primesName + " " + std::to_string(p.primesDone) +
                                  " of " + std::to_string(p.primes) + " done, cell";
        updateProgress(line_, static_cast<std::int32_t>(p.cell),
                       static_cast<std::int32_t>(p.cells), ProgressClock::now(), label);
    }
    // Clears the line, for what is written on the standard error next.
    void pause() { clearProgress(line_); }

  private:
    const TilesArguments& arguments_;
    const CountRun& run_;
    ProgressLine line_;
};

// The sweeper of the run (null: this process's threads), told the plans' outcomes
// with their messages as this program gives them: after the tile file's name, the
// frontier limit with the option that sets it.
class NamingSweeper : public WidthSweeper {
  public:
    NamingSweeper(const std::string& tilePath, WidthSweeper* sweeper, CountLines& lines)
        : tilePath_(tilePath), inner_(sweeper != nullptr ? *sweeper : local_), lines_(lines) {}

    // Whether every process read the set (this one did when `read`, else its message).
    bool agreeOnSet(bool read, const std::string& message) {
        return inner_.agree(read ? RunOutcome() : RunOutcome{RunEnd::failed, message, "", 0})
            .done();
    }
    RunOutcome agree(const RunOutcome& planned) override {
        return inner_.agree(named(planned));
    }
    RunOutcome sweep(const CellCountPlan& plan, const CellCountOptions& cells,
                     std::vector<mpz_class>* counts) override {
        lines_.pause();  // for what the sweeper writes on the standard error
        return named(inner_.sweep(plan, cells, counts));
    }

  private:
    // The outcome with its message as the program writes it after its name.
    RunOutcome named(RunOutcome outcome) const {
        if (!outcome.problem.empty()) {
            outcome.problem = tilePath_ + ": " + countOutcomeMessage(outcome);
        }
        return outcome;
    }

    const std::string& tilePath_;
    WidthSweeper local_;
    WidthSweeper& inner_;
    CountLines& lines_;
};

// The text into the b-file (through the output writer: a temporary file and a rename,
// nothing left behind on a fault, the tile file refused as the output), or onto the
// standard output; stop: see OutputFile.
bool writeCounts(const TilesArguments& a, const std::string& text, TilesFault* fault,
                 const std::atomic<bool>* stop = nullptr) {
    std::string problem;
    if (!a.bfilePath.empty()) {
        return writeWholeOutput(a.bfilePath, text, inputsOf(a), stop, &problem) ||
               outputFault(a.bfilePath, problem, fault);
    }
    OutputFile out;
    openStandardOutput(out, stop);
    if (!writeOutput(out, text, &problem) || !commitOutput(out, &problem)) {
        *fault = {tilesFaultStatus, "standard output: cannot be written (" + problem + ")"};
        return false;
    }
    return true;
}

// --entropy: the picture, when asked for, is written through the output writer after
// the lines, so that a stop once it is renamed ends nothing half done.
bool runEntropy(const TilesArguments& a, const TileSet& set, TilesFault* fault) {
    std::string problem;
    std::string text, svg;
    if (!entropyText(a, set, &text, &svg, fault) || !writeCounts(a, text, fault, a.stop)) {
        return false;
    }
    return a.svgPath.empty() || writeWholeOutput(a.svgPath, svg, {a.tilePath}, a.stop, &problem) ||
           outputFault(a.svgPath, problem, fault);
}

// The outputs are checked before the tile file is read. The rectangle modes watch for a
// stop only while they write (run.writing installs the handler, run.writeStop is its
// flag); until then a signal ends them at once.
bool runCounts(const TilesArguments& a, const CountRun& run, TilesFault* fault) {
    if (!outputsWritable(a, fault)) {
        return false;
    }
    if (a.mode != TilesMode::growth && a.mode != TilesMode::entropy &&
        a.mode != TilesMode::region && !a.byTile) {
        return runCountRun(a, run, nullptr, fault);
    }
    TileSet set;
    if (!readTileFileSet(a, &set, fault)) {
        return false;
    }
    if (a.mode == TilesMode::entropy) {
        return runEntropy(a, set, fault);
    }
    if (a.mode == TilesMode::region || a.byTile) {
        std::string lines;
        return (a.mode == TilesMode::region ? regionText(a, set, &lines, fault)
                                            : splitCountText(a, set, &lines, fault)) &&
               writeCounts(a, lines, fault, a.stop);
    }
    std::string text;
    return growthText(a, set, &text, fault) && writeCounts(a, text, fault, a.stop);
}

// Writes the fault's message to the standard error (after a usage error that only the
// tile set shows, such as a --by-tile past its tiles, the pointer to --help); its status.
int reportTilesFault(const TilesFault& fault) {
    std::cerr << program << ": " << fault.message << "\n";
    if (fault.status == usageErrorStatus) {
        std::cerr << "Try '" << program << " --help'.\n";
    }
    return fault.status;
}

}  // namespace

bool runCountRun(const TilesArguments& a, const CountRun& run, WidthSweeper* sweeper,
                 TilesFault* fault) {
    TileSet set;
    const bool read = readTileFileSet(a, &set, fault);
    CountRequest request{&set.placements, requestOf(a), {}};
    std::optional<CheckpointRun> checkpoint;
    std::optional<CheckpointSweeper> checkpointed;
    if (read && !a.checkpointPath.empty()) {
        if (!openCheckpoint(a, set, request.rectangles, &checkpoint.emplace(), fault)) {
            return false;
        }
        checkpointed.emplace(*checkpoint);
        sweeper = &*checkpointed;
    }
    CountLines lines(a, run);
    NamingSweeper named(a.tilePath, sweeper, lines);
    if (!named.agreeOnSet(read, fault->message)) {
        if (sweeper != nullptr && !checkpointed) {
            *fault = {tilesFaultStatus, ""};  // the job's processes have reported theirs
        }
        return false;
    }
    request.cells.threads = a.threads;
    request.cells.maxFrontiers = a.maxStates;
    request.cells.memoryBytes = a.maxMemory;
    CountObserver silent;
    const RectangleCounts made = countRectangles(request, run.writes ? &lines : &silent, &named);
    lines.pause();
    if (!made.outcome.done()) {
        *fault = {tilesFaultStatus, made.outcome.problem};
        return false;
    }
    if (checkpoint) {
        writeCheckpoint(*checkpoint);  // every width whole: the same command line prints at once
    }
    if (!run.writes) {
        return true;
    }
    if (!made.layout.sweeps.empty()) {
        std::cerr << run.program << ": " << a.tilePath
                  << ", every count checked: rebuilt from the primes its bound needs, it has "
                     "its residue modulo one prime more\n";
    }
    const std::string text = rectangleLines(request.rectangles, made.layout, made.counts);
    if (run.writing != nullptr) {
        run.writing();
    }
    return writeCounts(a, text, fault, run.writeStop);
}

int runCountMode(const TilesArguments& parsed, const std::atomic<bool>* stop,
                 void (*watchStop)()) {
    TilesArguments arguments = parsed;
    TilesFault fault;
    try {
        const bool stoppable = arguments.mode == TilesMode::growth ||
                               arguments.mode == TilesMode::entropy ||
                               arguments.mode == TilesMode::region;
        if (stoppable && stop != nullptr) {
            arguments.stop = stop;
            if (watchStop != nullptr) {
                watchStop();
            }
        }
        CountRun run;
        run.writing = watchStop;
        run.writeStop = stop;
        if (runCounts(arguments, run, &fault)) {
            return 0;
        }
    } catch (const std::bad_alloc&) {
        fault = {tilesFaultStatus, "out of memory"};
    }
    if (stopAsked(stop)) {
        return tilesFaultStatus;
    }
    return reportTilesFault(fault);
}
