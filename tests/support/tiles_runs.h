// kelvorant-tiles run as its users run it, on a tile file written for the test, and
// the counts that its outputs and kelvorant's series print: the one way every test
// runs kelvorant-tiles on a tile text.
#pragma once

#include <gmpxx.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"

// A run of kelvorant-tiles and its working folder, which holds the tile file
// "tiles.txt" and whatever the run wrote there; the folder is kept.
struct TilesRun {
    ProcessResult result;
    std::filesystem::path folder;
};

// kelvorant-tiles with the arguments, run in `folder` (whatever options.workingDirectory
// says) once the tile text is written to folder/tiles.txt.
TilesRun runTilesIn(const std::filesystem::path& folder, const std::string& tileText,
                    const std::vector<std::string>& arguments, ProcessOptions options = {},
                    const ProcessControls& controls = {});

// The same in a fresh scratch folder.
TilesRun runTiles(const std::string& tileText, const std::vector<std::string>& arguments,
                  const ProcessOptions& options = {}, const ProcessControls& controls = {});

// The values of b-file lines "n a(n)", which must number n = 0, 1, ... in order (a
// failed expectation where they do not).
std::vector<mpz_class> bFileValues(const std::string& text);

// a(0..longest) from the "c*t^e" terms of the series that kelvorant prints; absent
// terms are zero, and a missing series is a failed expectation.
std::vector<mpz_class> printedSeriesCounts(const std::string& output, int longest);

// The column system that kelvorant-tiles writes for the tile text at the width (the
// flags before the tile file), read back by kelvorant --exact to t^longest: its counts
// and what kelvorant-tiles said on the standard error. Failed runs are failed
// expectations.
struct ColumnSystemCounts {
    std::vector<mpz_class> counts;  // a(0..longest)
    std::string generatorErrors;
};
ColumnSystemCounts columnSystemCounts(const std::string& tileText, int width,
                                      const std::vector<std::string>& flags, int longest);
