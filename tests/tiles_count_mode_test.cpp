// kelvorant-tiles --count, --squares and --table as a user runs them: the b-file lines
// against the exact run of the column system, the b-file written whole or not at all,
// the usage errors naming their flag, the refusal before the computation.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "support/process.h"

namespace {

// Runs the tile program in its counting modes as a child process and checks exit status, output,
// errors and the files left behind. runTiles gives each run a new folder and hands that folder
// back, so a test can inspect it or start further runs in it. Counts are held against pinned lines
// and against a second route, in which the generator writes a system and the main program expands
// it into a series. The tile text here, a monomer and a domino lying along the strip, serves most
// tests; --turn adds the upright domino.
const std::string monomerDimer = "#\n\n##\n";

// The folder travels with the result because some tests read b.txt from it or start a second
// process there.
struct TilesRun {
    ProcessResult result;
    std::filesystem::path folder;
};

// The text is stored as tiles.txt and the folder becomes the working directory, so arguments name
// files relative to it. The exit status is not checked here, since many callers expect a refusal.
// The limit is in bytes.
TilesRun runTiles(const std::string& tileText, const std::vector<std::string>& arguments,
                  std::size_t addressSpaceLimit = 0) {
    TilesRun run;
    run.folder = makeScratchFolder();
    writeFile(run.folder / "tiles.txt", tileText);
    ProcessOptions options;
    options.workingDirectory = run.folder;
    options.addressSpaceLimit = addressSpaceLimit;
    run.result = runExecutable(tilesGenerator(), "", options, arguments);
    return run;
}

// The values of "n a(n)" lines, which must number n = 0, 1, ... in order.
std::vector<mpz_class> bfileValues(const std::string& text) {
    std::vector<mpz_class> values;
    std::istringstream in(text);
    std::string index, value;
    // The number of values read so far is the index the next line must carry, so a skipped,
    // repeated or misplaced line is reported. Output that starts at a later index, as with --from,
    // would fail here.
    while (in >> index >> value) {
        EXPECT_EQ(index, std::to_string(values.size())) << text;
        // Big integers, because the counts of wide strips outgrow 64 bits. The constructor throws
        // on text that is not a number.
        values.emplace_back(value);
    }
    return values;
}

// a(0..longest) of the column system through kelvorant --exact.
std::vector<mpz_class> exactRunCounts(const std::string& tileText, int width,
                                      const std::vector<std::string>& flags, int longest) {
    // Flags go first, since the program refuses an option that comes after the file arguments.
    std::vector<std::string> arguments = flags;
    arguments.insert(arguments.end(), {"tiles.txt", std::to_string(width), "strip.gf"});
    const TilesRun generated = runTiles(tileText, arguments);
    EXPECT_EQ(generated.result.exitStatus, 0) << generated.result.errors;
    // The second program has to run in the generator's folder, where strip.gf was written.
    ProcessOptions options;
    options.workingDirectory = generated.folder;
    const ProcessResult run = runExecutable(
        kelvorantExecutable(), "", options,
        {"--exact", "--order", std::to_string(longest), "strip.gf", "auto", "results"});
    // Lengths whose term the series does not show stay 0. For L-trominoes on width 4, length 1 has
    // 4 cells, not a multiple of 3, and so no tiling.
    std::vector<mpz_class> counts(static_cast<std::size_t>(longest) + 1, 0);
    const std::string marker = "The series expansion of the generating function is:\n\n";
    const std::size_t at = run.output.find(marker);
    EXPECT_NE(at, std::string::npos) << run.output << run.errors;
    // The failure is already recorded above. Going on would add the marker's size to npos and read
    // from a meaningless position.
    if (at == std::string::npos) {
        return counts;
    }
    const std::size_t from = at + marker.size();
    // Cut at the newline so that later output cannot add terms.
    const std::string line = run.output.substr(from, run.output.find('\n', from) - from);
    // Group 1 is the signed coefficient and group 2 the exponent: "+7*t^2" puts 7 into counts[2].
    const std::regex term(R"(([+-]?[0-9]+)\*t\^([0-9]+))");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), term);
         it != std::sregex_iterator(); ++it) {
        const std::string coefficient = (*it)[1].str();
        // GMP's string conversion rejects a leading plus sign but takes a minus, so only the plus
        // is removed. The index stays within the vector because --order was given the same longest
        // length.
        counts[std::stoul((*it)[2])] =
            mpz_class(coefficient.front() == '+' ? coefficient.substr(1) : coefficient);
    }
    return counts;
}

