// One call of the Python module against the core: the call reads its own system
// value from the text, runs the command line's run path with its own options and
// stop request, and touches no process-wide run state, so that calls on several
// threads run at once, each with its own results.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "closed_form/closed_form.h"
#include "closed_form/growth.h"
#include "exact/exact_run.h"
#include "poly/term.h"
#include "runtime/run_outcome.h"

enum class FaultKind {
    systemFile,    // the text is not a valid system file
    refused,       // the system cannot be run this way (the command line's refusal)
    noClosedForm,  // the closed form failed its check
    noGrowth       // the growth figures cannot be decided
};

// What went wrong, with the message the command line would give after "kelvorant: ",
// or that the call's stop request ended the computation (end stopped, the message
// stoppedProblem).
struct CallFault {
    RunEnd end = RunEnd::failed;
    FaultKind kind = FaultKind::systemFile;  // with RunEnd::failed
    std::string message;                     // "FILE: line L: PROBLEM" or "FILE: PROBLEM"
    std::int64_t line = 0;
};

struct SystemShape {
    std::int32_t unknowns = 0;
    std::int64_t records = 0;
    std::string notices;  // what the reader would write to the console, e.g. "The polinomial is 0"
};

// Reads the system; the reading ends early, with a stopped fault, once *stop is set
// (null: never).
bool inspectSystem(const std::string& text, const std::string& fileName,
                   const std::atomic<bool>* stop, SystemShape& shape, CallFault* fault);

// The run of `kelvorant --exact --order ORDER --threads THREADS FILE auto`: x1's exact
// terms of degree 0..order. The run ends early, with a stopped fault, once *stop is set
// (null: never).
bool seriesOfText(const std::string& text, const std::string& fileName, std::int64_t order,
                  std::int32_t threads, const std::atomic<bool>* stop, ExactSeries& series,
                  CallFault* fault);

// The run of `kelvorant --rational --threads THREADS FILE auto`, stopped as above.
bool closedFormOfText(const std::string& text, const std::string& fileName, std::int32_t threads,
                      const std::atomic<bool>* stop, RationalFunction& closedForm,
                      CallFault* fault);

// What the double iteration gives: x1's terms as the report prints them, and the
// memory figure of its report.
struct DoubleSeries {
    std::vector<TermValue> terms;  // in ascending order of exponent
    std::int64_t memoryFigure = 0;
};

// The run of `kelvorant --threads THREADS FILE ITERATIONS NAME` (the dialogue's run):
// `iterations` fixed-point iterations in double precision. The run ends early, with a
// stopped fault, once *stop is set (null: never), after the iteration under way.
bool doubleIterationOfText(const std::string& text, const std::string& fileName,
                           std::int32_t iterations, std::int32_t threads,
                           const std::atomic<bool>* stop, DoubleSeries& series,
                           CallFault* fault);

// The growth figures of a proven closed form P/Q (Q in lowest terms, Q[0] = 1); the
// fault names the file the closed form came from. Stopped as above.
bool growthOfFraction(const RationalFunction& closedForm, const std::string& fileName,
                      const std::atomic<bool>* stop, GrowthFigures& figures, CallFault* fault);
