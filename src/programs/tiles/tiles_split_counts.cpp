#include "programs/tiles/tiles_split_counts.h"

#include <iostream>

#include "runtime/exit_status.h"
#include "tile_counts/rectangle_split.h"
#include "tile_split/tile_split.h"

bool splitCountText(const TilesArguments& a, const TileSet& set, std::string* text,
                    TilesFault* fault) {
    const std::size_t tile = *a.byTile;
    if (const std::string problem = splitTileProblem(tile, set.tiles.size()); !problem.empty()) {
        *fault = {usageErrorStatus, problem};
        return false;
    }
    RectangleRequest request;
    request.shape = a.mode == TilesMode::squares ? RectangleShape::squares : RectangleShape::strip;
    request.width = a.width;
    request.length = a.length;
    request.cylinder = a.flags.cylinder;
    const RectangleLayout layout = rectangleLayout(request, set.placements);
    RectangleCountOptions options;
    options.cells.threads = a.threads;
    options.cells.maxFrontiers = a.maxStates;
    options.planned = [&](const CellCountPlan& widest) {
        std::cerr << "kelvorant-tiles: " << a.tilePath << ", " << planFigures(widest)
                  << ", split by tile " << tile + 1 << "\n";
    };
    WidthSplits split;
    std::string problem;
    if (!splitRectangles(set.placements, tile, set.tiles[tile].cells.size(), request, layout,
                         options, &split, &problem)) {
        *fault = {tilesFaultStatus, a.tilePath + ": " + problem};
        return false;
    }
    *text = splitRectangleLines(layout, split);
    return true;
}
