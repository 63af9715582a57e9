/*
 * Computes the counts split by the number of uses of one chosen tile and returns them as text. The
 * request is laid out, the split is computed with an observer that prints the widest plan's
 * figures, and a line about the checked counts follows on the standard error when the layout has
 * sweeps.
 */
#include "programs/tiles/tiles_split_counts.h"

#include <iostream>

#include "programs/tiles/tiles_checked.h"
#include "runtime/exit_status.h"
#include "tile_counts/rectangle_split.h"
#include "tile_split/tile_split.h"

namespace {

// The widest plan's figures on the standard error before the split is computed.
class SplitFigures : public CountObserver {
  public:
    // tile counts from 0, the printed number from 1: index 2 is shown as tile 3. The path is kept
    // by reference and must outlive the observer.
    SplitFigures(const std::string& tilePath, std::size_t tile) : tilePath_(tilePath), tile_(tile) {}
    void planned(const CellCountPlan& widest) override {
        std::cerr << "kelvorant-tiles: " << tilePath_ << ", " << planFigures(widest)
                  << ", split by tile " << tile_ + 1 << "\n";
    }

  private:
    const std::string& tilePath_;
    std::size_t tile_;
};

}  // namespace

bool splitCountText(const TilesArguments& a, const TileSet& set, std::string* text,
                    TilesFault* fault) {
    // byTile must hold a value here, and it is an index from 0.
    const std::size_t tile = *a.byTile;
    // Must precede set.tiles[tile] below, which relies on the index being in range.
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
    CountRequest count{&set.placements, request, {}};
    count.cells.threads = a.threads;
    count.cells.maxFrontiers = a.maxStates;
    SplitFigures figures(a.tilePath, tile);
    WidthSplits split;
    const RunOutcome outcome =
        splitRectangles(count, tile, set.tiles[tile].cells.size(), layout, &figures, &split);
    if (!outcome.done()) {
        *fault = {tilesFaultStatus, a.tilePath + ": " + outcome.problem};
        return false;
    }
    if (!layout.sweeps.empty()) {
        std::cerr << "kelvorant-tiles: " << everyCountChecked(a.tilePath) << "\n";
    }
    *text = splitRectangleLines(layout, split);
    return true;
}
