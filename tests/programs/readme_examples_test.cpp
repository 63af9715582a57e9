// What the README shows of the shipped tools is what they are: the tiling that its
// kelvorant-tiles command draws, and the listing of examples/growth.py.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;

std::string readme() {
    return readFile(fs::path(KELVORANT_EXAMPLES_DIR).parent_path() / "README.md");
}

// The indented lines after the README's line "    $ COMMAND", without their indent.
std::vector<std::string> shownOutput(const std::string& text, const std::string& command) {
    std::vector<std::string> lines;
    const std::size_t at = text.find("    $ " + command + "\n");
    if (at == std::string::npos) {
        return lines;
    }
    std::istringstream rest(text.substr(text.find('\n', at) + 1));
    for (std::string line; std::getline(rest, line) && line.starts_with("    ");) {
        lines.push_back(line.substr(4));
    }
    return lines;
}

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
    const std::string text = readme();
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
