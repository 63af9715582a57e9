// One run path per mode, for every front end (kelvorant, kelvorant-mpi, the Python
// module): the options checked against the system (the order, ITERATIONS auto), the
// run planned (the closed form's preparation, the exact plan unless the identity
// proves it) and the closed form computed. Nothing here reads or writes the run
// state; the programs copy their options in and the figures out.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "closed_form/closed_form.h"
#include "exact/exact_run.h"
#include "runtime/run_outcome.h"
#include "system/system_value.h"

// What a run is asked for, as the command line gives it.
struct RunOptions {
    bool exact = false;                  // --exact (or --rational): integer coefficients
    bool rational = false;               // --rational: the closed form P/Q
    bool autoIterations = false;         // ITERATIONS given as "auto"
    std::int32_t iterations = 0;         // ITERATIONS, when not auto
    std::int64_t truncationOrder = -1;   // --order N; -1: none
    std::int32_t threads = 1;
    const std::atomic<bool>* stop = nullptr;  // the caller's stop request; null: never
    SeriesRunner runSeries = {};  // where the identity's primes run (identity_proof.h); empty: here
    std::size_t runnerWidth = 1;  // the primes runSeries runs side by side (an MPI job's ranks)
};

// Why a system cannot be run with the options.
struct ModeRefusal {
    std::int64_t line = 0;  // the ".gf" line concerned; 0 for the system as a whole
    std::string problem;    // names the option, e.g. "--order does not allow ..."
    // failed for the problem, or stopped: the stop request ended the planning (the
    // problem then "--rational: the computation was stopped", or --exact's).
    RunEnd end = RunEnd::failed;
};

// What planRun prepares for the computation.
struct RunPlan {
    ExactPlan exact;            // in exact mode, unless the identity proves the closed form
    ClosedFormPlan closedForm;  // in rational mode
    std::int32_t iterations = 0;  // the run's count, as the report gives it
};

// Right after reading: --order refuses a negative exponent in A(t); ITERATIONS auto
// (without --rational) sets *iterations to floor(order / m), m the smallest exponent,
// and refuses a missing order, m <= 0 and counts beyond 32 bits. A(t) without any
// term needs no iteration at all: auto gives 0. *iterations is left alone otherwise.
bool checkRunOptions(const SystemView& system, const RunOptions& options,
                     std::int32_t* iterations, ModeRefusal* refusal);

// Once the count is known, for --bfile: every term up to the order must be final
// after options.iterations, which refuses an exponent of A(t) below 1 and fewer
// iterations than auto.
bool checkBFileRun(const SystemView& system, const RunOptions& options, ModeRefusal* refusal);

// Once the count is known (options.iterations): in rational mode the closed form's
// preparation, then in exact mode the plan of the exact run unless the identity
// proves the closed form. The refusal's problem starts with the option that refuses
// ("--rational: ", "--exact: ").
bool planRun(const SystemView& system, const RunOptions& options, RunPlan& plan,
             ModeRefusal* refusal);

// The closed form's options of a run.
ClosedFormOptions closedFormOptions(const RunOptions& options);

// The closed form of a planned rational run (computeClosedForm); result.memoryFigure
// is the run's memory figure. False with the problem that follows "no closed form
// was found: ", or the stop request's.
bool runClosedForm(const SystemView& system, const RunPlan& plan, const RunOptions& options,
                   RationalFunction& result, std::string* problem,
                   const ClosedFormProgress& progress = {});

// The whole closed form of the system, ITERATIONS taken as auto, without the console:
// planRun and runClosedForm. On failure *problem holds the text that the command line
// prints after "--rational: " (or after "no closed form was found: ").
bool closedFormOfSystem(const SystemView& system, std::int32_t threads,
                        const std::atomic<bool>* stop, RationalFunction& result,
                        std::string* problem);
