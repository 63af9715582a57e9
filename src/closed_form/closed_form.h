// The generating function in closed form, x1 = P(t)/Q(t) in lowest terms: the
// preparation, which chooses the proof (the degree bound's 2D+1 exact coefficients of
// x1 for small systems, the identity P = Q*e + A(t)*P beyond), and the computation.
#pragma once

#include <gmpxx.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "closed_form/closed_form_records.h"
#include "closed_form/identity_proof.h"
#include "exact/exact_run.h"

// What the closed form is asked for, beside the system.
struct ClosedFormOptions {
    bool autoIterations = true;   // ITERATIONS auto: as many as the proof needs
    std::int32_t iterations = 0;  // ITERATIONS given, when not auto
    std::int32_t threads = 1;     // below 1 counts as 1
    const std::atomic<bool>* stop = nullptr;  // the caller's stop request; null: never
    SeriesRunner runSeries = {};  // the identity's primes (identity_proof.h); empty: here
    ProofStepTimes* times = nullptr;  // the steps' wall times added here; null: not timed
    std::size_t runnerWidth = 1;  // the primes runSeries runs side by side (IdentitySearch)
};

// For --rational: checks that the system allows the closed form and that the work
// is practical on the options' threads, and sets *plan, its truncation order and
// iterations those of the exact run of the first 2D+1 coefficients. Returns false
// with a message in *problem.
bool prepareRationalRun(const SystemView& system, const ClosedFormOptions& options,
                        ClosedFormPlan& plan, std::string* problem);

// For --rational: the closed form's preparation. A system with 2D <= identityFirstOrder
// goes through prepareRationalRun; a larger one, every exponent of A(t) at least 1,
// by the identity, which iterates nothing (the plan's iterations are 0, whatever
// count was given) and needs no truncation order. Returns false with a message in
// *problem.
bool prepareClosedForm(const SystemView& system, const ClosedFormOptions& options,
                       ClosedFormPlan& plan, std::string* problem);

// The options of the exact run that the plan asks for (not by the identity).
ExactOptions exactRunOptions(const ClosedFormPlan& plan, const ClosedFormOptions& options);

// Finds P/Q from the exact series of x1 and checks it, into result. Returns false
// with a message in *problem when no P/Q of the proven degrees fits (which a valid
// system never gives), or when the stop request (null: never) ended the search.
bool findRationalFunction(const ClosedFormPlan& plan, const ExactSeries& series,
                          RationalFunction& result, std::string* problem,
                          const std::atomic<bool>* stop = nullptr);

// The closed form of the prepared system: with the degree bound's plan, the exact
// run of `exact` and findRationalFunction; by the identity, the runs degree by degree
// on the options' threads. Sets result.memoryFigure, the same for every thread count.
// The observer, when set, is told each phase and how far it is. Returns false with a
// message in *problem (also when the options' stop request ended it), and how it ended
// in result.end: stopped, or failed for the reason in result.failure.
bool computeClosedForm(const SystemView& system, const ClosedFormPlan& plan,
                       const ExactPlan& exact, const ClosedFormOptions& options,
                       RationalFunction& result, std::string* problem,
                       const ClosedFormProgress& progress = {});

// The report's text in place of the series, ending with a line feed: the fraction,
// its degrees, what proves it, and the growth it implies (growth.h).
std::string rationalReportText(const RationalFunction& result);
