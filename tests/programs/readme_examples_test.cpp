// What the README and the reference pages show of the shipped tools is what they are:
// every command shown as "    $ COMMAND" prints the lines shown after it, the tiling
// that the README's kelvorant-tiles command draws, and the listing of
// examples/growth.py.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;

fs::path sourceFolder() {
    return fs::path(KELVORANT_EXAMPLES_DIR).parent_path();
}

std::string readme() {
    return readFile(sourceFolder() / "README.md");
}

const std::string commandMark = "    $ ";

// The indented lines after the page's line "    $ COMMAND", without their indent, up
// to the next such command.
std::vector<std::string> shownOutput(const std::string& text, const std::string& command) {
    std::vector<std::string> lines;
    const std::size_t at = text.find(commandMark + command + "\n");
    if (at == std::string::npos) {
        return lines;
    }
    std::istringstream rest(text.substr(text.find('\n', at) + 1));
    for (std::string line; std::getline(rest, line) && line.starts_with("    ") &&
                           !line.starts_with(commandMark);) {
        lines.push_back(line.substr(4));
    }
    return lines;
}

// Every command a page shows, in the page's order.
std::vector<std::string> shownCommands(const std::string& text) {
    std::vector<std::string> commands;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(commandMark)) {
            commands.push_back(line.substr(commandMark.size()));
        }
    }
    return commands;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A copy of the examples, whose tile sets' folder is where the shown commands run and
// may write their files (the boards beside it, as ../boards).
fs::path tileSetsCopy() {
    const fs::path folder = makeScratchFolder();
    fs::copy(fs::path(KELVORANT_EXAMPLES_DIR), folder, fs::copy_options::recursive);
    return folder / "tiles";
}

// Runs a shown command with the shell, the build's programs first on the path.
ProcessResult runShown(const std::string& command, const fs::path& folder) {
    const char* searched = std::getenv("PATH");
    const std::string path = tilesGenerator().parent_path().string() + ":" +
                             kelvorantExecutable().parent_path().string() + ":" +
                             (searched != nullptr ? searched : "/usr/bin:/bin");
    ProcessOptions options;
    options.workingDirectory = folder;
    return runExecutable("/bin/sh", "", options, {"-c", "PATH='" + path + "'; " + command});
}

// The pages whose shown commands run in the tile sets' folder of a copy of examples.
class ShownCommandsTest : public testing::TestWithParam<const char*> {};

TEST_P(ShownCommandsTest, EveryCommandPrintsTheLinesShownAfterIt) {
    const std::string page = readFile(sourceFolder() / GetParam());
    const std::vector<std::string> commands = shownCommands(page);
    ASSERT_FALSE(commands.empty()) << GetParam();
    const fs::path folder = tileSetsCopy();
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const ProcessResult run = runShown(command, folder);
        ASSERT_EQ(run.exitStatus, 0) << run.errors;
        // The standard output's lines, then, where the page shows more, the standard
        // error's.
        const std::vector<std::string> shown = shownOutput(page, command);
        std::vector<std::string> printed = linesOf(run.output);
        if (shown.size() > printed.size()) {
            for (const std::string& line : linesOf(run.errors)) {
                printed.push_back(line);
            }
        }
        EXPECT_EQ(shown, printed);
    }
    fs::remove_all(folder.parent_path());
}

INSTANTIATE_TEST_SUITE_P(Pages, ShownCommandsTest,
                         testing::Values("README.md", "doc/kelvorant-tiles.md",
                                         "doc/entropy-bounds.md", "doc/growth-certificate.md"));

TEST(ReadmeExamplesTest, TheSampledTilingIsWhatTheCommandPrints) {
    const std::vector<std::string> shown =
        shownOutput(readme(), "kelvorant-tiles --turn --sample 9 --seed 5 l-trominoes.txt 4");
    ASSERT_EQ(shown.size(), 5u);
    ProcessOptions options;
    options.workingDirectory = fs::path(KELVORANT_EXAMPLES_DIR) / "tiles";
    const ProcessResult r =
        runExecutable(tilesGenerator(), "", options,
                      {"--turn", "--sample", "9", "--seed", "5", "l-trominoes.txt", "4"});
    ASSERT_EQ(r.exitStatus, 0) << r.errors;
    EXPECT_EQ(r.output, shown[0] + "\n" + shown[1] + "\n" + shown[2] + "\n" + shown[3] + "\n");
    EXPECT_EQ(r.errors, shown[4] + "\n");
}

TEST(ReadmeExamplesTest, TheGrowthListingIsTheShippedFile) {
    const std::string text = readFile(sourceFolder() / "doc" / "python.md");
    const std::size_t named = text.find("`examples/growth.py` counts");
    ASSERT_NE(named, std::string::npos);
    const std::size_t begin = text.find("```python\n", named);
    ASSERT_NE(begin, std::string::npos);
    const std::size_t first = begin + std::string("```python\n").size();
    const std::size_t end = text.find("```\n", first);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(text.substr(first, end - first),
              readFile(fs::path(KELVORANT_EXAMPLES_DIR) / "growth.py"));
}

}  // namespace
