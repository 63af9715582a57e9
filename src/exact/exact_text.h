// The report's text of an exact series.
#pragma once

#include <string>

#include "exact/exact_run.h"

// The report's series text of an exact x1 of the system (its kind 't' adds the powers
// of w, by its w factor), ending with a line feed.
std::string exactSeriesText(const ExactSeries& series, const SystemView& system);
