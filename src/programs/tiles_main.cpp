// kelvorant-tiles: writes the ".gf" system of the tilings of a strip by a set of tiles
// (see src/tiles/tiles.h), lists the placements, or draws one tiling at random.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "output/output_file.h"
#include "programs/command_line.h"
#include "programs/tiles_command_line.h"
#include "programs/tiles_counts.h"
#include "runtime/process_memory.h"
#include "runtime/progress.h"
#include "runtime/stop_signal.h"
#include "tiles/tiles.h"

namespace {

constexpr const char* program = "kelvorant-tiles";
constexpr int faultStatus = 1;

// Set by SIGINT and SIGTERM: the build and the writing stop, the temporary file goes,
// and the signal then ends the program as it would have.
std::atomic<bool>& interruptRequested = stopSignalRequest();

// A fault to report as "kelvorant-tiles: WHERE: problem".
struct RunFault {
    // What the message names first: a path, or a path with a line number.
    std::string where;
    std::string problem;
};

// Returns false in every case, so that callers can fill the fault and fail in one return
// statement, or put it after || as the alternative to a success.
bool runFault(RunFault* fault, std::string where, std::string problem) {
    fault->where = std::move(where);
    fault->problem = std::move(problem);
    return false;
}

bool tileFileFault(RunFault* fault, const std::string& tilePath, const TileFault& tileFault) {
    return runFault(fault,
                    tilePath + (tileFault.line > 0 ? ": line " + std::to_string(tileFault.line)
                                                   : std::string()),
                    tileFault.problem);
}

bool cannotBeWritten(RunFault* fault, const std::string& path, const std::string& reason) {
    return runFault(fault, path, "cannot be written (" + reason + ")");
}

bool readTileText(const std::string& path, std::string& text, RunFault* fault) {
    struct stat info {};
    // errno is read at once in the failing branch, before another call can change it.
    if (stat(path.c_str(), &info) != 0) {
        return runFault(fault, path, std::string("cannot be read (") + std::strerror(errno) + ")");
    }
    // Tested separately because opening a folder for reading can succeed on Unix and fail only at
    // the first read.
    if (S_ISDIR(info.st_mode)) {
        return runFault(fault, path, "cannot be read (it is a folder)");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return runFault(fault, path, std::string("cannot be read (") + std::strerror(errno) + ")");
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad() || runFault(fault, path, "cannot be read");
}

bool writeStandardOutput(std::string_view text, RunFault* fault) {
    OutputFile out;
    openStandardOutput(out, &interruptRequested);
    std::string reason;
    // On a fault the message takes its name from out.path, since there is no path of the command
    // line to show.
    return (writeOutput(out, text, &reason) && commitOutput(out, &reason)) ||
           cannotBeWritten(fault, out.path, reason);
}

// The system's text to the path, or to the standard output when the path is empty.
bool writeSystemText(const TilesCommandLine& line, const TransferSystem& system, RunFault* fault) {
    // The text is streamed piece by piece and not gathered first. A named file is therefore opened
    // through the output writer and either committed at the end or abandoned, so a system cut
    // short does not take the file's place.
    OutputFile out;
    std::string reason;
    if (line.outputPath.empty()) {
        openStandardOutput(out, &interruptRequested);
    } else if (!openOutput(out, line.outputPath, {line.tilePath}, &interruptRequested, &reason)) {
        return cannotBeWritten(fault, line.outputPath, reason);
    }
    const auto sink = [&](std::string_view piece) { return writeOutput(out, piece, &reason); };
    TileFault tileFault;
    // Two kinds of failure arrive here. An empty tileFault.problem means that the sink refused a
    // piece, and the reason is the one writeOutput left; otherwise the system itself could not be
    // written out and the tile file is named.
    if (!writeGf(system, sink, &tileFault)) {
        abandonOutput(out);
        return tileFault.problem.empty() ? cannotBeWritten(fault, out.path, reason)
                                         : tileFileFault(fault, line.tilePath, tileFault);
    }
    return commitOutput(out, &reason) || cannotBeWritten(fault, out.path, reason);
}

std::string lumpingNote(const TileStrip& strip) {
    if (strip.reflectionSymmetric && strip.rotationSymmetric) {
        return ", profiles lumped under the reflection and the rotations";
    }
    if (strip.reflectionSymmetric) {
        return ", profiles lumped under the reflection";
    }
    if (strip.rotationSymmetric) {
        return ", profiles lumped under the rotations";
    }
    return "";
}

// The line on the standard error once the work is done.
void reportSize(const TilesCommandLine& line, const TransferSystem& system) {
    // A system whose first row has no entries (rowStart[1] is 0) is counted with one record more:
    // a recordCount() of 12 is then reported as 13.
    const std::size_t records = system.recordCount() + (system.rowStart[1] == 0 ? 1 : 0);
    std::fprintf(stderr, "%s: %s, width %d: %zu unknowns, %zu records%s\n", program,
                 line.tilePath.c_str(), line.width, system.unknownCount(), records,
                 lumpingNote(system.strip).c_str());
}

// The progress line is shown when both the standard output and the standard error
// are terminals, so that a system piped on is never mixed with it.
ProgressLine tilesProgress() {
    // Otherwise a default ProgressLine is returned, which the callers pass to updateProgress and
    // clearProgress just the same.
    return isatty(STDOUT_FILENO) == 1 ? startProgress(STDERR_FILENO) : ProgressLine{};
}

std::int32_t progressCount(std::size_t count) {
    // Clamped before the cast, because the progress line takes 32-bit numbers: 3000000000 states
    // show as 2147483647 and not as a negative count.
    return static_cast<std::int32_t>(std::min<std::size_t>(count, INT32_MAX));
}

bool buildSystem(const TilesCommandLine& line, const TileSet& set, TransferSystem& system,
                 RunFault* fault) {
    ProgressLine progress = tilesProgress();
    const std::string label = std::string(program) + ": states";
    // A copy, since the command line is const; the stop flag and the progress callback are added
    // to its limits. The callback refers to locals of this function, so the copy must not outlive
    // the call.
    TileFlags flags = line.flags;
    flags.limits.stop = &interruptRequested;
    flags.limits.progress = [&progress, &label](std::size_t done, std::size_t found) {
        updateProgress(progress, progressCount(done), progressCount(found), ProgressClock::now(),
                       label);
    };
    TileFault tileFault;
    const bool built = tileSystem(set, line.width, flags, system, &tileFault);
    // Cleared before the fault is returned, so that the message is not printed onto the progress
    // line.
    clearProgress(progress);
    return built || tileFileFault(fault, line.tilePath, tileFault);
}

bool samplingWeights(const TilesCommandLine& line, const TileSet& set, RunFault* fault) {
    TileFault tileFault;
    return samplingWeightsPositive(set, &tileFault) ||
           tileFileFault(fault, line.tilePath, tileFault);
}

bool sample(const TilesCommandLine& line, const TileSet& set, const TransferSystem& system,
            RunFault* fault) {
    TileFault tileFault;
    Tiling tiling;
    // sampleLength is dereferenced without a test, so this may be called only for the sample
    // action, whose command line has to carry a length.
    if (!sampleTiling(set, system, *line.sampleLength, line.seed, &interruptRequested, tiling,
                      &tileFault)) {
        return runFault(fault, line.tilePath, tileFault.problem);
    }
    std::string reason;
    // The SVG file comes before the text picture, so when it cannot be written nothing appears on
    // the standard output.
    if (!line.svgPath.empty() && !writeWholeOutput(line.svgPath, svgPicture(tiling),
                                                   {line.tilePath}, &interruptRequested, &reason)) {
        return cannotBeWritten(fault, line.svgPath, reason);
    }
    return writeStandardOutput(textPicture(tiling), fault);
}

// Refuses, before the build, an output that could not be written.
bool outputsWritable(const TilesCommandLine& line, RunFault* fault) {
    std::string reason;
    // Both paths are looked at whatever the action is; an empty one was not asked for and is
    // skipped. The tile file is passed along so that it cannot be named as an output.
    for (const std::string* path : {&line.outputPath, &line.svgPath}) {
        if (!path->empty() && !canWriteOutput(*path, {line.tilePath}, &reason)) {
            return cannotBeWritten(fault, *path, reason);
        }
    }
    return true;
}

// --list: the placements of the plane, or with --cylinder and a WIDTH those of that
// cylinder.
bool listPlacements(const TilesCommandLine& line, const TileSet& set, RunFault* fault) {
    // Begins as the plane's placements and is replaced only for a cylinder with a width above 0;
    // --cylinder without a WIDTH therefore lists the plane.
    TileSet shown = set;
    TileFault tileFault;
    if (line.flags.cylinder && line.width > 0 &&
        !tileSetOnCylinder(set, line.width, shown, &tileFault)) {
        return tileFileFault(fault, line.tilePath, tileFault);
    }
    return writeStandardOutput(placementList(shown), fault);
}

bool run(const TilesCommandLine& line, RunFault* fault) {
    std::string text;
    TileSet set;
    TileFault tileFault;
    if (!readTileText(line.tilePath, text, fault)) {
        return false;
    }
    if (!readTileSet(text, line.flags, set, &tileFault)) {
        return tileFileFault(fault, line.tilePath, tileFault);
    }
    // Listing branches off here because it needs only the tile set; no system is built and no size
    // line is printed.
    if (line.action == TilesAction::listPlacements) {
        return listPlacements(line, set, fault);
    }
    TransferSystem system;
    // The cheap refusals come first: weights unfit for sampling or an output that cannot be
    // written end the run before the build, which may be long.
    if ((line.action == TilesAction::sample && !samplingWeights(line, set, fault)) ||
        !outputsWritable(line, fault) || !buildSystem(line, set, system, fault)) {
        return false;
    }
    if (!(line.action == TilesAction::sample ? sample(line, set, system, fault)
                                             : writeSystemText(line, system, fault))) {
        return false;
    }
    // Reached only when the output was written in full, so the size line on the standard error
    // also tells that the run succeeded.
    reportSize(line, system);
    return true;
}

// What the command line asks for; false with *fault.
bool act(const TilesCommandLine& line, RunFault* fault) {
    // Help and version are answered before run, so they need no tile file.
    if (line.action == TilesAction::showHelp) {
        return writeStandardOutput(tilesUsageText() + countModeHelp(), fault);
    }
    if (line.action == TilesAction::showVersion) {
        return writeStandardOutput(tilesVersionText(), fault);
    }
    return run(line, fault);
}

int runCommandLine(const TilesCommandLine& line) {
    if (line.action == TilesAction::usageError) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, line.problem.c_str(), program);
        return usageErrorStatus;
    }
    RunFault fault;
    if (act(line, &fault)) {
        return 0;
    }
    // An interrupt makes the build or the writing fail like any other fault. It is tested before
    // the message, so the program ends by the signal and does not report an error.
    if (interruptRequested.load()) {
        endByStopSignal();
    }
    std::fprintf(stderr, "%s: %s: %s\n", program, fault.where.c_str(), fault.problem.c_str());
    return faultStatus;
}

}  // namespace

int main(int argc, char** argv) {
    if (isCountMode(argc, argv)) {
        keepLargeBlocksMapped();  // the peak the plan foretells is that of the widest sweep
        // installStopSignals is handed over, not called: runCountMode calls it only for growth and
        // entropy. For --count, --squares and --table no handler is installed, so SIGINT and
        // SIGTERM act on them as they would have without this program's handling.
        const int status = runCountMode(argc, argv, &interruptRequested, installStopSignals);
        if (interruptRequested.load()) {
            endByStopSignal();
        }
        return status;
    }
    // Installed before the command line is parsed, so that a signal from here on sets the flag and
    // leaves the code time to remove its temporary file.
    installStopSignals();
    try {
        return runCommandLine(parseTilesCommandLine(argc, argv));
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory\n", program);
        return faultStatus;
    }
}
