// The one command line of kelvorant-tiles and kelvorant-tiles-mpi, read in the
// process: options in any order before TILES, an option its mode does not use or an
// empty value refused naming what is wrong, and each program's --help listing exactly
// the options it takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/tiles/tiles_help.h"
#include "programs/tiles/tiles_parser.h"

namespace {

// Checks how a list of words becomes a ParsedTiles: parse puts the program's name in front, lays
// the words out as an argv and hands them to parseTilesArguments, so no process is started.
// Several tests are tables whose rows pair the words with the values or message parts expected.
// The action is what tells a run, whose arguments are then compared, from a usage error, whose
// fault is. The last test holds the help text against the option rows in both directions, with
// listedOptions reading the names back out of the text.
ParsedTiles parse(const TilesProgram& program, std::vector<std::string> words) {
    // The name goes in before any pointer is taken: inserting it later would move the strings and
    // leave argv dangling.
    words.insert(words.begin(), program.name);
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    // The closing null mirrors what main receives; the count passed on comes from words and so
    // leaves it out.
    argv.push_back(nullptr);
    return parseTilesArguments(program, static_cast<int>(words.size()), argv.data());
}

TEST(TilesParserTest, OptionsComeInAnyOrderBeforeTheTileFile) {
    struct Case {
        std::vector<std::string> words;
        TilesMode mode;
        int width;
        int length;
    };
    // Which field a number lands in depends on the mode. --table M N fills width and length in
    // that order; --count gives the length and the word after TILES the width; --squares 4 sets
    // the length and leaves the width 0; --entropy 5 sets the width. --tu is accepted as a short
    // form of --turn, and --turn may even stand between the two numbers of --table.
    const Case cases[] = {
        {{"--table", "6", "9", "--turn", "L.txt"}, TilesMode::table, 6, 9},
        {{"--turn", "--table", "6", "9", "L.txt"}, TilesMode::table, 6, 9},
        {{"--table", "6", "--turn", "9", "L.txt"}, TilesMode::table, 6, 9},
        {{"--count", "5", "--turn", "L.txt", "3"}, TilesMode::strip, 3, 5},
        {{"--turn", "--count=5", "L.txt", "3"}, TilesMode::strip, 3, 5},
        {{"--tu", "--squares", "4", "L.txt"}, TilesMode::squares, 0, 4},
        {{"--turn", "L.txt", "3"}, TilesMode::system, 3, 0},
        {{"--sample", "7", "--turn", "--seed", "2", "L.txt", "3"}, TilesMode::sample, 3, 7},
        {{"--turn", "--list", "L.txt"}, TilesMode::list, 0, 0},
        {{"--growth", "--turn", "L.txt", "4"}, TilesMode::growth, 4, 0},
        {{"--turn", "--entropy", "5", "L.txt"}, TilesMode::entropy, 5, 0},
    };
    for (const Case& c : cases) {
        const ParsedTiles parsed = parse(tilesProgram(), c.words);
        // Ends the test at the first row that is refused, since the fields compared below mean
        // nothing without a run.
        ASSERT_EQ(parsed.action, TilesAction::run) << c.words[0] << ": " << parsed.fault.message;
        EXPECT_EQ(parsed.arguments.mode, c.mode) << c.words[0];
        EXPECT_TRUE(parsed.arguments.flags.turn) << c.words[0];
        EXPECT_EQ(parsed.arguments.tilePath, "L.txt") << c.words[0];
        EXPECT_EQ(parsed.arguments.width, c.width) << c.words[0];
        EXPECT_EQ(parsed.arguments.length, c.length) << c.words[0];
    }
}

TEST(TilesParserTest, TheRecordHoldsEveryValue) {
    const ParsedTiles count = parse(
        tilesProgram(),
        {"--count", "8", "--bfile", "b.txt", "--threads", "3", "--max-states", "99", "t.txt", "2"});
    ASSERT_EQ(count.action, TilesAction::run) << count.fault.message;
    EXPECT_EQ(count.arguments.bfilePath, "b.txt");
    EXPECT_EQ(count.arguments.threads, 3u);
    EXPECT_EQ(count.arguments.maxStates, 99u);
    // With no mode option the program writes a system, and a third plain word is then the output
    // file.
    const ParsedTiles system = parse(tilesProgram(), {"--max-states", "7", "t.txt", "2", "o.gf"});
    ASSERT_EQ(system.action, TilesAction::run) << system.fault.message;
    EXPECT_EQ(system.arguments.maxStates, 7u);
    EXPECT_EQ(system.arguments.outputPath, "o.gf");
    const ParsedTiles sample =
        parse(tilesProgram(), {"--sample", "4", "--seed", "11", "--svg", "p.svg", "t.txt", "2"});
    ASSERT_EQ(sample.action, TilesAction::run) << sample.fault.message;
    EXPECT_EQ(sample.arguments.seed, 11u);
    EXPECT_EQ(sample.arguments.svgPath, "p.svg");
    // "--" ends the options: a tile file may begin with a dash.
    const ParsedTiles dashed = parse(tilesProgram(), {"--count", "2", "--", "-t.txt", "2"});
    ASSERT_EQ(dashed.action, TilesAction::run) << dashed.fault.message;
    EXPECT_EQ(dashed.arguments.tilePath, "-t.txt");
}

TEST(TilesParserTest, UsageErrorsNameWhatIsWrong) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> named;  // each in the message
    };
    // Each part is searched for on its own, so the order of the names in the message is free. --s
    // fits several options and is refused, whereas --tu above fits one. An empty value must be
    // caught both as a separate word and after an equals sign, as in --svg=. The -1 after --table
    // 3 is read as the value of N, not as an unknown option.
    const Case cases[] = {
        // An option that the mode does not use: both named.
        {{"--seed", "3", "--count", "3", "t.txt", "2"}, {"--seed", "--count"}},
        {{"--bfile", "b.txt", "--growth", "t.txt", "2"}, {"--bfile", "--growth"}},
        {{"--threads", "2", "--list", "t.txt"}, {"--threads", "--list"}},
        {{"--bfile", "b.txt", "t.txt", "2"}, {"--bfile", "writing a system"}},
        {{"--count", "3", "--squares", "3", "t.txt"}, {"--squares", "--count"}},
        {{"--list", "--sample", "3", "t.txt"}, {"--sample", "--list"}},
        // Empty values, in every mode that takes them.
        {{"--entropy", "3", "--svg", "", "t.txt"}, {"--svg '': the file name is empty"}},
        {{"--sample", "3", "--svg=", "t.txt", "2"}, {"--svg '': the file name is empty"}},
        {{"--table", "3", "3", "--bfile", "", "t.txt"}, {"--bfile '': the file name is empty"}},
        {{"--squares", "", "t.txt"}, {"--squares ''"}},
        {{"--count", "2", "--threads", "", "t.txt", "2"}, {"--threads ''"}},
        {{"--max-states", "", "t.txt", "2"}, {"--max-states ''"}},
        {{"--sample", "2", "--seed", "", "t.txt", "2"}, {"--seed ''"}},
        {{"", "2"}, {"TILES '': the file name is empty"}},
        {{"--count", "2", "", "2"}, {"TILES '': the file name is empty"}},
        {{"t.txt", "2", ""}, {"OUT.gf '': the file name is empty"}},
        // Words that are not options, or options after TILES.
        {{"--s", "3", "t.txt", "2"}, {"'--s' is ambiguous", "--sample", "--squares"}},
        {{"--turn=yes", "t.txt", "2"}, {"'--turn' takes no value"}},
        {{"--table", "3", "3", "t.txt", "--turn"}, {"'--turn' comes after the arguments"}},
        {{"--table", "3"}, {"wrong number of arguments (--table M N TILES)"}},
        {{"--table", "3", "-1", "t.txt"}, {"--table's N '-1' is not a whole number from 0 to"}},
        {{"--sample"}, {"missing value '--sample'"}},
    };
    for (const Case& c : cases) {
        const ParsedTiles parsed = parse(tilesProgram(), c.words);
        ASSERT_EQ(parsed.action, TilesAction::usageError) << c.named[0];
        // The status is the same 64 whatever the mistake was.
        EXPECT_EQ(parsed.fault.status, 64) << c.named[0];
        for (const std::string& named : c.named) {
            EXPECT_NE(parsed.fault.message.find(named), std::string::npos)
                << named << ": " << parsed.fault.message;
        }
    }
}

