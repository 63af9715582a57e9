/*
 * Connects the run state to the run-path checks: each call takes a fresh snapshot of the options,
 * and iterationCount is written back only after a check or plan succeeds, so a refusal leaves it
 * as it was.
 */
#include "programs/kelvorant/run_modes.h"

#include "runtime/run_state.h"
#include "system/installed_system.h"

RunOptions runStateOptions() {
    return {exactMode, rationalMode, autoIterations, iterationCount, truncationOrder,
            threadCount, nullptr};
}

bool checkSystemForModes(ModeRefusal* refusal) {
    std::int32_t iterations = iterationCount;
    if (!checkRunOptions(installedSystem(), runStateOptions(), &iterations, refusal)) {
        return false;
    }
    iterationCount = iterations;
    return true;
}

bool checkSystemForBFile(ModeRefusal* refusal) {
    return checkBFileRun(installedSystem(), runStateOptions(), refusal);
}

bool planModes(RunPlan& plan, ModeRefusal* refusal) {
    if (!planRun(installedSystem(), runStateOptions(), plan, refusal)) {
        return false;
    }
    iterationCount = plan.iterations;
    return true;
}
