// kelvorant-tiles --count, --squares and --table as a user runs them: the b-file lines
// against the exact run of the column system, the b-file written whole or not at all,
// the usage errors naming their flag, the refusal before the computation.
#include <gtest/gtest.h>

#include <regex>

#include "support/process.h"
#include "support/tile_texts.h"
#include "support/tiles_runs.h"

namespace {

TEST(TilesCountModeTest, CountsEqualTheExactRunOfTheColumnSystem) {
    struct Case {
        std::string tiles;
        int width;
        std::vector<std::string> flags;
    };
    const Case cases[] = {
        {monomerDimersByTurn, 3, {"--turn"}},
        {"##\n#.\n", 4, {"--turn"}},
        {"weight -2\n#\n\nweight 3\n##\n\nweight 0\n###\n", 3, {"--turn", "--mirror"}},
        {"##\n", 4, {"--turn", "--cylinder"}},
        {"#.#\n", 3, {"--cylinder"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.flags;
        arguments.insert(arguments.end(), {"--count", "8", "tiles.txt", std::to_string(c.width)});
        const TilesRun counted = runTiles(c.tiles, arguments);
        EXPECT_EQ(counted.result.exitStatus, 0) << counted.result.errors;
        EXPECT_EQ(bFileValues(counted.result.output),
                  columnSystemCounts(c.tiles, c.width, c.flags, 8).counts)
            << c.tiles << " width " << c.width;
    }
}

TEST(TilesCountModeTest, SquaresAndTablesPrintTheirLines) {
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
    };
    const Case cases[] = {
        {{"--turn", "--squares", "4", "tiles.txt"}, "0 1\n1 1\n2 7\n3 131\n4 10012\n"},
        {{"--squares", "0", "tiles.txt"}, "0 1\n"},
        // T(1,1); T(1,2) T(2,1); T(1,3) T(2,2) T(3,1); T(2,3) T(3,2); T(3,3).
        {{"--turn", "--table", "3", "3", "tiles.txt"},
         "1 1\n2 2\n3 2\n4 3\n5 7\n6 3\n7 22\n8 22\n9 131\n"},
        // Without --turn the dimer lies along the strip only: T(m, n) != T(n, m).
        {{"--table", "2", "3", "tiles.txt"}, "1 1\n2 2\n3 1\n4 3\n5 4\n6 9\n"},
        {{"--count", "0", "tiles.txt", "5"}, "0 1\n"},
        // --from K: the lines from a(K) on, the same as those of the whole run.
        {{"--turn", "--squares", "4", "--from", "3", "tiles.txt"}, "3 131\n4 10012\n"},
        {{"--turn", "--squares", "4", "--from", "4", "tiles.txt"}, "4 10012\n"},
        {{"--turn", "--from", "0", "--squares", "2", "tiles.txt"}, "0 1\n1 1\n2 7\n"},
        {{"--turn", "--count", "5", "--from", "4", "tiles.txt", "2"}, "4 71\n5 228\n"},
    };
    for (const Case& c : cases) {
        const TilesRun run = runTiles(monomerDimersByTurn, c.arguments);
        EXPECT_EQ(run.result.exitStatus, 0) << run.result.errors;
        EXPECT_EQ(run.result.output, c.output) << c.arguments[1];
    }
}

TEST(TilesCountModeTest, ThreadsNeverChangeTheOutput) {
    const TilesRun one = runTiles(monomerDimersByTurn,
                                  {"--turn", "--threads", "1", "--count", "14", "tiles.txt", "14"});
    const TilesRun many = runTiles(
        monomerDimersByTurn, {"--turn", "--threads", "6", "--count", "14", "tiles.txt", "14"});
    EXPECT_EQ(one.result.exitStatus, 0) << one.result.errors;
    EXPECT_EQ(one.result.output, many.result.output);
    EXPECT_EQ(bFileValues(one.result.output).size(), 15u);
}

TEST(TilesCountModeTest, TheBfileIsWrittenWholeOrNotAtAll) {
    TilesRun run = runTiles(monomerDimersByTurn,
                            {"--turn", "--count", "3", "--bfile", "b.txt", "tiles.txt", "2"});
    EXPECT_EQ(run.result.exitStatus, 0) << run.result.errors;
    EXPECT_EQ(run.result.output, "");
    EXPECT_EQ(readFile(run.folder / "b.txt"), "0 1\n1 2\n2 7\n3 22\n");
    // A run that fails keeps the existing file and leaves no other.
    writeFile(run.folder / "b.txt", "kept\n");
    ProcessOptions options;
    options.workingDirectory = run.folder;
    const ProcessResult refused = runExecutable(
        tilesGenerator(), "", options,
        {"--turn", "--max-states", "50", "--count", "9", "--bfile", "b.txt", "tiles.txt", "9"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_NE(refused.errors.find("more than 50 frontiers"), std::string::npos) << refused.errors;
    const ProcessResult unreadable = runExecutable(
        tilesGenerator(), "", options, {"--count", "9", "--bfile", "b.txt", "missing.txt", "9"});
    EXPECT_EQ(unreadable.exitStatus, 1);
    EXPECT_NE(unreadable.errors.find("missing.txt: cannot be read"), std::string::npos);
    EXPECT_EQ(readFile(run.folder / "b.txt"), "kept\n");
    EXPECT_EQ(folderContents(run.folder), (std::set<std::string>{"b.txt", "tiles.txt"}));
}

// Under a limit on the address space: a run that does not fit is refused with the
// frontiers it reached (the default limit is what the memory holds) before it sweeps
// anything, and threads that cannot start leave their shares to the
// calling thread, which prints what one thread prints.
TEST(TilesCountModeTest, TheMemoryLimitRefusesAndThreadsThatCannotStartChangeNothing) {
#ifdef KELVORANT_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#endif
    ProcessOptions limited;
    limited.addressSpaceLimit = std::size_t{300} << 20;
    const TilesRun refused =
        runTiles(monomerDimersByTurn,
                 {"--turn", "--count", "24", "--bfile", "b.txt", "tiles.txt", "24"}, limited);
    EXPECT_EQ(refused.result.exitStatus, 1) << refused.result.errors;
    EXPECT_NE(refused.result.errors.find("width 24: "), std::string::npos) << refused.result.errors;
    EXPECT_NE(refused.result.errors.find(" frontiers"), std::string::npos) << refused.result.errors;
    EXPECT_EQ(folderContents(refused.folder), (std::set<std::string>{"tiles.txt"}));
    const TilesRun alone = runTiles(
        monomerDimersByTurn, {"--turn", "--threads", "1", "--count", "16", "tiles.txt", "16"});
    const TilesRun crowded =
        runTiles(monomerDimersByTurn,
                 {"--turn", "--threads", "64", "--count", "16", "tiles.txt", "16"}, limited);
    EXPECT_EQ(crowded.result.exitStatus, 0) << crowded.result.errors;
    EXPECT_EQ(crowded.result.output, alone.result.output);
}

// --max-memory: where less memory is given than the run foretells with every prime at
// once, fewer primes a slot carries at once, the same lines; too little is refused
// before the sweep. The limits are taken from the figures the run prints, which count
// what the process itself holds (more under the sanitizers).
TEST(TilesCountModeTest, TheMaxMemoryCutsThePrimesInFlightNotTheCounts) {
    const std::vector<std::string> count = {"--turn", "--count", "20", "tiles.txt", "20"};
    auto withMemory = [&](const std::string& memory) {
        std::vector<std::string> arguments = {"--max-memory", memory};
        arguments.insert(arguments.end(), count.begin(), count.end());
        return runTiles(monomerDimersByTurn, arguments).result;
    };
    // "..., about M MiB (P in flight: ..."
    auto figures = [](const std::string& errors, long* mebibytes, long* inFlight) {
        const std::size_t about = errors.find(", about ");
        const std::size_t open = errors.find(" MiB (", about);
        ASSERT_NE(open, std::string::npos) << errors;
        *mebibytes = std::stol(errors.substr(about + 8, open - about - 8));
        *inFlight = std::stol(errors.substr(open + 6));
    };
    const ProcessResult whole = withMemory("4G");
    ASSERT_EQ(whole.exitStatus, 0) << whole.errors;
    long mebibytes = 0, inFlight = 0;
    figures(whole.errors, &mebibytes, &inFlight);
    EXPECT_EQ(inFlight, 8);  // the bound's 7 primes and the check prime, 8 MiB each
    const ProcessResult lean = withMemory(std::to_string(mebibytes - 20) + "M");
    ASSERT_EQ(lean.exitStatus, 0) << lean.errors;
    long leanMebibytes = 0, leanInFlight = 0;
    figures(lean.errors, &leanMebibytes, &leanInFlight);
    EXPECT_LT(leanInFlight, inFlight);
    EXPECT_LE(leanMebibytes, mebibytes - 20);
    EXPECT_EQ(lean.output, whole.output);
    const ProcessResult refused = withMemory("2M");
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_NE(refused.errors.find("tiles.txt: width 20: "), std::string::npos) << refused.errors;
    EXPECT_EQ(refused.output, "");
}

TEST(TilesCountModeTest, FaultsOfTheTileFileNameTheirLine) {
    const TilesRun run = runTiles("#\n\nweight x\n##\n", {"--count", "3", "tiles.txt", "2"});
    EXPECT_EQ(run.result.exitStatus, 1);
    EXPECT_NE(run.result.errors.find("tiles.txt: line 3: "), std::string::npos)
        << run.result.errors;
    EXPECT_EQ(run.result.output, "");
}

TEST(TilesCountModeTest, FlagsThatMakeNoSenseAreUsageErrorsNamingTheFlag) {
    struct Case {
        std::vector<std::string> arguments;
        std::string named;
    };
    const Case cases[] = {
        {{"--count", "3", "--sample", "2", "tiles.txt", "2"}, "--sample"},
        {{"--count", "3", "--list", "tiles.txt", "2"}, "--list"},
        {{"--squares", "3", "--svg", "x.svg", "tiles.txt"}, "--svg"},
        {{"--table", "3", "--seed", "4", "3", "tiles.txt"}, "--seed"},
        {{"--squares", "3", "tiles.txt", "4"}, "--squares takes no WIDTH"},
        {{"--count", "-1", "tiles.txt", "2"}, "--count '-1'"},
        {{"--count", "1000001", "tiles.txt", "2"}, "--count '1000001'"},
        {{"--squares", "65", "tiles.txt"}, "--squares '65'"},
        {{"--table", "65", "3", "tiles.txt"}, "--table '65'"},
        {{"--table", "3", "x", "tiles.txt"}, "--table's N 'x'"},
        {{"--count", "3", "--squares", "3", "tiles.txt"}, "--squares does not go with --count"},
        {{"--count", "3", "--threads", "0", "tiles.txt", "2"}, "--threads '0'"},
        {{"--count", "3", "tiles.txt", "0"}, "the width '0'"},
        {{"--count", "3", "tiles.txt", "2", "out.gf"}, "wrong number of arguments"},
        {{"--table", "3", "tiles.txt"}, "wrong number of arguments"},
        {{"--count", "3", "--bogus", "tiles.txt", "2"}, "--bogus"},
        // A negative N of --table reads as an option.
        {{"--table", "3", "-1", "tiles.txt"}, "--table's N '-1' is not a whole number"},
        {{"--table", "3", "-12", "tiles.txt"}, "--table's N '-12' is not a whole number"},
        {{"--count", "3", "--bfile", "", "tiles.txt", "2"}, "--bfile '': the file name is empty"},
        {{"--count", "3", "tiles.txt", "2", "--turn"}, "the option '--turn' comes after"},
        {{"--squares", "3", "tiles.txt", "--cylinder"}, "the option '--cylinder' comes after"},
        {{"--count"}, "missing value '--count'"},
        {{"--bogus", "--count", "3", "tiles.txt", "2"}, "'--bogus'"},
        {{"--threads", "4", "tiles.txt", "2"}, "--threads does not go with writing a system"},
        {{"--squares", "4", "--from", "5", "tiles.txt"}, "--from 5 is above the N of --squares, 4"},
        {{"--count", "3", "--from", "4", "tiles.txt", "2"}, "--from 4 is above the N of --count, 3"},
        {{"--table", "3", "--from", "1", "3", "tiles.txt"}, "--from does not go with --table"},
        {{"--squares", "4", "--from", "x", "tiles.txt"}, "--from 'x' is not a whole number"},
        {{"--from", "1", "tiles.txt", "2"}, "--from does not go with writing a system"},
        {{"--max-memory", "0", "--squares", "3", "tiles.txt"}, "--max-memory '0' is not a size"},
        {{"--max-memory", "12Q", "--squares", "3", "tiles.txt"}, "--max-memory '12Q'"},
        {{"--max-memory", "20000000T", "--squares", "3", "tiles.txt"}, "--max-memory '2000"},
        {{"--max-memory", "1G", "--growth", "tiles.txt", "3"}, "--max-memory does not go with --growth"},
        {{"--checkpoint-every", "5", "--squares", "3", "tiles.txt"},
         "--checkpoint-every goes with --checkpoint"},
        {{"--checkpoint", "c.txt", "--growth", "tiles.txt", "3"}, "--checkpoint does not go with --growth"},
        {{"--checkpoint", "", "--squares", "3", "tiles.txt"}, "--checkpoint '': the file name"},
        {{"--checkpoint", "c.txt", "--checkpoint-every", "x", "--squares", "3", "tiles.txt"},
         "--checkpoint-every 'x' is not a whole number"},
        {{"--checkpoint", "no/such/c.txt", "--squares", "3", "tiles.txt"},
         "--checkpoint no/such/c.txt: cannot be written"},
        {{"--checkpoint", "tiles.txt", "--squares", "3", "tiles.txt"},
         "--checkpoint tiles.txt: cannot be written"},
        {{"--squares", "4", "--from", "2", "--by-tile", "1", "tiles.txt"},
         "--from does not go with --by-tile"},
        {{"--count", "4", "--checkpoint", "c.txt", "--by-tile", "1", "tiles.txt", "2"},
         "--checkpoint does not go with --by-tile"},
    };
    for (const Case& c : cases) {
        const TilesRun run = runTiles(monomerDimersByTurn, c.arguments);
        EXPECT_EQ(run.result.exitStatus, 64) << c.named;
        EXPECT_NE(run.result.errors.find(c.named), std::string::npos)
            << c.named << ": " << run.result.errors;
        EXPECT_EQ(run.result.output, "");
    }
}

TEST(TilesCountModeTest, TheFiguresComeFirstAndTheHelpTellsTheModes) {
    const TilesRun run =
        runTiles(monomerDimersByTurn, {"--turn", "--count", "2", "tiles.txt", "4"});
    EXPECT_NE(run.result.errors.find("tiles.txt, width 4: "), std::string::npos);
    // One prime for the bound on the counts, one more that checks them.
    EXPECT_NE(run.result.errors.find(" frontiers (dense, 16 slots), 2 primes, about "),
              std::string::npos)
        << run.result.errors;
    EXPECT_TRUE(run.result.errors.ends_with(
        "tiles.txt, every count checked: rebuilt from the primes its bound needs, it has its "
        "residue modulo one prime more\n"))
        << run.result.errors;
    const TilesRun help = runTiles("", {"--help"});
    for (const char* flag :
         {"--count N", "--squares N", "--table M N", "--bfile FILE", "--threads N"}) {
        EXPECT_NE(help.result.output.find(flag), std::string::npos) << flag;
    }
    // --help and --version answer a count mode's command line too.
    const TilesRun countHelp = runTiles("", {"--count", "5", "--help"});
    EXPECT_EQ(countHelp.result.exitStatus, 0);
    EXPECT_EQ(countHelp.result.output, help.result.output);
    const TilesRun version = runTiles("", {"--squares", "3", "--version", "tiles.txt"});
    EXPECT_EQ(version.result.exitStatus, 0);
    EXPECT_EQ(version.result.output.rfind("kelvorant-tiles ", 0), 0u) << version.result.output;
}

// The figure "N frontiers" that a count prints and "Frontiers: N" that --growth prints,
// read back.
std::uint64_t frontierFigure(const std::string& text) {
    std::smatch found;
    const std::regex figure("(\\d+) frontiers? \\(|Frontiers: (\\d+)");
    if (!std::regex_search(text, found, figure)) {
        ADD_FAILURE() << "no frontier figure in " << text;
        return 0;
    }
    return std::stoull(found[1].matched ? found[1].str() : found[2].str());
}

// The figure printed is what --max-states bounds, in the count and the growth: the
// limit of the figure runs, one less is refused, naming --max-states.
TEST(TilesCountModeTest, TheFrontierFigureIsWhatMaxStatesBounds) {
    const std::string lTromino = "#.\n##\n";
    struct Case {
        std::string tiles;
        std::vector<std::string> arguments;  // before the limit and the tile file
        std::string width;
    };
    const Case cases[] = {
        {lTromino, {"--turn", "--count", "3"}, "3"},
        {lTromino, {"--turn", "--growth"}, "3"},
        {monomerDimersByTurn, {"--turn", "--count", "5"}, "6"},
        {monomerDimersByTurn, {"--turn", "--growth"}, "5"},
        {"##\n##\n\n###\n", {"--turn", "--count", "4"}, "6"},
    };
    for (const Case& c : cases) {
        auto with = [&](const std::vector<std::string>& limit) {
            std::vector<std::string> arguments = c.arguments;
            arguments.insert(arguments.end(), limit.begin(), limit.end());
            arguments.insert(arguments.end(), {"tiles.txt", c.width});
            return runTiles(c.tiles, arguments);
        };
        const TilesRun free = with({});
        ASSERT_EQ(free.result.exitStatus, 0) << free.result.errors;
        const std::uint64_t figure = frontierFigure(free.result.errors + free.result.output);
        const TilesRun enough = with({"--max-states", std::to_string(figure)});
        EXPECT_EQ(enough.result.exitStatus, 0) << c.arguments[1] << ": " << enough.result.errors;
        EXPECT_EQ(enough.result.output, free.result.output);
        const TilesRun refused = with({"--max-states", std::to_string(figure - 1)});
        EXPECT_EQ(refused.result.exitStatus, 1) << c.arguments[1];
        EXPECT_NE(refused.result.errors.find("more than " + std::to_string(figure - 1) +
                                             " frontiers; --max-states sets the limit"),
                  std::string::npos)
            << refused.result.errors;
    }
    // One frontier and one slot are said in the singular (the primes are two at least:
    // the bound's and the check prime).
    const TilesRun one = runTiles("#\n", {"--count", "2", "tiles.txt", "1"});
    EXPECT_NE(one.result.errors.find("width 1: 1 frontier (dense, 1 slot), 2 primes, about "),
              std::string::npos)
        << one.result.errors;
}

// A placement's reach is its farthest cell on the width asked, and a placement that no
// rectangle of the run can hold is dropped before the reach is checked.
TEST(TilesCountModeTest, TheReachNamesItsFigureAndWidthAndPlacementsThatCannotFitAreDropped) {
    const std::string bar64 = std::string(64, '#') + "\n";
    const TilesRun far = runTiles(bar64, {"--count", "70", "tiles.txt", "2"});
    EXPECT_EQ(far.result.exitStatus, 1);
    EXPECT_EQ(far.result.errors,
              "kelvorant-tiles: tiles.txt: width 2: a placement reaches 126 cells past its first, "
              "more than the 63 a frontier can hold\n");
    const TilesRun narrow = runTiles(bar64, {"--count", "70", "tiles.txt", "1"});
    EXPECT_EQ(narrow.result.exitStatus, 0) << narrow.result.errors;
    const std::string withMonomer = "#\n\n" + std::string(33, '#') + "\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string lines;
    };
    const Case cases[] = {
        {{"--squares", "5", "tiles.txt"}, "0 1\n1 1\n2 1\n3 1\n4 1\n5 1\n"},
        {{"--count", "5", "tiles.txt", "2"}, "0 1\n1 1\n2 1\n3 1\n4 1\n5 1\n"},
        {{"--table", "3", "3", "tiles.txt"}, "1 1\n2 1\n3 1\n4 1\n5 1\n6 1\n7 1\n8 1\n9 1\n"},
    };
    for (const Case& c : cases) {
        const TilesRun run = runTiles(withMonomer, c.arguments);
        EXPECT_EQ(run.result.exitStatus, 0) << c.arguments[0] << ": " << run.result.errors;
        EXPECT_EQ(run.result.output, c.lines) << c.arguments[0];
    }
}

// 2 × 2 squares and bars of 3 with their turns have about 2 · 10^9 frontiers at width
// 17: the count and the growth are refused from the narrower widths' growth, in an
// address space of 1 GiB that the search to the limit would pass many times over.
TEST(TilesCountModeTest, AFrontierSetFarPastTheLimitIsRefusedBeforeTheSearch) {
#ifdef KELVORANT_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#endif
    const std::string squaresAndBars = "##\n##\n\n###\n";
    ProcessOptions limited;
    limited.addressSpaceLimit = std::size_t{1} << 30;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--turn", "--count", "3", "--max-states", "100000000",
                                   "tiles.txt", "17"},
          std::vector<std::string>{"--turn", "--growth", "--max-states", "100000000",
                                   "tiles.txt", "17"}}) {
        const TilesRun run = runTiles(squaresAndBars, arguments, limited);
        EXPECT_EQ(run.result.exitStatus, 1) << arguments[1];
        EXPECT_EQ(run.result.errors.find("kelvorant-tiles: tiles.txt: width 17: about "), 0u)
            << run.result.errors;
        EXPECT_NE(run.result.errors.find("more than the limit of 100000000; --max-states sets "
                                         "the limit"),
                  std::string::npos)
            << run.result.errors;
        EXPECT_EQ(run.result.output, "");
    }
}

}  // namespace
