// kelvorant-tiles refuses bad input with one message naming the file and the line,
// a nonzero status and no output file; an existing output is only ever replaced by a
// complete new one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/process.h"
#include "support/tile_texts.h"

namespace {

// Runs the real kelvorant-tiles in scratch folders and judges it by what a caller sees: exit
// status or signal, the two output streams, and the files left behind. A test writes tiles.txt,
// makes its folder the working directory so that messages show bare file names, and runs the
// program with its arguments. Refusals of bad input come as a table of these rows, where status 1
// goes with files and the systems built from them, and 64 with the command line. The other tests
// cover replacing an old output, the listing, limits on memory and file size, and the progress
// line.
struct Refusal {
    const char* name;
    std::string tiles;                   // the content of tiles.txt; "" with noFile
    std::vector<std::string> arguments;  // after the options; tiles.txt and out.gf by name
    std::string message;                 // the whole standard error
    int status;
    // Set where the run must find no tiles.txt: for the missing file and for the folder given in
    // its place.
    bool noFile = false;
};

TEST(TilesInputTest, BadInputIsRefusedWithoutOutput) {
    // Refusals about the content of the file start with this prefix; those about the command line
    // name the program alone.
    const std::string p = "kelvorant-tiles: tiles.txt: ";
    // 9007199254740993 is 2^53 + 1, the first weight past the limit. A tile of 40 columns on width
    // 3 needs (40 - 1) * 3 = 117 profile cells. The weight 134217728 is 2^27: two single cells
    // fill a column of width 2 and multiply to 2^54 = 18014398509481984, while three give 2^81,
    // past 64 bits, so that message has no number. The binary row passes its length 8 because its
    // last byte is a NUL, at which a plain literal would be cut.
    const Refusal cases[] = {
        {"bad character",
         "##\n#x\n",
         {"tiles.txt", "3", "out.gf"},
         p + "line 2: bad character 'x' in a picture (only '#' and '.' draw a tile)\n",
         1},
        {"leading blank",
         "; c\n ##\n",
         {"tiles.txt", "3", "out.gf"},
         p + "line 2: bad character (byte 0x20) in a picture (only '#' and '.' draw a tile)\n",
         1},
        {"weight without integer",
         "weight\n##\n",
         {"tiles.txt", "3", "out.gf"},
         p + "line 1: 'weight' needs an integer after it\n",
         1},
        {"weight fraction",
         "\nweight 1.5\n##\n",
         {"tiles.txt", "3", "out.gf"},
         p + "line 2: the weight '1.5' is not an integer\n",
         1},
        {"weight word",
         "weight two\n##\n",
         {"tiles.txt", "3", "out.gf"},
         p + "line 1: the weight 'two' is not an integer\n",
         1},
        {"weight too large",
         "weight 9007199254740993\n##\n",
         {"tiles.txt", "3", "out.gf"},
         p + "line 1: the weight 9007199254740993 does not fit: weights lie within -2^53..2^53\n",
         1},
        {"weight far too large",
         "weight -123456789012345678901234567890\n##\n",
         {"tiles.txt", "3", "out.gf"},
         p + "line 1: the weight -123456789012345678901234567890 does not fit: weights lie within "
             "-2^53..2^53\n",
         1},
        {"weight without picture",
         "##\n\nweight 2\n",
         {"tiles.txt", "3", "out.gf"},
         p + "line 3: the weight has no picture after it\n",
         1},
        {"two weights",
         "weight 2\nweight 3\n##\n",
         {"tiles.txt", "3", "out.gf"},
         p + "line 1: the weight has no picture after it\n",
         1},
        {"picture without cell",
         "##\n\n..\n...\n",
         {"tiles.txt", "3", "out.gf"},
         p + "line 3: the picture has no cell\n",
         1},
        {"empty file", "", {"tiles.txt", "3", "out.gf"}, p + "the file holds no tile\n", 1},
        {"comments only",
         "; nothing\n;\n\n",
         {"tiles.txt", "3", "out.gf"},
         p + "the file holds no tile\n",
         1},
        {"binary",
         std::string("\x7f"
                     "ELF\x02\x01\x01\x00",
                     8),
         {"tiles.txt", "3", "out.gf"},
         p + "line 1: bad character (byte 0x7f) in a picture (only '#' and '.' draw a tile)\n",
         1},
        {"width zero",
         "##\n",
         {"tiles.txt", "0", "out.gf"},
         "kelvorant-tiles: the width '0' is not an integer from 1 up\nTry 'kelvorant-tiles "
         "--help'.\n",
         64},
        {"width word",
         "##\n",
         {"tiles.txt", "three", "out.gf"},
         "kelvorant-tiles: the width 'three' is not an integer from 1 up\nTry 'kelvorant-tiles "
         "--help'.\n",
         64},
        {"width negative",
         "##\n",
         {"tiles.txt", "-2", "out.gf"},
         "kelvorant-tiles: the width '-2' is not an integer from 1 up\nTry 'kelvorant-tiles "
         "--help'.\n",
         64},
        {"width too large",
         "##\n",
         {"tiles.txt", "65", "out.gf"},
         "kelvorant-tiles: the width 65 is more than 64, the widest strip handled\nTry "
         "'kelvorant-tiles --help'.\n",
         64},
        {"missing file",
         "",
         {"tiles.txt", "3", "out.gf"},
         p + "cannot be read (No such file or directory)\n",
         1,
         true},
        {"unwritable output",
         "##\n",
         {"tiles.txt", "3", "no-such-folder/out.gf"},
         "kelvorant-tiles: no-such-folder/out.gf: cannot be written (No such file or directory)\n",
         1},
        {"profile too long",
         std::string(40, '#') + "\n",
         {"tiles.txt", "3", "out.gf"},
         p + "tiles 40 columns long on a strip of width 3 need profiles of 117 cells; at most 64 "
             "are handled\n",
         1},
        {"coefficient past 2^53",
         "weight 134217728\n#\n",
         {"tiles.txt", "2", "out.gf"},
         p + "a coefficient of the system would be 18014398509481984, beyond 2^53 in magnitude\n",
         1},
        {"coefficient past 2^63 (the refusal names the limit, 2^53)",
         "weight 134217728\n#\n",
         {"tiles.txt", "3", "out.gf"},
         p + "a coefficient of the system would pass 2^53 in magnitude\n",
         1},
        {"state limit",
         monomerDimers,
         {"--max-states", "100", "tiles.txt", "10", "out.gf"},
         p + "the profiles pass the limit of 100 states (reached 100 states and ",
         1},
        {"folder",
         "",
         {".", "3", "out.gf"},
         "kelvorant-tiles: .: cannot be read (it is a folder)\n",
         1,
         true},
        {"seed without sample",
         "##\n",
         {"--seed", "3", "tiles.txt", "3"},
         "kelvorant-tiles: --seed is the seed of --sample, which is not given\nTry "
         "'kelvorant-tiles --help'.\n",
         64},
        {"no argument",
         "##\n",
         {},
         "kelvorant-tiles: wrong number of arguments\nTry 'kelvorant-tiles --help'.\n",
         64},
        {"unknown option",
         "##\n",
         {"--bogus", "tiles.txt", "3"},
         "kelvorant-tiles: unknown option '--bogus'\nTry 'kelvorant-tiles --help'.\n",
         64},
        {"list with an output file",
         "##\n",
         {"--list", "tiles.txt", "3", "out.gf"},
         "kelvorant-tiles: --list prints the placements and writes no OUT.gf\nTry "
         "'kelvorant-tiles --help'.\n",
         64},
        {"list with a state limit",
         "##\n",
         {"--list", "--max-states", "5", "tiles.txt"},
         "kelvorant-tiles: --max-states limits the build of a system, which --list does not "
         "make\nTry 'kelvorant-tiles --help'.\n",
         64},
        {"empty picture file",
         "##\n",
         {"--sample", "3", "--svg", "", "tiles.txt", "3"},
         "kelvorant-tiles: --svg '': the file name is empty\nTry 'kelvorant-tiles --help'.\n",
         64},
        {"option after the arguments",
         "##\n",
         {"tiles.txt", "3", "--turn"},
         "kelvorant-tiles: the option '--turn' comes after the arguments; options go before "
         "TILES\nTry 'kelvorant-tiles --help'.\n",
         64},
    };
    for (const Refusal& c : cases) {
        // A new folder for each row keeps the count of leftover files below tied to this one run.
        const auto folder = makeScratchFolder();
        if (!c.noFile)
            writeFile(folder / "tiles.txt", c.tiles);
        ProcessOptions options;
        options.workingDirectory = folder;
        const ProcessResult r = runExecutable(tilesGenerator(), "", options, c.arguments);
        EXPECT_EQ(r.exitStatus, c.status) << c.name;
        // A message without a final newline is compared as a prefix. The state limit row uses
        // this: its text stops before the number of records reached, which the test leaves open.
        if (c.message.back() == '\n')
            EXPECT_EQ(r.errors, c.message) << c.name;
        else
            EXPECT_EQ(r.errors.substr(0, c.message.size()), c.message) << c.name;
        EXPECT_EQ(r.output, "") << c.name;
        // Counting whatever is not tiles.txt catches a partial output under its final name as well
        // as a temporary file under another.
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files += entry.path().filename() != "tiles.txt";
        EXPECT_EQ(files, 0u) << c.name << ": something was left in the folder";
    }
}

TEST(TilesInputTest, ExistingOutputIsReplacedOnlyByACompleteOne) {
    const auto folder = makeScratchFolder();
    writeFile(folder / "tiles.txt", "##\n#x\n");
    writeFile(folder / "out.gf", "old content\n");
    ProcessOptions options;
    options.workingDirectory = folder;
    EXPECT_EQ(runExecutable(tilesGenerator(), "", options, {"tiles.txt", "3", "out.gf"}).exitStatus,
              1);
    EXPECT_EQ(readFile(folder / "out.gf"), "old content\n");
    writeFile(folder / "tiles.txt", dominoes);
    const ProcessResult r =
        runExecutable(tilesGenerator(), "", options, {"tiles.txt", "2", "out.gf"});
    EXPECT_EQ(r.exitStatus, 0) << r.errors;
    EXPECT_EQ(r.errors,
              "kelvorant-tiles: tiles.txt, width 2: 2 unknowns, 3 records, "
              "profiles lumped under the reflection\n");
    // The records read x1 = 1 + t x1 + t x2 and x2 = t x1, hence x1 = 1/(1 - t - t^2): 1, 1, 2, 3,
    // 5 domino tilings of the strip of width 2. They are the 2 unknowns and 3 records of the
    // message above.
    EXPECT_EQ(readFile(folder / "out.gf"), "d 0 2\n1 1 (1,1)\n1 2 (1,1)\n2 1 (1,1)\n");
    // The keyword struct is needed because the POSIX function stat hides the type of the same
    // name.
    struct stat info {};
    ASSERT_EQ(stat((folder / "out.gf").c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IRUSR, 0u);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++files;
    // The two are tiles.txt and out.gf: neither the failed run nor the good one left a temporary
    // file.
    EXPECT_EQ(files, 2u);
}

TEST(TilesInputTest, StandardOutputListHelpAndVersion) {
    const auto folder = makeScratchFolder();
    // The last picture has no weight line and so gets weight 1; the 2 before it holds for its own
    // picture alone.
    writeFile(folder / "tiles.txt", "; L\n#.\n##\n\nweight 2\n##\n\n#\n#\n");
    ProcessOptions options;
    options.workingDirectory = folder;
    const ProcessResult list =
        runExecutable(tilesGenerator(), "", options, {"--list", "--turn", "tiles.txt"});
    EXPECT_EQ(list.exitStatus, 0);
    // The L gives four different placements under the quarter turns. Each domino turns into the
    // other, and equal placements are merged with their weights added, 2 + 1 = 3, which makes 4 +
    // 2 = 6 placements from 3 tiles.
    EXPECT_EQ(list.output,
              "; 6 placements from 3 tiles\n"
              "\nweight 1\n#.\n##\n"
              "\nweight 1\n##\n#.\n"
              "\nweight 1\n##\n.#\n"
              "\nweight 1\n.#\n##\n"
              "\nweight 3\n##\n"
              "\nweight 3\n#\n#\n");
    const ProcessResult toStdout = runExecutable(tilesGenerator(), "", options, {"tiles.txt", "1"});
    EXPECT_EQ(toStdout.exitStatus, 0);
    // Without --turn the flat domino of weight 2 is the one tile that fits a strip of width 1, as
    // the others are two rows high. The records give x1 = 1 + 2t x2 and x2 = t x1, so x1 = 1/(1 -
    // 2t^2).
    EXPECT_EQ(toStdout.output, "d 0 2\n1 2 (1,2)\n2 1 (1,1)\n");
    const ProcessResult help = runExecutable(tilesGenerator(), "", options, {"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.output.find("Usage: kelvorant-tiles [OPTIONS] TILES WIDTH [OUT.gf]"),
              std::string::npos);
    const ProcessResult version = runExecutable(tilesGenerator(), "", options, {"--version"});
    // The 16 characters are the program's name and a blank; the version after them is left open.
    EXPECT_EQ(version.output.substr(0, 16), "kelvorant-tiles ");
}

TEST(TilesInputTest, AStateSetTooLargeForTheMemoryStopsWithTheCountsReached) {
#ifdef KELVORANT_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#endif
    // Monomer-dimers of width 20 have 2^20 profiles and billions of records: far more
    // than 100 MB of address space hold. The default limit comes from that space.
    const auto folder = makeScratchFolder();
    writeFile(folder / "tiles.txt", monomerDimers);
    ProcessOptions options;
    options.workingDirectory = folder;
    options.addressSpaceLimit = std::size_t{100} << 20;
    const ProcessResult r =
        runExecutable(tilesGenerator(), "", options, {"tiles.txt", "20", "out.gf"});
    // Running out of memory has to end in an ordinary exit with a message, not in an abort or a
    // kill.
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitStatus, 1);
    // Which check trips first depends on how the space is used up, so three openings are accepted;
    // the test below then asks for the counts reached in whichever came.
    EXPECT_TRUE(
        r.errors.starts_with("kelvorant-tiles: tiles.txt: the profiles pass the limit of ") ||
        r.errors.starts_with("kelvorant-tiles: tiles.txt: the system outgrows the memory") ||
        r.errors.starts_with("kelvorant-tiles: tiles.txt: out of memory after "))
        << r.errors;
    EXPECT_NE(r.errors.find(" states and "), std::string::npos) << r.errors;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.gf"));
    // The single entry is tiles.txt, so no temporary file stays behind either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(TilesInputTest, NoProgressLineWhenTheStandardOutputIsNoTerminal) {
    // Monomer-dimers of width 14 take a good part of a second: long enough for the
    // line to be shown, were it shown with the output piped.
    const auto folder = makeScratchFolder();
    writeFile(folder / "tiles.txt", monomerDimers);
    ProcessOptions options;
    options.workingDirectory = folder;
    // Standard error is a terminal here and standard output a pipe, so a program that looked at
    // standard error alone would show the line and fail the test.
    options.standardErrorTerminal = true;
    const ProcessResult r = runExecutable(tilesGenerator(), "", options, {"tiles.txt", "14"});
    EXPECT_EQ(r.exitStatus, 0);
    // The closing summary counts unknowns and records, so the word "states " can serve as the mark
    // of a progress line.
    EXPECT_EQ(r.errors.find("states "), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("tiles.txt, width 14: "), std::string::npos) << r.errors;
    // Of the 2^14 = 16384 profiles, 2^7 = 128 are their own mirror image. Lumping the others in
    // pairs leaves (16384 + 128) / 2 = 8256 unknowns.
    EXPECT_EQ(r.output.substr(0, 8), "d 0 8256");
}

TEST(TilesInputTest, NoTilingButTheEmptyOneGivesAValidSystem) {
    const auto folder = makeScratchFolder();
    writeFile(folder / "tiles.txt", "#\n#\n");
    ProcessOptions options;
    options.workingDirectory = folder;
    const ProcessResult r = runExecutable(tilesGenerator(), "", options, {"tiles.txt", "3"});
    EXPECT_EQ(r.exitStatus, 0);
    // Upright dominoes cannot fill a column of 3 cells, so the strip of length 0 has the one
    // tiling. The record with coefficient 0 says just that, x1 = 1, and keeps the system from
    // having no record at all.
    EXPECT_EQ(r.output, "d 0 1\n1 1 (1,0)\n");
}

}  // namespace

namespace {

TEST(TilesInputTest, ASystemWhoseFileWouldPassTheSizeLimitIsRefusedBeforeAnyOfItIsWritten) {
    // Bars of 1 to 20 cells, each of weight 2^53, on a strip of width 1: twenty
    // coefficients of 2^53, each 4.2 million groups (58 MB) long in its record.
    std::string bars;
    // 2^53 is the largest weight accepted, so the refusal cannot come from the weights. The bars
    // differ in length, so none merge and no sum passes the coefficient limit. Twenty records of
    // about 58 MB come to some 1.17 GB, above 2^30 bytes = 1.07 GB.
    for (int length = 1; length <= 20; ++length) {
        bars += "weight 9007199254740992\n" + std::string(static_cast<std::size_t>(length), '#') +
                "\n\n";
    }
    const auto folder = makeScratchFolder();
    writeFile(folder / "tiles.txt", bars);
    ProcessOptions options;
    options.workingDirectory = folder;
    // The limit holds for a named file and for standard output alike; in the second case the empty
    // output shows that the size was known before the first byte was written.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"tiles.txt", "1", "out.gf"},
          std::vector<std::string>{"tiles.txt", "1"}}) {
        const ProcessResult r = runExecutable(tilesGenerator(), "", options, arguments);
        EXPECT_EQ(r.exitStatus, 1);
        // The number of bytes between the two checked ends of the message is left open.
        EXPECT_TRUE(r.errors.starts_with(
            "kelvorant-tiles: tiles.txt: the system's .gf file would take "))
            << r.errors;
        EXPECT_TRUE(r.errors.ends_with(" bytes, more than the limit of 2^30 (1 GiB)\n"))
            << r.errors;
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(folderContents(folder), std::set<std::string>{"tiles.txt"});
    }
}

}  // namespace
