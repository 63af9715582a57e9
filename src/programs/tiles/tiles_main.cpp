// kelvorant-tiles: writes the ".gf" system of the tilings of a strip by a set of tiles
// (see src/tiles/tiles.h), lists the placements, or draws one tiling at random.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <new>
#include <string>

#include "output/output_file.h"
#include "programs/tiles/tiles_counts.h"
#include "programs/tiles/tiles_files.h"
#include "programs/tiles/tiles_help.h"
#include "programs/tiles/tiles_parser.h"
#include "runtime/process_memory.h"
#include "runtime/progress.h"
#include "runtime/stop_signal.h"
#include "tiles/tiles.h"

namespace {

constexpr const char* program = "kelvorant-tiles";

// Set by SIGINT and SIGTERM: the build and the writing stop, the temporary file goes,
// and the signal then ends the program as it would have; one that comes once the
// last output is whole ends nothing: the run succeeded.
std::atomic<bool>& interruptRequested = stopSignalRequest();

bool writeStandardOutput(std::string_view text, TilesFault* fault) {
    OutputFile out;
    openStandardOutput(out, &interruptRequested);
    std::string reason;
    return (writeOutput(out, text, &reason) && commitOutput(out, &reason)) ||
           outputFault(out.path, reason, fault);
}

// The system's text to the path, or to the standard output when the path is empty.
bool writeSystemText(const TilesArguments& a, const TransferSystem& system, TilesFault* fault) {
    OutputFile out;
    std::string reason;
    if (a.outputPath.empty()) {
        openStandardOutput(out, &interruptRequested);
    } else if (!openOutput(out, a.outputPath, {a.tilePath}, &interruptRequested, &reason)) {
        return outputFault(a.outputPath, reason, fault);
    }
    const auto sink = [&](std::string_view piece) { return writeOutput(out, piece, &reason); };
    TileFault tileFault;
    if (!writeGf(system, sink, &tileFault)) {
        abandonOutput(out);
        return tileFault.problem.empty() ? outputFault(out.path, reason, fault)
                                         : tileFileFault(a.tilePath, tileFault, fault);
    }
    return commitOutput(out, &reason) || outputFault(out.path, reason, fault);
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
void reportSize(const TilesArguments& a, const TransferSystem& system) {
    const std::size_t records = system.recordCount() + (system.rowStart[1] == 0 ? 1 : 0);
    std::fprintf(stderr, "%s: %s, width %d: %zu unknowns, %zu records%s\n", program,
                 a.tilePath.c_str(), a.width, system.unknownCount(), records,
                 lumpingNote(system.strip).c_str());
}

// The progress line is shown when both the standard output and the standard error
// are terminals, so that a system piped on is never mixed with it.
ProgressLine tilesProgress() {
    return isatty(STDOUT_FILENO) == 1 ? startProgress(STDERR_FILENO) : ProgressLine{};
}

std::int32_t progressCount(std::size_t count) {
    return static_cast<std::int32_t>(std::min<std::size_t>(count, INT32_MAX));
}

bool buildSystem(const TilesArguments& a, const TileSet& set, TransferSystem& system,
                 TilesFault* fault) {
    ProgressLine progress = tilesProgress();
    const std::string label = std::string(program) + ": states";
    TileFlags flags = a.flags;
    flags.limits.maxStates = a.maxStates;
    flags.limits.stop = &interruptRequested;
    flags.limits.progress = [&progress, &label](std::size_t done, std::size_t found) {
        updateProgress(progress, progressCount(done), progressCount(found), ProgressClock::now(),
                       label);
    };
    TileFault tileFault;
    const bool built = tileSystem(set, a.width, flags, system, &tileFault);
    clearProgress(progress);
    return built || tileFileFault(a.tilePath, tileFault, fault);
}

bool samplingWeights(const TilesArguments& a, const TileSet& set, TilesFault* fault) {
    TileFault tileFault;
    return samplingWeightsPositive(set, &tileFault) || tileFileFault(a.tilePath, tileFault, fault);
}

bool sample(const TilesArguments& a, const TileSet& set, const TransferSystem& system,
            TilesFault* fault) {
    TileFault tileFault;
    Tiling tiling;
    if (!sampleTiling(set, system, a.length, a.seed, &interruptRequested, tiling, &tileFault)) {
        return tileFileFault(a.tilePath, TileFault{0, tileFault.problem}, fault);
    }
    // The picture file last: a stop once it is renamed ends nothing half done.
    if (!writeStandardOutput(textPicture(tiling), fault)) {
        return false;
    }
    std::string reason;
    return a.svgPath.empty() ||
           writeWholeOutput(a.svgPath, svgPicture(tiling), {a.tilePath}, &interruptRequested,
                            &reason) ||
           outputFault(a.svgPath, reason, fault);
}

// --list: the placements of the plane, or with --cylinder and a WIDTH those of that
// cylinder.
bool listPlacements(const TilesArguments& a, const TileSet& set, TilesFault* fault) {
    TileSet shown = set;
    TileFault tileFault;
    if (a.flags.cylinder && a.width > 0 && !tileSetOnCylinder(set, a.width, shown, &tileFault)) {
        return tileFileFault(a.tilePath, tileFault, fault);
    }
    return writeStandardOutput(placementList(shown), fault);
}

// The system, --list or --sample: the outputs are checked before the tile file is read.
bool run(const TilesArguments& a, TilesFault* fault) {
    TileSet set;
    if (!outputsWritable(a, fault) || !readTileFileSet(a, &set, fault)) {
        return false;
    }
    if (a.mode == TilesMode::list) {
        return listPlacements(a, set, fault);
    }
    TransferSystem system;
    if ((a.mode == TilesMode::sample && !samplingWeights(a, set, fault)) ||
        !buildSystem(a, set, system, fault)) {
        return false;
    }
    if (!(a.mode == TilesMode::sample ? sample(a, set, system, fault)
                                      : writeSystemText(a, system, fault))) {
        return false;
    }
    reportSize(a, system);
    return true;
}

// What the command line asks for; its exit status.
int act(const ParsedTiles& parsed) {
    TilesFault fault;
    switch (parsed.action) {
        case TilesAction::usageError:
            std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program,
                         parsed.fault.message.c_str(), program);
            return usageErrorStatus;
        case TilesAction::showHelp:
        case TilesAction::showVersion: {
            const TilesProgram& self = tilesProgram();
            const bool help = parsed.action == TilesAction::showHelp;
            if (writeStandardOutput(help ? tilesHelpText(self) : tilesVersionText(self), &fault)) {
                return 0;
            }
            break;
        }
        case TilesAction::run:
            if (run(parsed.arguments, &fault)) {
                return 0;
            }
            break;
    }
    if (interruptRequested.load()) {
        endByStopSignal();
    }
    std::fprintf(stderr, "%s: %s\n", program, fault.message.c_str());
    return fault.status;
}

}  // namespace

int main(int argc, char** argv) {
    const ParsedTiles parsed = parseTilesArguments(tilesProgram(), argc, argv);
    const TilesArguments& arguments = parsed.arguments;
    if (parsed.action == TilesAction::run && (modeBit(arguments.mode) & countModes) != 0) {
        keepLargeBlocksMapped();  // the peak the plan foretells is that of the widest sweep
        const int status = runCountMode(arguments, &interruptRequested, installStopSignals);
        if (status != 0 && interruptRequested.load()) {
            endByStopSignal();
        }
        return status;
    }
    installStopSignals();
    try {
        return act(parsed);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory\n", program);
        return tilesFaultStatus;
    }
}