TEST(TilesParserTest, HelpAndVersionAnswerWhateverElseIsGiven) {
    // Without --help or --version these lines would be usage errors: --count lacks its tile file,
    // --bfile does not go with writing a system, and --growth does not run over MPI.
    EXPECT_EQ(parse(tilesProgram(), {"--count", "5", "--help"}).action, TilesAction::showHelp);
    EXPECT_EQ(parse(tilesProgram(), {"--bfile", "x", "--version", "t.txt"}).action,
              TilesAction::showVersion);
    EXPECT_EQ(parse(tilesMpiProgram(), {"--growth", "--help"}).action, TilesAction::showHelp);
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test.
    EXPECT_EQ(tilesVersionText(tilesMpiProgram()).rfind("kelvorant-tiles-mpi ", 0), 0u);
}

TEST(TilesParserTest, TheMpiRunnerTakesTheRectangleCountsAlone) {
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--count", "3", "--turn", "t.txt", "3"},
          std::vector<std::string>{"--squares", "3", "--turn", "t.txt"},
          std::vector<std::string>{"--table", "3", "3", "--turn", "t.txt"}}) {
        const ParsedTiles parsed = parse(tilesMpiProgram(), words);
        EXPECT_EQ(parsed.action, TilesAction::run) << words[0] << ": " << parsed.fault.message;
    }
    struct Case {
        std::vector<std::string> words;
        std::string named;
    };
    // An empty list leaves just the program's name and is told that a count mode is missing, while
    // t.txt 4 is understood as writing a system and refused as that. --by-tile is refused although
    // the --count beside it does run over MPI.
    const Case cases[] = {
        {{"--growth", "t.txt", "4"}, "--growth does not run over MPI"},
        {{"--entropy", "3", "t.txt"}, "--entropy does not run over MPI"},
        {{"--list", "t.txt"}, "--list does not run over MPI"},
        {{"t.txt", "4"}, "writing a system does not run over MPI"},
        {{}, "no count mode given"},
        {{"--count", "3", "--svg", "x.svg", "t.txt", "2"}, "--svg"},
        {{"--region", "b.txt", "t.txt"}, "--region does not run over MPI"},
        {{"--count", "3", "--by-tile", "1", "t.txt", "2"}, "--by-tile does not run over MPI"},
    };
    for (const Case& c : cases) {
        const ParsedTiles parsed = parse(tilesMpiProgram(), c.words);
        EXPECT_EQ(parsed.action, TilesAction::usageError) << c.named;
        EXPECT_NE(parsed.fault.message.find(c.named), std::string::npos) << parsed.fault.message;
    }
}

