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

// The counts of the layout by the steps: where this process writes, the figures of
// the widest sweep on the standard error before anything is computed and a progress
// line on a terminal while it runs (through the primes this process sweeps).
bool countLayout(const TilesArguments& a, const CountSteps& steps, const TileSet& set,
                 const RectangleRequest& request, const RectangleLayout& layout,
                 CheckpointRun* checkpoint, WidthCounts* counts, TilesFault* fault) {
    RectangleCountOptions options;
    options.cells.threads = a.threads;
    options.cells.maxFrontiers = a.maxStates;
    options.cells.memoryBytes = a.maxMemory;
    ProgressLine line;
    if (steps.writes) {
        options.planned = [&](const CellCountPlan& widest) {
            std::cerr << steps.program << ": " << a.tilePath << ", " << planFigures(widest)
                      << "\n";
            line = startProgress(STDERR_FILENO);
        };
        options.progress = [&](int width, const CellProgress& p) {
            const std::string label =
                "width " + std::to_string(width) + ", column " +
                std::to_string(p.cell / static_cast<std::size_t>(width) + 1) + ", " +
                steps.primesName + " " +
                std::to_string(p.primesDone) + " of " + std::to_string(p.primes) +
                " done, cell";
            updateProgress(line, static_cast<std::int32_t>(p.cell),
                           static_cast<std::int32_t>(p.cells), ProgressClock::now(), label);
        };
    }
    // A step's own fault is kept as it is; the library's problems name the tile file.
    std::optional<TilesFault> stepFault;
    if (steps.agree) {
        options.agree = [&](bool planned, const std::string& problem) {
            TilesFault mine{tilesFaultStatus, planned ? "" : a.tilePath + ": " + problem};
            if (steps.agree(planned, &mine)) {
                return true;
            }
            stepFault = mine;
            return false;
        };
    }
    if (steps.count) {
        options.sweep = [&](const CellCountPlan& plan, const CellCountOptions& cells,
                            std::vector<mpz_class>* swept, std::string*) {
            clearProgress(line);  // for what the step writes on the standard error
            TilesFault mine;
            if (steps.count(plan, cells, swept, &mine)) {
                return true;
            }
            stepFault = mine;
            return false;
        };
    } else if (checkpoint != nullptr) {
        options.sweep = [&](const CellCountPlan& plan, const CellCountOptions& cells,
                            std::vector<mpz_class>* swept, std::string* problem) {
            return sweepWithCheckpoint(*checkpoint, plan, cells, swept, problem);
        };
    }
    std::string problem;
    const bool counted = countRectangles(set.placements, request, layout, options, counts,
                                         &problem);
    clearProgress(line);
    if (!counted) {
        *fault = stepFault ? *stepFault : TilesFault{tilesFaultStatus, a.tilePath + ": " + problem};
    } else if (steps.writes && !layout.sweeps.empty()) {
        std::cerr << steps.program << ": " << a.tilePath
                  << ", every count checked: rebuilt from the primes its bound needs, it has "
                     "its residue modulo one prime more\n";
    }
    return counted;
}

// The text into the b-file (through the output writer: a temporary file and a rename,
// nothing left behind on a fault, the tile file refused as the output), or onto the
// standard output; stop: see OutputFile.
bool writeCounts(const TilesArguments& a, const std::string& text, TilesFault* fault,
                 const std::atomic<bool>* stop = nullptr) {
    std::string problem;
    if (!a.bfilePath.empty()) {
        return writeWholeOutput(a.bfilePath, text, {a.tilePath}, stop, &problem) ||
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

// --entropy: the picture, when asked for, is written through the output writer before
// the lines.
bool runEntropy(const TilesArguments& a, const TileSet& set, TilesFault* fault) {
    std::string problem;
    std::string text, svg;
    if (!entropyText(a, set, &text, &svg, fault)) {
        return false;
    }
    if (!a.svgPath.empty() && !writeWholeOutput(a.svgPath, svg, {a.tilePath}, nullptr, &problem)) {
        return outputFault(a.svgPath, problem, fault);
    }
    return writeCounts(a, text, fault);
}

// The outputs are checked before the tile file is read.
bool runCounts(const TilesArguments& a, TilesFault* fault) {
    if (!outputsWritable(a, fault)) {
        return false;
    }
    if (a.mode != TilesMode::growth && a.mode != TilesMode::entropy) {
        return runCountSteps(a, CountSteps(), fault);
    }
    TileSet set;
    if (!readTileFileSet(a, &set, fault)) {
        return false;
    }
    if (a.mode == TilesMode::entropy) {
        return runEntropy(a, set, fault);
    }
    std::string text;
    return growthText(a, set, &text, fault) && writeCounts(a, text, fault);
}

// Writes the fault's message to the standard error; its status.
int reportTilesFault(const TilesFault& fault) {
    std::cerr << program << ": " << fault.message << "\n";
    return fault.status;
}

}  // namespace

bool runCountSteps(const TilesArguments& a, const CountSteps& steps, TilesFault* fault) {
    TileSet set;
    const bool read = readTileFileSet(a, &set, fault);
    if (!(steps.agree ? steps.agree(read, fault) : read)) {
        return false;
    }
    const RectangleRequest request = requestOf(a);
    const RectangleLayout layout = rectangleLayout(request, set.placements);
    std::optional<CheckpointRun> checkpoint;
    if (!a.checkpointPath.empty() &&
        !openCheckpoint(a, set, request, &checkpoint.emplace(), fault)) {
        return false;
    }
    WidthCounts counts;
    if (!countLayout(a, steps, set, request, layout, checkpoint ? &*checkpoint : nullptr,
                     &counts, fault)) {
        return false;
    }
    if (checkpoint) {
        writeCheckpoint(*checkpoint);  // every width whole: the same command line prints at once
    }
    if (!steps.writes) {
        return true;
    }
    const std::string text = rectangleLines(request, layout, counts);
    if (steps.writing) {
        steps.writing();
    }
    return writeCounts(a, text, fault, steps.writeStop);
}

int runCountMode(const TilesArguments& parsed, const std::atomic<bool>* stop,
                 void (*watchStop)()) {
    TilesArguments arguments = parsed;
    TilesFault fault;
    try {
        const bool stoppable =
            arguments.mode == TilesMode::growth || arguments.mode == TilesMode::entropy;
        if (stoppable && stop != nullptr) {
            arguments.stop = stop;
            if (watchStop != nullptr) {
                watchStop();
            }
        }
        if (runCounts(arguments, &fault)) {
            return 0;
        }
    } catch (const std::bad_alloc&) {
        fault = {tilesFaultStatus, "out of memory"};
    }
    if (stopAsked(arguments.stop)) {
        return tilesFaultStatus;
    }
    return reportTilesFault(fault);
}
