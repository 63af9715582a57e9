// The count of a board inside one process, for the comparison with the plain peer
// (bench/boards_peer.c) without the program's start: Google Benchmark times the plan
// and the sweep of monomer-dimers on the 12 x 12 board with a 4 x 4 hole (and on the
// 16 x 16 one), on one thread.
#include <benchmark/benchmark.h>

#include <string>

#include "regions/region_count.h"
#include "tiles/tiles.h"

namespace {

// The side × side board with the 4 × 4 hole of rows and columns 4 to 7.
Board holedBoard(int side) {
    std::vector<TileCell> cells;
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            if (row < 4 || row >= 8 || column < 4 || column >= 8) {
                cells.push_back({row, column});
            }
        }
    }
    Board board;
    TileFault fault;
    boardOfCells(cells, &board, &fault);
    return board;
}

void countHoledBoard(benchmark::State& state) {
    TileFlags flags;
    flags.turn = true;
    TileSet set;
    TileFault fault;
    readTileSet("#\n\n##\n", flags, set, &fault);
    const Board board = holedBoard(static_cast<int>(state.range(0)));
    CellCountOptions options;
    options.threads = 1;
    for (auto _ : state) {
        RegionPlan plan;
        RegionFault planFault;
        planRegionCount(board, set.placements, {RegionMethod::sweep, {}, set.tiles.size()},
                        options, &plan, &planFault);
        benchmark::DoNotOptimize(runRegionCount(plan, options));
    }
}

}  // namespace

BENCHMARK(countHoledBoard)->Arg(12)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
