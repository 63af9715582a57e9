// The run sequences: the dialogue run and the scripted run of the command line, and
// the computation and report that both end with.
#pragma once

#include <string>

#include "driver/command_line.h"
#include "exact/exact_run.h"

// The exit status of a run whose closed form failed its check: nothing was reported.
inline constexpr int noClosedFormStatus = 3;

enum class ComputationOutcome { saved, notSaved, noClosedForm };

// From the announcement to the report: the iteration (double or exact, by exactMode)
// between the two clock readings, with the progress line on the standard error, then
// in rational mode the closed form, still inside the timed span, then writeResults.
// Without a closed form nothing is written and *problem says why.
ComputationOutcome runComputation(const ExactPlan& plan, std::string* problem);

// The dialogue run, from the banner to the final key press. Returns the exit status:
// 0 for a completed run, 1 when the answers ended during the dialogue, 2 when the
// results could not be saved.
int runProgram();

// The run of `kelvorant [OPTIONS] FILE.gf ITERATIONS RESULTS`, the options already
// applied: no banner, no prompts, no key wait; its errors on the standard error.
// Returns 0 for a saved report, 1 when the run ended before the computation (input
// file, mode or results file refused), 2 when the report could not be saved,
// noClosedFormStatus without a closed form.
int runScripted(const CommandLine& commandLine);
