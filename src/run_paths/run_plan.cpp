#include "run_paths/run_plan.h"

#include <limits>
#include <utility>

#include "runtime/stop_flag.h"
#include "system/exponent_range.h"

namespace {

// Returns false in every case, so that a check can fill the refusal and leave in one return
// statement.
bool refuse(ModeRefusal* refusal, std::int64_t line, std::string problem) {
    *refusal = {line, std::move(problem)};
    return false;
}

// A planning step's refusal of the whole system, told as the stop when the stop
// request ended the step.
bool refusedOrStopped(ModeRefusal* refusal, const std::atomic<bool>* stop, std::string problem) {
    refuse(refusal, 0, std::move(problem));
    refusal->end = stopAsked(stop) ? RunEnd::stopped : RunEnd::failed;
    return false;
}

// Terms of degree < (K+1)m are final after K iterations, so K = floor(order / m)
// makes every term of degree <= order final.
bool automaticIterations(const ExponentRange& range, std::int64_t order, std::int32_t* iterations,
                         ModeRefusal* refusal) {
    // Tested before the order, so a matrix without terms is accepted even when no order was given.
    if (!range.anyTerm) {
        *iterations = 0;  // x = e solves x = e + 0·x
        return true;
    }
    if (order < 0) {
        return refuse(refusal, 0, "ITERATIONS auto needs --order N");
    }
    // A smallest exponent of 0 would divide by zero below, and a negative one gives no degree
    // below which terms are final.
    if (range.smallest <= 0) {
        return refuse(refusal, range.smallestLine,
                      "ITERATIONS auto needs every exponent of A(t) to be 1 or more, and this "
                      "record has the exponent " +
                          std::to_string(range.smallest));
    }
    // With order 10 and smallest exponent 3 the count is 3: terms below degree 12 are then final,
    // while 2 iterations would settle only those below 9.
    std::int64_t count = order / range.smallest;
    // Checked before the narrowing cast: order 2147483648 with smallest exponent 1 is refused,
    // with 2 it gives 1073741824.
    if (count > std::numeric_limits<std::int32_t>::max()) {
        return refuse(refusal, 0,
                      "ITERATIONS auto would need " + std::to_string(count) +
                          " iterations for --order " + std::to_string(order) +
                          ", more than 2147483647");
    }
    *iterations = static_cast<std::int32_t>(count);
    return true;
}

}  // namespace

bool checkRunOptions(const SystemView& system, const RunOptions& options,
                     std::int32_t* iterations, ModeRefusal* refusal) {
    std::int64_t order = options.truncationOrder;
    // Without an order or auto no rule depends on the exponents, so the matrix is not scanned.
    if (order < 0 && !options.autoIterations) {
        return true;
    }
    ExponentRange range = matrixExponentRange(system);
    // Exponent 0 passes here; only the automatic count refuses it.
    if (order >= 0 && range.anyTerm && range.smallest < 0) {
        return refuse(refusal, range.smallestLine,
                      "--order does not allow negative exponents in A(t), and this record has "
                      "the exponent " +
                          std::to_string(range.smallest));
    }
    // In rational mode the count is left to planRun, which takes it from the closed form's
    // preparation.
    if (options.autoIterations && !options.rational) {
        return automaticIterations(range, order, iterations, refusal);
    }
    return true;
}

bool checkBFileRun(const SystemView& system, const RunOptions& options, ModeRefusal* refusal) {
    ExponentRange range = matrixExponentRange(system);
    if (!range.anyTerm) {
        return true;  // x1 = 1 from the start
    }
    if (range.smallest <= 0) {
        return refuse(refusal, range.smallestLine,
                      "--bfile needs every exponent of A(t) to be 1 or more, for its terms to "
                      "be final, and this record has the exponent " +
                          std::to_string(range.smallest));
    }
    std::int64_t order = options.truncationOrder;
    std::int64_t needed = order / range.smallest;
    // More iterations than needed are accepted, since they leave the final terms unchanged.
    if (options.iterations < needed) {
        return refuse(refusal, 0,
                      "--bfile needs the terms t^0 ... t^" + std::to_string(order) +
                          " final, which takes " + std::to_string(needed) + " iterations; " +
                          std::to_string(options.iterations) +
                          " were asked for (give auto instead)");
    }
    return true;
}

// Both planRun and runClosedForm build their options here, so the preparation and the computation
// work from the same settings.
ClosedFormOptions closedFormOptions(const RunOptions& options) {
    return {options.autoIterations, options.iterations, options.threads, options.stop,
            options.runSeries, nullptr, options.runnerWidth};
}

bool planRun(const SystemView& system, const RunOptions& options, RunPlan& plan,
             ModeRefusal* refusal) {
    std::string problem;
    plan.iterations = options.iterations;
    ExactOptions exact{options.iterations, options.truncationOrder, options.threads,
                       options.stop};
    if (options.rational) {
        ClosedFormOptions closedForm = closedFormOptions(options);
        if (!prepareClosedForm(system, closedForm, plan.closedForm, &problem)) {
            return refusedOrStopped(refusal, options.stop, "--rational: " + problem);
        }
        plan.iterations = plan.closedForm.iterations;
        exact = exactRunOptions(plan.closedForm, closedForm);
    }
    // The closed form by the identity plans its own runs degree by degree.
    bool byIdentity = options.rational && plan.closedForm.byIdentity;
    if (options.exact && !byIdentity && !planExactRun(system, exact, plan.exact, &problem)) {
        return refusedOrStopped(refusal, options.stop,
                                (options.rational ? "--rational: " : "--exact: ") + problem);
    }
    return true;
}

// The plan must come from a planRun that returned true in rational mode, as only then is
// plan.closedForm filled.
bool runClosedForm(const SystemView& system, const RunPlan& plan, const RunOptions& options,
                   RationalFunction& result, std::string* problem,
                   const ClosedFormProgress& progress) {
    return computeClosedForm(system, plan.closedForm, plan.exact, closedFormOptions(options),
                             result, problem, progress);
}

bool closedFormOfSystem(const SystemView& system, std::int32_t threads,
                        const std::atomic<bool>* stop, RationalFunction& result,
                        std::string* problem) {
    RunOptions options{true, true, true, 0, -1, threads > 1 ? threads : 1, stop};
    RunPlan plan;
    ModeRefusal refusal;
    if (!planRun(system, options, plan, &refusal)) {
        *problem = refusal.problem.substr(std::string("--rational: ").size());
        result.end = refusal.end;
        return false;
    }
    return runClosedForm(system, plan, options, result, problem);
}
