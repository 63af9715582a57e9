#include "programs/run_modes.h"

#include <limits>
#include <utility>

#include "closed_form/closed_form.h"
#include "runtime/run_state.h"
#include "system/exponent_range.h"

namespace {

bool refuse(ModeRefusal* refusal, std::int64_t line, std::string problem) {
    *refusal = {line, std::move(problem)};
    return false;
}

// Terms of degree < (K+1)m are final after K iterations, so K = floor(order / m)
// makes every term of degree <= order final.
bool setAutomaticIterationCount(const ExponentRange& range, ModeRefusal* refusal) {
    if (!range.anyTerm) {
        iterationCount = 0;  // x = e solves x = e + 0·x
        return true;
    }
    if (truncationOrder < 0) {
        return refuse(refusal, 0, "ITERATIONS auto needs --order N");
    }
    if (range.smallest <= 0) {
        return refuse(refusal, range.smallestLine,
                      "ITERATIONS auto needs every exponent of A(t) to be 1 or more, and this "
                      "record has the exponent " +
                          std::to_string(range.smallest));
    }
    std::int64_t count = truncationOrder / range.smallest;
    if (count > std::numeric_limits<std::int32_t>::max()) {
        return refuse(refusal, 0,
                      "ITERATIONS auto would need " + std::to_string(count) +
                          " iterations for --order " + std::to_string(truncationOrder) +
                          ", more than 2147483647");
    }
    iterationCount = static_cast<std::int32_t>(count);
    return true;
}

}  // namespace

bool checkSystemForModes(ModeRefusal* refusal) {
    if (truncationOrder < 0 && !autoIterations) {
        return true;
    }
    ExponentRange range = matrixExponentRange();
    if (truncationOrder >= 0 && range.anyTerm && range.smallest < 0) {
        return refuse(refusal, range.smallestLine,
                      "--order does not allow negative exponents in A(t), and this record has "
                      "the exponent " +
                          std::to_string(range.smallest));
    }
    if (autoIterations && !rationalMode) {
        return setAutomaticIterationCount(range, refusal);
    }
    return true;
}

bool checkSystemForBFile(ModeRefusal* refusal) {
    ExponentRange range = matrixExponentRange();
    if (!range.anyTerm) {
        return true;  // x1 = 1 from the start
    }
    if (range.smallest <= 0) {
        return refuse(refusal, range.smallestLine,
                      "--bfile needs every exponent of A(t) to be 1 or more, for its terms to "
                      "be final, and this record has the exponent " +
                          std::to_string(range.smallest));
    }
    std::int64_t needed = truncationOrder / range.smallest;
    if (iterationCount < needed) {
        return refuse(refusal, 0,
                      "--bfile needs the terms t^0 ... t^" + std::to_string(truncationOrder) +
                          " final, which takes " + std::to_string(needed) + " iterations; " +
                          std::to_string(iterationCount) + " were asked for (give auto instead)");
    }
    return true;
}

bool planModes(RunPlan& plan, ModeRefusal* refusal) {
    std::string problem;
    if (rationalMode && !prepareClosedForm(plan.closedForm, &problem)) {
        return refuse(refusal, 0, "--rational: " + problem);
    }
    // The closed form by the identity plans its own runs degree by degree.
    bool byIdentity = rationalMode && plan.closedForm.byIdentity;
    if (exactMode && !byIdentity && !planExactRun(plan.exact, &problem)) {
        return refuse(refusal, 0, (rationalMode ? "--rational: " : "--exact: ") + problem);
    }
    return true;
}
