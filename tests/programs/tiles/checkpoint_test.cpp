// kelvorant-tiles --checkpoint: a run stopped part way through a width, or interrupted,
// resumed by the same command line to the same output; checkpoints of another run or
// cut short refused with their reason and left as they were.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "count_checkpoint/count_checkpoint.h"
#include "programs/tiles/tiles_checkpoint.h"
#include "support/cell_counts_of.h"
#include "support/process.h"
#include "support/tiles_runs.h"
#include "support/tile_sets.h"
#include "support/tile_texts.h"

namespace {

// A width stopped after its first batches of primes, its state in the file, then
// resumed: the primes swept are not swept again, and the counts are those of a run
// that was never stopped.
TEST(TilesCheckpointTest, AWidthStoppedPartWayResumesToTheSameCounts) {
    const std::filesystem::path folder = makeScratchFolder();
    TilesArguments arguments;
    arguments.flags.turn = true;
    const TileSet set = tileSetOf(monomerDimersByTurn, arguments.flags);
    arguments.mode = TilesMode::strip;
    arguments.width = 8;
    arguments.length = 60;
    arguments.tilePath = (folder / "tiles.txt").string();
    arguments.checkpointPath = (folder / "state.txt").string();
    arguments.checkpointEvery = 0;
    const RectangleRequest request{RectangleShape::strip, 8, 60, false};
    CellCountPlan plan;
    std::string problem;
    ASSERT_TRUE(planCellCounts(set.placements, 8, false, 60, {}, &plan, &problem)) << problem;
    plan.primesPerSweep = 2;
    ASSERT_GE(plan.primeCount, 6u);
    const std::vector<mpz_class> whole = cellCountsOf(plan);

    std::atomic<bool> stop{false};
    CellCountOptions cells;
    cells.stop = &stop;
    cells.progress = [&](const CellProgress& p) { stop = stop || p.primesDone >= 4; };
    CheckpointRun first;
    TilesFault fault;
    ASSERT_TRUE(openCheckpoint(arguments, set, request, &first, &fault)) << fault.message;
    std::vector<mpz_class> counts;
    EXPECT_EQ(sweepWithCheckpoint(first, plan, cells, &counts).end, RunEnd::stopped);
    CountCheckpoint held;
    ASSERT_TRUE(parseCheckpoint(readFile(folder / "state.txt"), &held, &problem)) << problem;
    EXPECT_EQ(held.sweepingWidth, 8);
    const auto swept = static_cast<std::size_t>(
        std::count(held.sweeping.swept.begin(), held.sweeping.swept.end(), 1));
    EXPECT_GE(swept, 4u);  // the batches before the stop
    EXPECT_LT(swept, plan.primeCount);

    CheckpointRun second;
    ASSERT_TRUE(openCheckpoint(arguments, set, request, &second, &fault)) << fault.message;
    std::size_t primesSeen = 0;
    CellCountOptions again;
    again.progress = [&](const CellProgress& p) { primesSeen = std::max(primesSeen, p.primes); };
    const RunOutcome resumed = sweepWithCheckpoint(second, plan, again, &counts);
    ASSERT_TRUE(resumed.done()) << resumed.problem;
    EXPECT_EQ(counts, whole);
    EXPECT_EQ(primesSeen, plan.primeCount - swept);  // those swept before are not again
    // The width is now whole in the file: a third run sweeps nothing.
    CheckpointRun third;
    ASSERT_TRUE(openCheckpoint(arguments, set, request, &third, &fault)) << fault.message;
    again.progress = [&](const CellProgress&) { ADD_FAILURE() << "swept again"; };
    const RunOutcome none = sweepWithCheckpoint(third, plan, again, &counts);
    ASSERT_TRUE(none.done()) << none.problem;
    EXPECT_EQ(counts, whole);
    std::filesystem::remove_all(folder);
}

ProcessResult runIn(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                    const ProcessControls& controls = {}) {
    return runTilesIn(folder, monomerDimersByTurn, arguments, {}, controls).result;
}

// Interrupted at some point of its run (or not at all, when it is done first), the run
// leaves a whole checkpoint, and the same command line then prints what a run never
// interrupted prints.
TEST(TilesCheckpointTest, AnInterruptedRunResumesToTheSameBytes) {
    const std::filesystem::path folder = makeScratchFolder();
    const std::vector<std::string> squares = {"--turn", "--threads", "2", "--squares", "19",
                                              "tiles.txt"};
    const ProcessResult whole = runIn(folder, squares);
    ASSERT_EQ(whole.exitStatus, 0) << whole.errors;
    std::vector<std::string> checkpointed = squares;
    checkpointed.insert(checkpointed.begin(),
                        {"--checkpoint", "state.txt", "--checkpoint-every", "0"});
    int interruptions = 0;
    for (int afterMilliseconds : {100, 250, 450}) {
        std::filesystem::remove(folder / "state.txt");
        ProcessControls controls;
        controls.interruptAfterMilliseconds = afterMilliseconds;
        const ProcessResult interrupted = runIn(folder, checkpointed, controls);
        interruptions += interrupted.signal != 0 ? 1 : 0;
        if (std::filesystem::exists(folder / "state.txt")) {
            CountCheckpoint held;
            std::string problem;
            EXPECT_TRUE(parseCheckpoint(readFile(folder / "state.txt"), &held, &problem))
                << problem;
        }
        const ProcessResult resumed = runIn(folder, checkpointed);
        EXPECT_EQ(resumed.exitStatus, 0) << resumed.errors;
        EXPECT_EQ(resumed.output, whole.output) << afterMilliseconds << " ms, "
                                                << interrupted.signal;
        EXPECT_EQ(folderContents(folder), (std::set<std::string>{"state.txt", "tiles.txt"}));
    }
    RecordProperty("interruptions", interruptions);  // how many runs were cut (not asserted)
    std::filesystem::remove_all(folder);
}

// A checkpoint cut short, of another run or of another file kind: refused with the
// reason and exit status 1 before anything is swept, the file as it was.
TEST(TilesCheckpointTest, CheckpointsOfAnotherRunOrCutShortAreRefusedAndKept) {
    const std::filesystem::path folder = makeScratchFolder();
    const std::vector<std::string> count = {"--turn", "--checkpoint", "state.txt", "--count",
                                            "12", "tiles.txt", "4"};
    ASSERT_EQ(runIn(folder, count).exitStatus, 0);
    const std::string held = readFile(folder / "state.txt");
    struct Case {
        std::string file;
        std::vector<std::string> arguments;
        std::string reason;
    };
    const Case cases[] = {
        {held.substr(0, held.size() / 2), count, "cut short or damaged"},
        {held, {"--turn", "--checkpoint", "state.txt", "--count", "13", "tiles.txt", "4"},
         "of another run"},
        {held, {"--checkpoint", "state.txt", "--count", "12", "tiles.txt", "4"}, "of another run"},
        {"0 1\n1 1\n", count, "not a checkpoint of kelvorant-tiles"},
    };
    for (const Case& c : cases) {
        writeFile(folder / "state.txt", c.file);
        const ProcessResult run = runIn(folder, c.arguments);
        EXPECT_EQ(run.exitStatus, 1) << run.errors;
        EXPECT_NE(run.errors.find("state.txt: the checkpoint is refused, "), std::string::npos)
            << run.errors;
        EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(readFile(folder / "state.txt"), c.file);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
