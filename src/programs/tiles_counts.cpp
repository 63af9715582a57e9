/*
 * Runs the count, growth and entropy modes from the command line to the printed lines or the
 * b-file. Arguments are parsed first; the three counting modes then go through runCountSteps,
 * while growth and entropy read the tile set here and have their text made elsewhere. In a
 * counting run the tile set and the request give a layout, the layout is swept into counts, and
 * the counts become text. The optional hooks of CountSteps can take part in the agreement, the
 * sweeping and the writing of that run. A failing step fills a CountFault and returns false, and
 * runCountMode turns that into a message and an exit status.
 */
#include "programs/tiles_counts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <vector>

#include "output/output_file.h"
#include "programs/tiles_checkpoint.h"
#include "programs/tiles_count_arguments.h"
#include "programs/tiles_entropy.h"
#include "programs/tiles_growth.h"
#include "programs/tiles_options.h"
#include "runtime/progress.h"
#include "runtime/stop_flag.h"
#include "tile_counts/rectangle_counts.h"
#include "tiles/tiles.h"

namespace {

constexpr const char* program = "kelvorant-tiles";

bool readTileFile(const std::string& path, std::string* text, CountFault* fault) {
    // Zeroed on purpose: after a failed stat the folder test below is then false, so the message
    // takes errno's text and not "it is a folder".
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
        *fault = {countFaultStatus, path + ": cannot be read (" +
                                        (S_ISDIR(info.st_mode) ? std::string("it is a folder")
                                                               : std::strerror(errno)) +
                                        ")"};
        return false;
    }
    // Binary mode hands the parser the bytes as they are in the file.
    std::ifstream in(path, std::ios::binary);
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that could not be opened has its failure flag set without the end-of-file flag, which
    // is the case caught here. An empty file passes and gives an empty text.
    if (!in.good() && !in.eof()) {
        *fault = {countFaultStatus, path + ": cannot be read"};
        return false;
    }
    return true;
}

RectangleRequest requestOf(const CountArguments& a) {
    RectangleRequest request;
    // Modes other than squares and table fall through to the strip shape, so growth and entropy
    // have no shape of their own here; runCounts sends them elsewhere before this is reached.
    request.shape = a.mode == CountMode::squares ? RectangleShape::squares
                    : a.mode == CountMode::table ? RectangleShape::table
                                                 : RectangleShape::strip;
    request.width = a.width;
    request.length = a.length;
    request.cylinder = a.flags.cylinder;
    // The -1 that stands for "no --from" becomes 0, so the request holds a real first index: -1
    // gives 0, 7 stays 7.
    request.from = std::max(a.from, 0);
    return request;
}