TEST(TilesCountModeTest, CountsEqualTheExactRunOfTheColumnSystem) {
    struct Case {
        std::string tiles;
        int width;
        std::vector<std::string> flags;
    };
    // Negative and zero weights, an L-shaped tile, cylinders and a tile with a gap are covered.
    // The gapped tile fills a row only in blocks of four, so its counts are 1 at lengths 0, 4 and
    // 8 and 0 between, which tests that zeros are printed too.
    const Case cases[] = {
        {monomerDimer, 3, {"--turn"}},
        {"##\n#.\n", 4, {"--turn"}},
        {"weight -2\n#\n\nweight 3\n##\n\nweight 0\n###\n", 3, {"--turn", "--mirror"}},
        {"##\n", 4, {"--turn", "--cylinder"}},
        {"#.#\n", 3, {"--cylinder"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.flags;
        // N is included, so --count 8 gives nine values, the same number as a longest length of 8
        // on the other side.
        arguments.insert(arguments.end(), {"--count", "8", "tiles.txt", std::to_string(c.width)});
        const TilesRun counted = runTiles(c.tiles, arguments);
        EXPECT_EQ(counted.result.exitStatus, 0) << counted.result.errors;
        EXPECT_EQ(bfileValues(counted.result.output), exactRunCounts(c.tiles, c.width, c.flags, 8))
            << c.tiles << " width " << c.width;
    }
}

TEST(TilesCountModeTest, SquaresAndTablesPrintTheirLines) {
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
    };
    // In the table without --turn the rows are independent: a row of length 1, 2 or 3 has 1, 2 or
    // 3 tilings, so T(2,2) is 2*2 = 4 and T(2,3) is 3*3 = 9. With --turn the table is symmetric,
    // as the two values 22 show.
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
        const TilesRun run = runTiles(monomerDimer, c.arguments);
        EXPECT_EQ(run.result.exitStatus, 0) << run.result.errors;
        EXPECT_EQ(run.result.output, c.output) << c.arguments[1];
    }
}

TEST(TilesCountModeTest, ThreadsNeverChangeTheOutput) {
    const TilesRun one =
        runTiles(monomerDimer, {"--turn", "--threads", "1", "--count", "14", "tiles.txt", "14"});
    const TilesRun many =
        runTiles(monomerDimer, {"--turn", "--threads", "6", "--count", "14", "tiles.txt", "14"});
    EXPECT_EQ(one.result.exitStatus, 0) << one.result.errors;
    EXPECT_EQ(one.result.output, many.result.output);
    // Two empty outputs would also be equal, so the lines for n = 0 to 14 are counted.
    EXPECT_EQ(bfileValues(one.result.output).size(), 15u);
}

