// The report: the series of the first unknown and the run figures, on the console
// and appended to the results file.
#pragma once

#include <string>

#include "iteration/packed.h"

// Writes the report on the console and appends it to resultsFileName. Returns false,
// after the whole console report and a message saying so, when the results could not
// be saved; the file is then left as it was.
bool writeResults();

// Writes the series to the console and appends the same text to *fileText.
void printSeries(const PackedPolynomial& polynomial, std::string* fileText);

// The series text of a polynomial, ending with a line feed, as printSeries writes it.
std::string seriesText(const PackedPolynomial& polynomial);