// The options a program's --help lists: the words after two blanks at the start of
// a line that begin with "--".
std::vector<std::string> listedOptions(const std::string& help) {
    std::vector<std::string> names;
    std::size_t at = 0;
    while ((at = help.find("\n  --", at)) != std::string::npos) {
        // Skips the newline and the two blanks. For a match at 0 on "\n  --turn ", from is 3 and
        // the blank is at 9, so the name is the 6 characters of --turn. A more deeply indented
        // line does not match, as its third blank stands where the dash is sought.
        const std::size_t from = at + 3;
        names.push_back(help.substr(from, help.find_first_of(" \n", from) - from));
        at = from;
    }
    return names;
}

TEST(TilesParserTest, EachHelpListsTheOptionsItsProgramTakes) {
    for (const TilesProgram* program : {&tilesProgram(), &tilesMpiProgram()}) {
        const std::string help = tilesHelpText(*program);
        const std::vector<std::string> listed = listedOptions(help);
        // With an empty list the loop over listed names would pass without checking anything.
        EXPECT_FALSE(listed.empty());
        for (const OptionRow& row : tilesOptionRows()) {
            const bool taken = (row.modes & program->modes) != 0 && programTakes(*program, row);
            // The section's number picks a bit in the program's mask: section 2 is looked up as 1
            // << 2 = 4. An option in a section that this help leaves out may be taken without
            // being listed.
            const bool shown = (program->sections & (1u << static_cast<int>(row.section))) != 0;
            // The blank or newline after the name keeps a longer option from standing in for a
            // shorter one: --entropy-cylinders does not prove that --entropy is listed.
            const bool inHelp =
                help.find(std::string("\n  ") + row.name + " ") != std::string::npos ||
                help.find(std::string("\n  ") + row.name + "\n") != std::string::npos;
            // Fails just when an option is taken and its section shown, yet its name is not in the
            // help.
            EXPECT_TRUE(!taken || !shown || inHelp) << program->name << " " << row.name;
        }
        for (const std::string& name : listed) {
            // The reverse direction: a listed name needs at least one row of that name that the
            // program takes, or the help promises an option that would be refused.
            bool taken = false;
            for (const OptionRow& row : tilesOptionRows()) {
                taken = taken || (name == row.name && (row.modes & program->modes) != 0 &&
                                  programTakes(*program, row));
            }
            EXPECT_TRUE(taken) << program->name << " --help lists " << name;
        }
    }
    const std::string mpi = tilesHelpText(tilesMpiProgram());
    for (const char* absent :
         {"--growth", "--entropy", "--svg", "--list", "--sample", "--region", "--by-tile"}) {
        // Nothing closes the name here, so --entropy rules out --entropy-cylinders as well.
        EXPECT_EQ(mpi.find(std::string("\n  ") + absent), std::string::npos) << absent;
    }
    EXPECT_NE(mpi.find("\n                    kelvorant-tiles-mpi --table M N [OPTIONS] TILES\n"),
              std::string::npos)
        << mpi;
}

}  // namespace