TEST(TilesCountModeTest, TheBfileIsWrittenWholeOrNotAtAll) {
    TilesRun run =
        runTiles(monomerDimer, {"--turn", "--count", "3", "--bfile", "b.txt", "tiles.txt", "2"});
    EXPECT_EQ(run.result.exitStatus, 0) << run.result.errors;
    // With --bfile the lines go to the file alone.
    EXPECT_EQ(run.result.output, "");
    EXPECT_EQ(readFile(run.folder / "b.txt"), "0 1\n1 2\n2 7\n3 22\n");
    // A run that fails keeps the existing file and leaves no other.
    writeFile(run.folder / "b.txt", "kept\n");
    ProcessOptions options;
    options.workingDirectory = run.folder;
    // This run fails during the computation: width 9 needs more than the 50 frontiers allowed. It
    // uses the same folder, where b.txt now holds the marker text.
    const ProcessResult refused = runExecutable(
        tilesGenerator(), "", options,
        {"--turn", "--max-states", "50", "--count", "9", "--bfile", "b.txt", "tiles.txt", "9"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_NE(refused.errors.find("more than 50 frontiers"), std::string::npos) << refused.errors;
    // This one fails earlier, on reading the tiles, and must leave b.txt alone just the same.
    const ProcessResult unreadable = runExecutable(
        tilesGenerator(), "", options, {"--count", "9", "--bfile", "b.txt", "missing.txt", "9"});
    EXPECT_EQ(unreadable.exitStatus, 1);
    EXPECT_NE(unreadable.errors.find("missing.txt: cannot be read"), std::string::npos);
    EXPECT_EQ(readFile(run.folder / "b.txt"), "kept\n");
    // Comparing the whole folder also catches a temporary file left over from either failed run.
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
    // 300 MB, computed in size_t as the parameter takes it.
    const std::size_t limit = std::size_t{300} << 20;
    // A column of 24 cells has 2^24 = 16777216 patterns of covered cells, which is what makes this
    // width too large for the limit.
    const TilesRun refused = runTiles(
        monomerDimer, {"--turn", "--count", "24", "--bfile", "b.txt", "tiles.txt", "24"}, limit);
    EXPECT_EQ(refused.result.exitStatus, 1) << refused.result.errors;
    EXPECT_NE(refused.result.errors.find("width 24: "), std::string::npos) << refused.result.errors;
    EXPECT_NE(refused.result.errors.find(" frontiers"), std::string::npos) << refused.result.errors;
    // The refused run was given --bfile, yet neither b.txt nor a partial file may appear.
    EXPECT_EQ(folderContents(refused.folder), (std::set<std::string>{"tiles.txt"}));
    const TilesRun alone =
        runTiles(monomerDimer, {"--turn", "--threads", "1", "--count", "16", "tiles.txt", "16"});
    // Each thread reserves address space for its stack. At 8 MB, a common default, 64 threads
    // would ask for 512 MB, well over the limit, while the reference run above has one thread and
    // no limit.
    const TilesRun crowded = runTiles(
        monomerDimer, {"--turn", "--threads", "64", "--count", "16", "tiles.txt", "16"}, limit);
    EXPECT_EQ(crowded.result.exitStatus, 0) << crowded.result.errors;
    EXPECT_EQ(crowded.result.output, alone.result.output);
}

// --max-memory: fewer primes a slot carries at once where less memory is given, the
// same lines; too little is refused before the sweep.
TEST(TilesCountModeTest, TheMaxMemoryCutsThePrimesInFlightNotTheCounts) {
    struct Case {
        std::string memory;
        std::string inFlight;  // in the figures line; empty: refused
    };
    // Each prime takes 8 bytes a slot. With 2^20 slots for width 20, eight primes need 64 MB and
    // two need 16 MB; four would need 32 MB and miss the 30M limit, and 2M cannot hold even one.
    const Case cases[] = {
        {"1G", "(8 in flight: 64 bytes a slot, 1 vector)"},
        {"30M", "(2 in flight: 16 bytes a slot, 1 vector)"},
        {"2M", ""},
    };
    const std::vector<std::string> count = {"--turn", "--count", "20", "tiles.txt", "20"};
    // The run without the option is the reference that the limited runs must match line for line.
    const TilesRun whole = runTiles(monomerDimer, count);
    ASSERT_EQ(whole.result.exitStatus, 0) << whole.result.errors;
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"--max-memory", c.memory};
        arguments.insert(arguments.end(), count.begin(), count.end());
        const TilesRun run = runTiles(monomerDimer, arguments);
        // A refused run has no counts to compare, so only its status and the width named in its
        // message are checked.
        if (c.inFlight.empty()) {
            EXPECT_EQ(run.result.exitStatus, 1) << c.memory;
            EXPECT_NE(run.result.errors.find("tiles.txt: width 20: "), std::string::npos)
                << run.result.errors;
            continue;
        }
        EXPECT_EQ(run.result.exitStatus, 0) << run.result.errors;
        // The figures prove that the limit took effect; equal output alone would also pass if the
        // option were ignored.
        EXPECT_NE(run.result.errors.find(c.inFlight), std::string::npos) << run.result.errors;
        EXPECT_EQ(run.result.output, whole.result.output) << c.memory;
    }
}

