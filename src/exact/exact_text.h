#pragma once

#include <string>

#include "exact/exact_run.h"

// The report's series text of an exact x1, ending with a line feed.
std::string exactSeriesText(const ExactSeries& series);