// The counts of the layout by the steps: where this process writes, the figures of
// the widest sweep on the standard error before anything is computed and a progress
// line on a terminal while it runs (through the primes this process sweeps).
bool countLayout(const CountArguments& a, const CountSteps& steps, const TileSet& set,
                 const RectangleRequest& request, const RectangleLayout& layout,
                 CheckpointRun* checkpoint, WidthCounts* counts, CountFault* fault) {
    // The callbacks set below capture locals of this function by reference, so these options must
    // not be kept or used after it returns.
    RectangleCountOptions options;
    options.cells.threads = a.threads;
    options.cells.maxFrontiers = a.maxFrontiers;
    options.cells.memoryBytes = a.maxMemory;
    ProgressLine line;
    // A process that does not write gets neither callback, and its line stays a default
    // ProgressLine, which the clearProgress calls below still receive.
    if (steps.writes) {
        options.planned = [&](const CellCountPlan& widest) {
            std::cerr << steps.program << ": " << a.tilePath << ", " << planFigures(widest)
                      << "\n";
            // Started only after the figures are out, so that the progress line begins beneath
            // them.
            line = startProgress(STDERR_FILENO);
        };
        options.progress = [&](int width, const CellProgress& p) {
            // The column comes from whole division of the cell number by the width, counted from
            // 1: at width 5, cell 12 gives 12 / 5 + 1 = 3.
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
    std::optional<CountFault> stepFault;
    if (steps.agree) {
        // The step hears both outcomes. When the plan failed, its fault starts out with the
        // library's problem under the tile file's name; when it succeeded, the message starts
        // empty. The step may rewrite it, and what it leaves is kept if it answers false.
        options.agree = [&](bool planned, const std::string& problem) {
            CountFault mine{countFaultStatus, planned ? "" : a.tilePath + ": " + problem};
            if (steps.agree(planned, &mine)) {
                return true;
            }
            stepFault = mine;
            return false;
        };
    }
    // A step that does the sweeping takes precedence: when steps.count is set, the checkpoint is
    // not used for the sweep even if one was passed in.
    if (steps.count) {
        options.sweep = [&](const CellCountPlan& plan, const CellCountOptions& cells,
                            std::vector<mpz_class>* swept, std::string*) {
            clearProgress(line);  // for what the step writes on the standard error
            CountFault mine;
            if (steps.count(plan, cells, swept, &mine)) {
                return true;
            }
            // The library's problem string is left untouched here, so the fault has to travel
            // through stepFault to reach the caller.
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
    // Cleared on success and on failure alike, before any message, so that the text below does not
    // land on a half-drawn progress line.
    clearProgress(line);
    if (!counted) {
        *fault = stepFault ? *stepFault : CountFault{countFaultStatus, a.tilePath + ": " + problem};
    } else if (steps.writes && !layout.sweeps.empty()) {
        // Left out when the layout has no sweeps, since nothing was then rebuilt from primes that
        // the sentence could speak of.
        std::cerr << steps.program << ": " << a.tilePath
                  << ", every count checked: rebuilt from the primes its bound needs, it has "
                     "its residue modulo one prime more\n";
    }
    return counted;
}

// The text into the b-file (through the output writer: a temporary file and a rename,
// nothing left behind on a fault, the tile file refused as the output), or onto the
// standard output; stop: see OutputFile.
bool writeCounts(const CountArguments& a, const std::string& text, CountFault* fault,
                 const std::atomic<bool>* stop = nullptr) {
    std::string problem;
    // An empty path means the standard output. The b-file branch returns by itself, so the text
    // goes to one place only.
    if (!a.bfilePath.empty()) {
        if (!writeWholeOutput(a.bfilePath, text, {a.tilePath}, stop, &problem)) {
            *fault = {countFaultStatus, a.bfilePath + ": cannot be written (" + problem + ")"};
            return false;
        }
        return true;
    }
    OutputFile out;
    openStandardOutput(out, stop);
    // Both the write and the commit have to succeed, because output that was accepted may still
    // fail when it is finished. Either one leaves its reason in problem.
    if (!writeOutput(out, text, &problem) || !commitOutput(out, &problem)) {
        *fault = {countFaultStatus, "standard output: cannot be written (" + problem + ")"};
        return false;
    }
    return true;
}

bool readSet(const CountArguments& a, TileSet* set, CountFault* fault) {
    std::string text;
    if (!readTileFile(a.tilePath, &text, fault)) {
        return false;
    }
    TileFault tileFault;
    if (!readTileSet(text, a.flags, *set, &tileFault)) {
        *fault = {countFaultStatus,
                  a.tilePath + (tileFault.line > 0 ? ": line " + std::to_string(tileFault.line) : "") +
                      ": " + tileFault.problem};
        return false;
    }
    return true;
}

// --entropy: the picture, when asked for, is refused before the computation if it
// could not be written, and written through the output writer before the lines.
bool runEntropy(const CountArguments& a, const TileSet& set, CountFault* fault) {
    std::string problem;
    if (!a.svgPath.empty() && !canWriteOutput(a.svgPath, {a.tilePath}, &problem)) {
        *fault = {countFaultStatus, a.svgPath + ": cannot be written (" + problem + ")"};
        return false;
    }
    std::string text, svg;
    if (!entropyText(a, set, &text, &svg, fault)) {
        return false;
    }
    // The picture goes out first, so a fault here means that no lines are printed. The reverse can
    // happen: if writeCounts then fails, the picture is already in place.
    if (!a.svgPath.empty() && !writeWholeOutput(a.svgPath, svg, {a.tilePath}, nullptr, &problem)) {
        *fault = {countFaultStatus, a.svgPath + ": cannot be written (" + problem + ")"};
        return false;
    }
    return writeCounts(a, text, fault);
}

// The counting modes leave before the tile set is read, because runCountSteps reads it itself
// between its checkpoint test and the agreement. Reading it above this branch would do the work
// twice.
bool runCounts(const CountArguments& a, CountFault* fault) {
    if (a.mode != CountMode::growth && a.mode != CountMode::entropy) {
        return runCountSteps(a, CountSteps(), fault);
    }
    TileSet set;
    if (!readSet(a, &set, fault)) {
        return false;
    }
    if (a.mode == CountMode::entropy) {
        return runEntropy(a, set, fault);
    }
    std::string text;
    // The short circuit keeps a failed computation from opening or replacing the b-file.
    return growthText(a, set, &text, fault) && writeCounts(a, text, fault);
}

// Writes the fault's message (and the pointer to --help after a usage error) to the
// standard error; its status.
int reportCountFault(const CountFault& fault) {
    std::cerr << program << ": " << fault.message << "\n";
    // Told apart by the status alone, so a fault made anywhere with usageErrorStatus, such as the
    // refused --checkpoint path, gets the hint as well.
    if (fault.status == usageErrorStatus) {
        std::cerr << "Try '" << program << " --help'.\n";
    }
    return fault.status;
}

}  // namespace

// The order matters: the checkpoint path is tested before any work, the tile set is read and
// agreed on, and the layout is made before a checkpoint is opened. A process whose steps.writes is
// false returns true once its counting is done, without making any text.
bool runCountSteps(const CountArguments& a, const CountSteps& steps, CountFault* fault) {
    std::string problem;
    if (!a.checkpointPath.empty() && !canWriteOutput(a.checkpointPath, {a.tilePath}, &problem)) {
        *fault = {usageErrorStatus, "--checkpoint " + a.checkpointPath + ": cannot be written (" +
                                        problem + ")"};
        return false;
    }
    TileSet set;
    const bool read = readSet(a, &set, fault);
    // With an agree step the outcome of the read is passed on even when it failed, and the step's
    // answer decides whether to go on. Returning straight after a failed read would leave that
    // step uncalled.
    if (!(steps.agree ? steps.agree(read, fault) : read)) {
        return false;
    }
    const RectangleRequest request = requestOf(a);
    const RectangleLayout layout = rectangleLayout(request, set.placements);
    // Stays empty without --checkpoint. With it, the object is built in place and then opened, and
    // it must outlive countLayout, which holds a pointer to it during the sweeps.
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
    // Called once the text is ready and just before the output is opened, the last point at which
    // a step can prepare for the writing, for instance for the writeStop flag used next.
    if (steps.writing) {
        steps.writing();
    }
    return writeCounts(a, text, fault, steps.writeStop);
}

bool isCountMode(int argc, char** argv) {
    return readOptionWords(argc, argv).countMode;
}

// The try block covers parsing as well as computing, so running out of memory at either stage ends
// in a message and status 1 instead of an uncaught exception.
int runCountMode(int argc, char** argv, const std::atomic<bool>* stop, void (*watchStop)()) {
    CountArguments arguments;
    CountFault fault;
    try {
        if (!parseCountArguments(argc, argv, &arguments, &fault)) {
            return reportCountFault(fault);
        }
        const bool stoppable =
            arguments.mode == CountMode::growth || arguments.mode == CountMode::entropy;
        // Only growth and entropy receive the flag; for the counting modes arguments.stop stays
        // null. watchStop runs after the flag is in place and after parsing, so a usage error
        // returns without it having been called.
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
        fault = {countFaultStatus, "out of memory"};
    }
    // Tested before reporting: a stopped run also comes back as a failure, and its fault message
    // is dropped so that the caller can end the program by the signal.
    if (stopAsked(arguments.stop)) {
        return countFaultStatus;
    }
    return reportCountFault(fault);
}

// The limits and defaults quoted here, such as 64, 1000000 and 600 seconds, are plain text not
// tied to any constant, so a change to one of them in the parsing has to be repeated here.
std::string countModeHelp() {
    return "\n"
           "Counts, cell by cell, with no system (one line 'n a(n)' each, the b-file form):\n"
           "  --count N         a(n) of the WIDTH x n rectangle for n = 0..N (N to 1000000):\n"
           "                    kelvorant-tiles --count N [OPTIONS] TILES WIDTH\n"
           "  --squares N       a(n) of the n x n square for n = 0..N (N to 64):\n"
           "                    kelvorant-tiles --squares N [OPTIONS] TILES\n"
           "  --table M N       T(m, n) of the m x n rectangle, 1 <= m <= M (M to 64),\n"
           "                    1 <= n <= N, by antidiagonals (m + n ascending, then m):\n"
           "                    kelvorant-tiles --table M N [OPTIONS] TILES\n"
           "  --growth          the growth rate L (a(n) ~ C L^n) of the WIDTH x n rectangles\n"
           "                    as a proven interval 'Growth rate: LOW .. HIGH' (positive\n"
           "                    weights only), and 'Period: s' when only the lengths that s\n"
           "                    divides are tiled (L is then the growth along them):\n"
           "                    kelvorant-tiles --growth [OPTIONS] TILES WIDTH\n"
           "  --entropy MAXWIDTH  the entropy per cell h = lim log(L_W)/W: the proven growth\n"
           "                    rates of the strips and cylinders of widths 1 to MAXWIDTH\n"
           "                    (1 to 64), the proven 'Entropy lower bound: X' (h >= X) and\n"
           "                    'Entropy estimate: X +- E' (extrapolated, not a bound):\n"
           "                    kelvorant-tiles --entropy MAXWIDTH [--svg FILE] [OPTIONS] TILES\n"
           "  --svg FILE        with --entropy: draw the figures against 1/W into FILE\n"
           "  --bfile FILE      write the lines to FILE (through a temporary file and a\n"
           "                    rename) instead of the standard output\n"
           "  --threads N       compute on N threads, 1 to 1024 (default: every processor\n"
           "                    this process may use); the counts never depend on it\n"
           "  --max-states N    with a count: stop past N frontiers (default: what fits)\n"
           "  --from K          with --count or --squares: only a(K) ... a(N), K to N; the\n"
           "                    squares sweep no width below K\n"
           "  --max-memory SIZE  with a count: the memory it may use, in bytes or with K, M,\n"
           "                    G or T (default: 3/4 of what the process may use); the\n"
           "                    primes swept at once are as many as that holds\n"
           "  --checkpoint FILE  with a count: keep the run's state in FILE and, when FILE\n"
           "                    holds a checkpoint of the same command line, resume from it\n"
           "  --checkpoint-every SECONDS  write the checkpoint at most this often (default\n"
           "                    600; 0: after every batch of primes)\n"
           "A count mode's usage error exits with status 64.\n";
}
