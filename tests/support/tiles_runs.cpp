/*
 * Runs the generator executable on a tile text and turns the printed text of such runs into exact
 * integers. Each run works inside one folder where the tile text is written first, and
 * columnSystemCounts starts a second process in that same folder because it reads the strip.gf the
 * first one left there. Bad output or a failed run is recorded as a failed expectation and the
 * functions still return.
 */
#include "support/tiles_runs.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

TilesRun runTilesIn(const std::filesystem::path& folder, const std::string& tileText,
                    const std::vector<std::string>& arguments, ProcessOptions options,
                    const ProcessControls& controls) {
    writeFile(folder / "tiles.txt", tileText);
    // options is a by-value copy, so replacing its working directory leaves the caller's object
    // alone.
    options.workingDirectory = folder;
    return {runExecutable(tilesGenerator(), "", options, arguments, controls), folder};
}

TilesRun runTiles(const std::string& tileText, const std::vector<std::string>& arguments,
                  const ProcessOptions& options, const ProcessControls& controls) {
    return runTilesIn(makeScratchFolder(), tileText, arguments, options, controls);
}

std::vector<mpz_class> bFileValues(const std::string& text) {
    std::vector<mpz_class> values;
    std::istringstream in(text);
    std::string index, value;
    while (in >> index >> value) {
        // The size before the append is the index due next: the third line must start with exactly
        // "2".
        EXPECT_EQ(index, std::to_string(values.size())) << text;
        values.emplace_back(value);
    }
    return values;
}

std::vector<mpz_class> printedSeriesCounts(const std::string& output, int longest) {
    std::vector<mpz_class> counts(static_cast<std::size_t>(longest) + 1, 0);
    const std::string marker = "The series expansion of the generating function is:\n\n";
    const std::size_t at = output.find(marker);
    EXPECT_NE(at, std::string::npos) << output;
    // EXPECT_NE does not stop the function, so this return keeps npos out of the arithmetic below.
    if (at == std::string::npos) {
        return counts;
    }
    const std::size_t from = at + marker.size();
    // When no newline follows, find gives npos and substr cuts the huge length down to the rest of
    // the output.
    const std::string line = output.substr(from, output.find('\n', from) - from);
    const std::regex term(R"(([+-]?[0-9]+)\*t\^([0-9]+))");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), term);
         it != std::sregex_iterator(); ++it) {
        const std::string coefficient = (*it)[1].str();
        // GMP's parser rejects a leading '+', so "+12*t^3" is stored as 12 in counts[3], while a
        // '-' stays.
        counts[std::stoul((*it)[2])] =
            mpz_class(coefficient.front() == '+' ? coefficient.substr(1) : coefficient);
    }
    return counts;
}

ColumnSystemCounts columnSystemCounts(const std::string& tileText, int width,
                                      const std::vector<std::string>& flags, int longest) {
    std::vector<std::string> arguments = flags;
    arguments.insert(arguments.end(), {"tiles.txt", std::to_string(width), "strip.gf"});
    const TilesRun generated = runTiles(tileText, arguments);
    EXPECT_EQ(generated.result.exitStatus, 0) << generated.result.errors;
    ProcessOptions options;
    options.workingDirectory = generated.folder;
    const ProcessResult run = runExecutable(
        kelvorantExecutable(), "", options,
        {"--exact", "--order", std::to_string(longest), "strip.gf", "auto", "results"});
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    return {printedSeriesCounts(run.output, longest), generated.result.errors};
}
