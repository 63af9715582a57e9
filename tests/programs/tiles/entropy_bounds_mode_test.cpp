// --entropy's bounds as a user sees them: the lines of both bounds or why there is
// none, --entropy-cylinders, the estimate's check, and the picture rendered by
// rsvg-convert.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>

#include "support/process.h"
#include "support/tile_texts.h"
#include "support/tiles_runs.h"

namespace {

// Runs the tiles program on small tile texts in a scratch folder and checks what --entropy prints,
// draws and refuses. The first test goes from fixed phrases for single cases to a numeric check,
// where the printed interval must hold a known entropy, and then to weights that must give no
// bound. The second has the program write an SVG, reads its labels back through textsOf, and ends
// with a PNG whose size is read from the raw bytes.
const std::string squaresAlone = "##\n##\n";

// G is Catalan's constant, and G/π is the known entropy per cell of domino tilings of the plane,
// so a correct interval must contain it.
constexpr long double dominoEntropy = 0.29156090403081878013L;  // G/π

TEST(EntropyBoundsModeTest, TheEntropyModePrintsBothBoundsOrWhyNot) {
    struct Case {
        std::string text;
        std::vector<std::string> arguments;
        const char* printed;
    };
    // A limit of 3 leaves no even circumference of at least 4, so there is no upper bound. In the
    // second case MAXWIDTH 6 would reach 4, but --entropy-cylinders 3 takes precedence, which is
    // why the advice there names that option alone.
    const Case cases[] = {
        {dominoes,
         {"--entropy", "3", "tiles.txt"},
         "Entropy upper bound: none: no even cylinder of circumference 4 or more was "
         "computed; MAXWIDTH 4 (or --entropy-cylinders 4) gives one\n"},
        {dominoes,
         {"--entropy", "6", "--entropy-cylinders", "3", "tiles.txt"},
         "Entropy upper bound: none: no even cylinder of circumference 4 or more was "
         "computed; --entropy-cylinders 4 gives one\n"},
        {"#.\n##\n",
         {"--turn", "--entropy", "5", "tiles.txt"},
         "Entropy upper bound: none: the width transfer is not known to be symmetric"},
        {squaresAlone,
         {"--entropy", "10", "tiles.txt"},
         "Estimate check: the extrapolation in 1/W^2 gives 0.015, beyond its own error"},
        {dominoes,
         {"--entropy", "4", "--entropy-cylinders", "8", "tiles.txt"},
         "Upper bound from: log(λ_8)/8 of the cylinder of circumference 8"},
        {dominoes,
         {"--entropy", "4", "--entropy-cylinders", "8", "tiles.txt"},
         "strips of width 1 to 4, cylinders of circumference 3 to 8\n"},
    };
    const std::filesystem::path folder = makeScratchFolder();
    for (const Case& c : cases) {
        const ProcessResult run = runTilesIn(folder, c.text, c.arguments).result;
        ASSERT_EQ(run.exitStatus, 0) << run.errors;
        EXPECT_NE(run.output.find(c.printed), std::string::npos) << run.output;
        // A missing upper bound must not take the lower one with it; the leading newline ties the
        // match to the start of a line.
        EXPECT_NE(run.output.find("\nEntropy lower bound: "), std::string::npos);
    }
    const ProcessResult run = runTilesIn(folder, dominoes, {"--entropy", "12", "tiles.txt"}).result;
    std::smatch found;
    // [^]* crosses line ends, which a plain dot does not. Groups 1 and 2 are the two bounds, 3 and
    // 4 the ends of the interval, 5 the digit count.
    ASSERT_TRUE(std::regex_search(run.output, found,
                                  std::regex("\nEntropy lower bound: (\\S+)\n[^]*"
                                             "\nEntropy upper bound: (\\S+)\n[^]*"
                                             "\nEntropy: \\[(\\S+), (\\S+)\\] \\(([0-9]+) "
                                             "certain digits\\)\n")))
        << run.output;
    // Compared as text, so both places must print the same digits, not merely close values.
    EXPECT_EQ(found[1].str(), found[3].str());
    EXPECT_EQ(found[2].str(), found[4].str());
    EXPECT_LE(std::stold(found[3].str()), dominoEntropy);
    EXPECT_GE(std::stold(found[4].str()), dominoEntropy);
    EXPECT_EQ(found[5].str(), "2");
    // The proofs need every weight positive: a weight of 0 or less gives no bound.
    for (const char* weighted : {"weight 0\n#\n\n##\n\n#\n#\n", "weight -1\n#\n\n##\n\n#\n#\n"}) {
        const ProcessResult refused =
            runTilesIn(folder, weighted, {"--entropy", "6", "tiles.txt"}).result;
        EXPECT_EQ(refused.exitStatus, 1) << weighted;
        EXPECT_NE(refused.errors.find("every weight positive"), std::string::npos)
            << refused.errors;
        EXPECT_EQ(refused.output.find("bound"), std::string::npos) << refused.output;
    }
}

// The picture's texts, each with its x.
std::vector<std::pair<double, std::string>> textsOf(const std::string& svg) {
    std::vector<std::pair<double, std::string>> texts;
    // The pattern expects exactly these attributes in this order, so a change in how the SVG is
    // written shows up as missing labels.
    const std::regex element(
        "<text x=\"([0-9.]+)\" y=\"[0-9.]+\" text-anchor=\"[a-z]+\">([^<]*)</text>");
    for (auto i = std::sregex_iterator(svg.begin(), svg.end(), element);
         i != std::sregex_iterator(); ++i) {
        texts.push_back({std::stod((*i)[1].str()), (*i)[2].str()});
    }
    return texts;
}

TEST(EntropyBoundsModeTest, ThePictureShowsBothBoundsTheirIntervalAndRendersWithRsvg) {
    const std::filesystem::path folder = makeScratchFolder();
    const ProcessResult run =
        runTilesIn(folder, monomerDimers, {"--entropy", "10", "--svg", "figure.svg", "tiles.txt"})
            .result;
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    const std::string svg = readFile(folder / "figure.svg");
    for (const char* shown :
         {"lower bound 0.66279", "upper bound 0.66279", "estimate 0.66279",
          "stroke-dasharray=\"9 5\"", "stroke-dasharray=\"2 3\"", "(log scale)", "<polyline"}) {
        EXPECT_NE(svg.find(shown), std::string::npos) << shown;
    }
    // Round ticks: every label of a number is 1, 2 or 5 times a power of 10 apart
    // from its neighbours; the legend lies right of the panels, over no line.
    std::set<std::string> labels;
    for (const auto& [x, content] : textsOf(svg)) {
        labels.insert(content);
        if (content.starts_with("lower bound") || content.starts_with("upper bound")) {
            EXPECT_GT(x, 90.0 + 520.0) << content;
        }
    }
    for (const char* tick : {"0.0", "0.1", "0.5", "0.60", "1e-8", "1e-5", "1e-2", "0", "10"}) {
        EXPECT_EQ(labels.count(tick), 1u) << tick;
    }
    // The checks of the SVG have already run by now, so a missing converter skips the rendering
    // alone.
    if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "rsvg-convert is missing (apt-get install librsvg2-bin, or "
                        "scripts/install-deps.sh): the picture is not rendered";
    }
    const std::string command = "rsvg-convert '" + (folder / "figure.svg").string() + "' -o '" +
                                (folder / "figure.png").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string png = readFile(folder / "figure.png");
    // A PNG holds its width in bytes 16 to 19 and its height in bytes 20 to 23, so the reads below
    // need at least 24 bytes.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // Big-endian, as PNG stores it: 00 00 03 70 gives 3 * 256 + 112 = 880. Without the casts, a
    // byte of 128 or more would be negative where char is signed and would spoil the higher bits.
    const auto word = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) |
               (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) |
               static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(word(16), 880u) << "the picture's width";
    EXPECT_EQ(word(20), 820u) << "and height";
}

}  // namespace
