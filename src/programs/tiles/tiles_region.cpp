/*
 * Answers --region: reads the board, plans the count, prints the plan's figures on the standard
 * error and then runs the plan. Planning comes first because it can refuse the request before any
 * counting, and because the same plan drives the run, the progress label and the form of the
 * output. The result text is written only when these steps succeed.
 */
#include "programs/tiles/tiles_region.h"

#include <unistd.h>

#include <iostream>

#include "runtime/exit_status.h"
#include "programs/tiles/tiles_files.h"
#include "programs/tiles/tiles_limits.h"
#include "regions/region_count.h"
#include "runtime/progress.h"
#include "runtime/stop_flag.h"
#include "tile_split/tile_split.h"

namespace {

bool readBoardFile(const std::string& path, Board* board, TilesFault* fault) {
    std::string text;
    if (!readWholeFile(path, &text, fault)) {
        return false;
    }
    // Gives an empty file its own message instead of the parser's.
    if (text.empty()) {
        *fault = {tilesFaultStatus, path + ": the board file is empty"};
        return false;
    }
    TileFault boardFault;
    // tileFileFault runs only when readBoard fails; it is handed the caller's fault, and its
    // result becomes the return value.
    return readBoard(text, board, &boardFault) || tileFileFault(path, boardFault, fault);
}

RegionRequest requestOf(const TilesArguments& a, const TileSet& set) {
    RegionRequest request;
    request.method = a.method == CountMethod::sweep         ? RegionMethod::sweep
                     : a.method == CountMethod::determinant ? RegionMethod::determinant
                                                            : RegionMethod::automatic;
    request.byTile = a.byTile;
    request.tileCount = set.tiles.size();
    return request;
}

CellCountOptions optionsOf(const TilesArguments& a) {
    CellCountOptions options;
    options.threads = a.threads;
    options.maxFrontiers = a.maxStates;
    options.stop = a.stop;
    return options;
}

}  // namespace

bool regionText(const TilesArguments& a, const TileSet& set, std::string* text,
                TilesFault* fault) {
    Board board;
    if (!readBoardFile(a.boardPath, &board, fault)) {
        return false;
    }
    CellCountOptions options = optionsOf(a);
    RegionPlan plan;
    RegionFault planFault;
    if (!planRegionCount(board, set.placements, requestOf(a, set), options, &plan, &planFault)) {
        // Only a refusal over the frontier limit goes through withFrontierOption. A usage fault
        // keeps the bare problem, any other is prefixed with the board's path.
        const std::string problem =
            planFault.frontierLimit ? withFrontierOption(planFault.problem) : planFault.problem;
        *fault = {planFault.usage ? usageErrorStatus : tilesFaultStatus,
                  planFault.usage ? problem : a.boardPath + ": " + problem};
        return false;
    }
    std::cerr << "kelvorant-tiles: " << a.tilePath << ", " << a.boardPath << ": "
              << regionPlanFigures(plan) << "\n";
    ProgressLine line = startProgress(STDERR_FILENO);
    // Set after planning, as the label reads the finished plan. The lambda holds plan and line by
    // reference, so both must live until runRegionCount returns.
    options.progress = [&](const CellProgress& p) {
        const std::string label = plan.determinant
                                      ? std::string("determinant, primes done")
                                      : "primes " + std::to_string(p.primesDone) + " of " +
                                            std::to_string(p.primes) + " done, cell";
        updateProgress(line, static_cast<std::int32_t>(p.cell),
                       static_cast<std::int32_t>(p.cells), ProgressClock::now(), label);
    };
    const std::vector<mpz_class> counts = runRegionCount(plan, options);
    clearProgress(line);
    // No counts means the run was stopped; the test must come before counts.front(), which needs
    // an element.
    if (counts.empty()) {
        *fault = {tilesFaultStatus, "stopped"};
        return false;
    }
    *text = plan.byTile ? splitLines(counts, "") : counts.front().get_str() + "\n";
    return true;
}