TEST(TilesCountModeTest, FaultsOfTheTileFileNameTheirLine) {
    // The bad weight stands on the third line, counting the blank one, so blank lines have to be
    // included in the numbering.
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
    // Each text is a piece of the message specific enough to show which check fired. Order plays a
    // part: --table takes two values, so in "--table 3 --seed 4 3" an option stands between them,
    // and "--table 3 tiles.txt" comes out one argument short. Without a counting mode, --threads
    // and --from are reported as unknown options. The last checkpoint case names the tile file
    // itself, which must be refused rather than overwritten.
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
        {{"--count", "3", "--squares", "3", "tiles.txt"}, "--squares goes with none of"},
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
        {{"--threads", "4", "tiles.txt", "2"}, "unknown option '--threads'"},
        {{"--squares", "4", "--from", "5", "tiles.txt"}, "--from 5 is above --squares' N, 4"},
        {{"--count", "3", "--from", "4", "tiles.txt", "2"}, "--from 4 is above --count's N, 3"},
        {{"--table", "3", "--from", "1", "3", "tiles.txt"}, "--from goes with --count and"},
        {{"--squares", "4", "--from", "x", "tiles.txt"}, "--from 'x' is not a whole number"},
        {{"--from", "1", "tiles.txt", "2"}, "unknown option '--from'"},
        {{"--max-memory", "0", "--squares", "3", "tiles.txt"}, "--max-memory '0' is not a size"},
        {{"--max-memory", "12Q", "--squares", "3", "tiles.txt"}, "--max-memory '12Q'"},
        {{"--max-memory", "20000000T", "--squares", "3", "tiles.txt"}, "--max-memory '2000"},
        {{"--max-memory", "1G", "--growth", "tiles.txt", "3"}, "--max-memory goes with"},
        {{"--checkpoint-every", "5", "--squares", "3", "tiles.txt"},
         "--checkpoint-every goes with --checkpoint"},
        {{"--checkpoint", "c.txt", "--growth", "tiles.txt", "3"}, "--checkpoint goes with"},
        {{"--checkpoint", "", "--squares", "3", "tiles.txt"}, "--checkpoint '': the file name"},
        {{"--checkpoint", "c.txt", "--checkpoint-every", "x", "--squares", "3", "tiles.txt"},
         "--checkpoint-every 'x' is not a whole number"},
        {{"--checkpoint", "no/such/c.txt", "--squares", "3", "tiles.txt"},
         "--checkpoint no/such/c.txt: cannot be written"},
        {{"--checkpoint", "tiles.txt", "--squares", "3", "tiles.txt"},
         "--checkpoint tiles.txt: cannot be written"},
    };
    for (const Case& c : cases) {
        // The tile text is valid, so a failure here comes from the arguments.
        const TilesRun run = runTiles(monomerDimer, c.arguments);
        // 64 is the conventional exit status for a usage error (EX_USAGE). It keeps these apart
        // from runs that started properly and then failed, which end with 1.
        EXPECT_EQ(run.result.exitStatus, 64) << c.named;
        EXPECT_NE(run.result.errors.find(c.named), std::string::npos)
            << c.named << ": " << run.result.errors;
        EXPECT_EQ(run.result.output, "");
    }
}

TEST(TilesCountModeTest, TheFiguresComeFirstAndTheHelpTellsTheModes) {
    // The figures go to the error stream, which leaves the standard output to the count lines.
    // Width 4 gives 2^4 = 16 slots, one for each pattern of covered cells in a column.
    const TilesRun run = runTiles(monomerDimer, {"--turn", "--count", "2", "tiles.txt", "4"});
    EXPECT_NE(run.result.errors.find("tiles.txt, width 4: "), std::string::npos);
    // One prime for the bound on the counts, one more that checks them.
    EXPECT_NE(run.result.errors.find(" frontiers (dense, 16 slots), 2 primes, about "),
              std::string::npos)
        << run.result.errors;
    // The notice has to be the last thing written, since it can hold only once all counts have
    // been rebuilt and compared.
    EXPECT_TRUE(run.result.errors.ends_with(
        "tiles.txt, every count checked: rebuilt from the primes its bound needs, it has its "
        "residue modulo one prime more\n"))
        << run.result.errors;
    // The tile file is empty and not named among the arguments: the help needs no input.
    const TilesRun help = runTiles("", {"--help"});
    for (const char* flag :
         {"--count N", "--squares N", "--table M N", "--bfile FILE", "--threads N"}) {
        EXPECT_NE(help.result.output.find(flag), std::string::npos) << flag;
    }
    // --help and --version answer a count mode's command line too.
    const TilesRun countHelp = runTiles("", {"--count", "5", "--help"});
    // The command line has neither a tile file nor a width, so the help must be answered before
    // the arguments are counted.
    EXPECT_EQ(countHelp.result.exitStatus, 0);
    EXPECT_EQ(countHelp.result.output, help.result.output);
    const TilesRun version = runTiles("", {"--squares", "3", "--version", "tiles.txt"});
    EXPECT_EQ(version.result.exitStatus, 0);
    // rfind with position 0 can match only at the start, so this tests for a prefix and leaves the
    // version itself open.
    EXPECT_EQ(version.result.output.rfind("kelvorant-tiles ", 0), 0u) << version.result.output;
}

}  // namespace
