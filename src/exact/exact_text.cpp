#include "exact/exact_text.h"

std::string exactSeriesText() { return "0\n"; }
