#pragma once

#include <string>

// The report's series text of exactSeries, ending with a line feed.
std::string exactSeriesText();
