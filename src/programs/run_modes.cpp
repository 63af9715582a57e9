/*
 * Checks the run state's options against the installed system and prepares the plan, changing
 * iterationCount only on success. checkSystemForBFile judges the count that checkSystemForModes
 * may have set, so it belongs after that call.
 */
#include "programs/run_modes.h"

#include <utility>

#include "runtime/run_state.h"
#include "system/exponent_range.h"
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
    ExponentRange range = matrixExponentRange(installedSystem());
    if (!range.anyTerm) {
        return true;  // x1 = 1 from the start
    }
    // Besides the reason given in the message, this keeps zero and negative divisors out of the
    // division below.
    if (range.smallest <= 0) {
        *refusal = {range.smallestLine,
                    "--bfile needs every exponent of A(t) to be 1 or more, for its terms to "
                    "be final, and this record has the exponent " +
                        std::to_string(range.smallest)};
        return false;
    }
    // Rounding down is enough: for order 10 and smallest exponent 3 it gives 3, because a product
    // of four factors of A(t) starts at t^12, beyond the order.
    std::int64_t needed = truncationOrder / range.smallest;
    if (iterationCount < needed) {
        *refusal = {0, "--bfile needs the terms t^0 ... t^" + std::to_string(truncationOrder) +
                           " final, which takes " + std::to_string(needed) + " iterations; " +
                           std::to_string(iterationCount) +
                           " were asked for (give auto instead)"};
        return false;
    }
    return true;
}

bool planModes(RunPlan& plan, ModeRefusal* refusal) {
    if (!planRun(installedSystem(), runStateOptions(), plan, refusal)) {
        return false;
    }
    iterationCount = plan.iterations;
    return true;
}
