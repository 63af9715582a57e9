// How kelvorant-tiles words a refusal at the frontier limit: the problem, then the
// option that sets the limit.
#pragma once

#include <string>

// "PROBLEM; --max-states sets the limit (by default what the memory holds)".
inline std::string withFrontierOption(const std::string& problem) {
    return problem + "; --max-states sets the limit (by default what the memory holds)";
}
