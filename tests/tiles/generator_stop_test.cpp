// The tile-set generator stops when it is asked to, in every phase: the state limit,
// the library's stop flag and Ctrl-C are honoured also while one profile's column has
// more fillings than could ever be walked (the set below, at width 22, has billions
// of fillings from the empty profile alone: without checks inside the walk no case
// here would ever end). A stop leaves no file behind.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <thread>

#include "support/process.h"
#include "support/tile_texts.h"
#include "tiles/tiles.h"

namespace {

namespace fs = std::filesystem;

// Dominoes, monomers, straight and L trominoes, in all orientations.
constexpr const char* manyFillings = "##\n\n#\n\n###\n\n#.\n##\n";
constexpr int wideStrip = 22;
// Far more than a stopping build takes, however loaded the machine.
constexpr int generousSeconds = 60;

TEST(TilesStopTest, TheStateLimitHoldsInsideAColumnsFillings) {
    const fs::path folder = makeScratchFolder();
    writeFile(folder / "tiles.txt", manyFillings);
    ProcessOptions options;
    options.workingDirectory = folder;
    ProcessControls controls;
    controls.timeoutSeconds = generousSeconds;
    const ProcessResult r = runExecutable(
        tilesGenerator(), "", options,
        {"--turn", "--mirror", "--max-states", "1000", "tiles.txt", "22", "out.gf"}, controls);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_TRUE(
        r.errors.starts_with("kelvorant-tiles: tiles.txt: the profiles pass the limit of "
                             "1000 states (reached 1000 states and "))
        << r.errors;
    EXPECT_TRUE(r.errors.ends_with("); --max-states sets the limit\n")) << r.errors;
    EXPECT_EQ(folderContents(folder), std::set<std::string>{"tiles.txt"});
    fs::remove_all(folder);
}

TEST(TilesStopTest, TheLibraryStopsOnItsFlagInsideAColumnAndBetweenProfiles) {
    // A column with billions of fillings; and a million profiles (monomer-dimers of
    // width 20), each with far fewer fillings than a walk takes between two checks.
    struct Case {
        const char* tiles;
        int width;
        bool orientations;
    };
    const Case cases[] = {{manyFillings, wideStrip, true}, {"#\n\n##\n\n#\n#\n", 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tiles) + " width " + std::to_string(c.width));
        std::atomic<bool> stop{false};
        TileFlags flags;
        flags.turn = c.orientations;
        flags.mirror = c.orientations;
        flags.limits.stop = &stop;
        TransferSystem system;
        TileFault fault;
        bool built = true;
        std::thread build(
            [&] { built = tileSystemOfText(c.tiles, c.width, flags, system, &fault); });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.store(true);
        build.join();  // without the checks, not for a very long time
        EXPECT_FALSE(built);
        EXPECT_TRUE(fault.stopped);
        EXPECT_EQ(fault.problem, "stopped");
        EXPECT_EQ(fault.line, 0);
    }
}

TEST(TilesStopTest, CtrlCEndsTheProgramByTheSignalAndLeavesNoFile) {
    // While a column's fillings are walked (width 22), while the counts behind a draw
    // of a million columns are made, and at moments spread over the build and the
    // writing of a system of some 30 MB (monomer-dimers, width 14).
    struct Case {
        std::string tiles;
        std::vector<std::string> arguments;
        int afterMilliseconds;
    };
    const std::vector<std::string> wide{"--turn", "--mirror", "tiles.txt", "22", "out.gf"};
    const std::vector<std::string> large{"tiles.txt", "14", "out.gf"};
    const std::vector<std::string> longDraw{"--sample", "1000000", "tiles.txt", "2"};
    const Case cases[] = {{manyFillings, wide, 300},   {dominoes, longDraw, 300},
                          {monomerDimers, large, 100}, {monomerDimers, large, 300},
                          {monomerDimers, large, 500}, {monomerDimers, large, 700},
                          {monomerDimers, large, 900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[c.arguments.size() - 2] + " after " +
                     std::to_string(c.afterMilliseconds) + " ms");
        const fs::path folder = makeScratchFolder();
        writeFile(folder / "tiles.txt", c.tiles);
        ProcessOptions options;
        options.workingDirectory = folder;
        ProcessControls controls;
        controls.timeoutSeconds = generousSeconds;
        controls.interruptAfterMilliseconds = c.afterMilliseconds;
        const ProcessResult r = runExecutable(tilesGenerator(), "", options, c.arguments, controls);
        EXPECT_FALSE(r.timedOut);
        if (r.signal == 0) {  // it was done before the signal came
            EXPECT_EQ(r.exitStatus, 0) << r.errors;
            std::set<std::string> written{"tiles.txt"};
            if (c.arguments.back() == "out.gf") {
                written.insert("out.gf");  // a draw writes to the standard output only
            }
            EXPECT_EQ(folderContents(folder), written);
        } else {
            EXPECT_EQ(r.signal, SIGINT);
            EXPECT_EQ(r.errors, "");
            EXPECT_EQ(folderContents(folder), std::set<std::string>{"tiles.txt"});
        }
        fs::remove_all(folder);
    }
}

}  // namespace

// The draw looks at its stop flag while it makes the counts, exact or scaled, and
// while it draws from either.
TEST(TilesStopTest, SamplingStopsOnItsFlagInEveryPhase) {
    TileFlags flags;
    flags.turn = true;
    TileSet set;
    TransferSystem system;
    TileFault fault;
    ASSERT_TRUE(readTileSet("##\n", flags, set, &fault) &&
                tileSystem(set, 4, flags, system, &fault));
    enum class Phase { exactCounts, scaledCounts, exactDraw, scaledDraw };
    for (const Phase phase :
         {Phase::exactCounts, Phase::scaledCounts, Phase::exactDraw, Phase::scaledDraw}) {
        SCOPED_TRACE(static_cast<int>(phase));
        const bool exact = phase == Phase::exactCounts || phase == Phase::exactDraw;
        const bool inCounts = phase == Phase::exactCounts || phase == Phase::scaledCounts;
        std::atomic<bool> stop{inCounts};
        TilingSampler sampler;
        const bool prepared = prepareSampler(system, set.placements, 500, sampler, &fault, &stop, 0,
                                             exact ? exactCountsBudget : 0);
        if (inCounts) {
            EXPECT_FALSE(prepared);
        } else {
            ASSERT_TRUE(prepared) << fault.problem;
            stop.store(true);
            Tiling tiling;
            EXPECT_FALSE(drawTiling(sampler, 1, tiling, &fault));
        }
        EXPECT_TRUE(fault.stopped);
        EXPECT_EQ(fault.problem, "stopped");
        fault = {};
    }
}
