// The options' modes checked against the system that was read, shared by the dialogue
// and the command line: the run paths (run_paths/run_plan.h) on the run state's system
// and options. A refused mode ends the command-line run before the computation; the
// dialogue asks for the input file again.
#pragma once

#include "run_paths/run_plan.h"

// The options of the run state (threadCount, exactMode, truncationOrder, rationalMode,
// autoIterations, iterationCount) as the run paths take them.
RunOptions runStateOptions();

// Right after reading: checkRunOptions on the run state's system; ITERATIONS auto
// (without --rational) sets iterationCount.
bool checkSystemForModes(ModeRefusal* refusal);

// Once iterationCount is known, for --bfile: checkBFileRun on the run state's system,
// truncationOrder and iterationCount.
bool checkSystemForBFile(ModeRefusal* refusal);

// Once iterationCount is known: planRun on the run state's system, then iterationCount
// set to the run's count (in rational mode the closed form's, 0 by the identity).
bool planModes(RunPlan& plan, ModeRefusal* refusal);
