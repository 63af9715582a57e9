// The report: the series of the first unknown and the run figures, on the console
// and appended to the results file.
#pragma once

#include <string>

#include "iteration/packed.h"

// Writes the report, with the given text of x1 (seriesText, or the exact mode's or
// the closed form's), on the console and appends it to resultsFileName. Returns
// false, after the whole console report and a message saying so, when the results
// could not be saved; the file is then left as it was.
bool writeResults(const std::string& series);

// The report's series text of a polynomial, ending with a line feed.
std::string seriesText(const PackedPolynomial& polynomial);
