// The dialogue run, and the computation and report that it shares with the scripted
// run of the command line (scripted_run.h).
#pragma once

#include <string>

#include "exact/exact_run.h"
#include "programs/kelvorant/run_modes.h"

// The exit status of a run whose closed form failed its check: nothing was reported.
inline constexpr int noClosedFormStatus = 3;

enum class ComputationOutcome { saved, notSaved, noClosedForm };

// From the announcement to the report: the iteration (double or exact, by exactMode)
// between the two clock readings, with the progress line on the standard error, then
// in rational mode the closed form, still inside the timed span, then writeResults.
// Without a closed form nothing is written and *problem says why. An exact run's x1
// is also left in *exactSeries when it is given.
ComputationOutcome runComputation(const RunPlan& plan, std::string* problem,
                                  ExactSeries* exactSeries = nullptr);

// The dialogue run, from the banner to the final key press. Returns the exit status:
// 0 for a completed run, 1 when the answers ended during the dialogue, 2 when the
// results could not be saved.
int runProgram();
