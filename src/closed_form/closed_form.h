// The generating function in closed form, x1 = P(t)/Q(t) in lowest terms: the
// preparation, which chooses the proof (the degree bound's 2D+1 exact coefficients of
// x1 for small systems, the identity P = Q*e + A(t)*P beyond), and the computation.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "closed_form/closed_form_records.h"
#include "exact/exact_run.h"

// For --rational: checks that the system in the run state allows the closed form and
// that the work is practical, and sets truncationOrder and iterationCount for the
// exact run of the first 2D+1 coefficients, and *plan. Returns false with a message
// in *problem.
bool prepareRationalRun(ClosedFormPlan& plan, std::string* problem);

// For --rational: the closed form's preparation. A system with 2D <= identityFirstOrder
// goes through prepareRationalRun; a larger one, every exponent of A(t) at least 1,
// by the identity, which iterates nothing (iterationCount becomes 0, whatever count
// was given) and needs no truncation order. Returns false with a message in *problem.
bool prepareClosedForm(ClosedFormPlan& plan, std::string* problem);

// Finds P/Q from the exact series of x1 and checks it, into result. Returns false
// with a message in *problem when no P/Q of the proven degrees fits (which a valid
// system never gives).
bool findRationalFunction(const ClosedFormPlan& plan, const ExactSeries& series,
                          RationalFunction& result, std::string* problem);

// The closed form of the prepared system in the run state: with the degree bound's
// plan, the exact run of `exact` and findRationalFunction; by the identity, the runs
// degree by degree on threadCount threads. Sets usedMemory. The observer, when set, is
// told each phase and how far it is. Returns false with a message in *problem, also
// when a stop is asked (stop_request.h).
bool computeClosedForm(const ClosedFormPlan& plan, const ExactPlan& exact,
                       RationalFunction& result, std::string* problem,
                       const ClosedFormProgress& progress = {});

// The whole closed form of the system the reader left in the run state, on the given
// number of threads, without the console: prepareClosedForm, the exact plan where
// the degree bound proves it, computeClosedForm. Sets threadCount and autoIterations
// (ITERATIONS is taken as auto) and leaves truncationOrder and iterationCount as they
// were. On failure *problem holds the text that the command line prints after
// "--rational: " (or after "No closed form was found: ").
bool closedFormOfSystem(std::int32_t threads, RationalFunction& result, std::string* problem);

// The report's text in place of the series, ending with a line feed: the fraction,
// its degrees, what proves it, and the growth it implies (growth.h).
std::string rationalReportText(const RationalFunction& result);
