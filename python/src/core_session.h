// One call of the Python module against the core: the system is read afresh from
// its text into the process-wide run state, the run is planned and computed, and
// the system is forgotten again, so that every call starts from the same state as a
// new process. The caller holds runStateLock() around each of these functions.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "closed_form/closed_form.h"
#include "closed_form/growth.h"
#include "exact/exact_run.h"

// The one lock over the run state: every call below runs under it.
std::mutex& runStateLock();

enum class FaultKind {
    systemFile,    // the text is not a valid system file
    refused,       // the system cannot be run this way (the command line's refusal)
    noClosedForm,  // the closed form failed its check
    noGrowth,      // the growth figures cannot be decided
    stopped        // stopRequested ended the computation
};

// What went wrong, with the message the command line would give after "kelvorant: ".
struct CallFault {
    FaultKind kind = FaultKind::systemFile;
    std::string message;  // "FILE: line L: PROBLEM" or "FILE: PROBLEM"
    std::int64_t line = 0;
};

struct SystemShape {
    std::int32_t unknowns = 0;
    std::int64_t records = 0;
    std::string notices;  // what the reader wrote to the console, e.g. "The polinomial is 0"
};

// Reads the system and forgets it again.
bool inspectSystem(const std::string& text, const std::string& fileName, SystemShape& shape,
                   CallFault* fault);

// The run of `kelvorant --exact --order ORDER --threads THREADS FILE auto`: x1's exact
// terms of degree 0..order.
bool seriesOfText(const std::string& text, const std::string& fileName, std::int64_t order,
                   std::int32_t threads, ExactSeries& series, CallFault* fault);

// The run of `kelvorant --rational --threads THREADS FILE auto`.
bool closedFormOfText(const std::string& text, const std::string& fileName, std::int32_t threads,
                       RationalFunction& closedForm, CallFault* fault);

// The growth figures of a proven closed form P/Q (Q in lowest terms, Q[0] = 1); the
// fault names the file the closed form came from.
bool growthOfFraction(const RationalFunction& closedForm, const std::string& fileName,
                      GrowthFigures& figures, CallFault* fault);
