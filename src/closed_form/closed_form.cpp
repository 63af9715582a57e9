/*
 * Decides how the fraction P/Q for x1 is to be proven, runs the computation that finds it, and
 * words the result for the report. A ClosedFormPlan links the stages: prepareClosedForm fills it,
 * and computeClosedForm reads its byIdentity flag to take one of two paths. One path iterates the
 * exact plan and fits a fraction to the series, the other builds a degree-by-degree system and
 * searches by the identity. Both record in the same RationalFunction how they ended, and
 * rationalReportText reads the proof's facts from it. A preparation must have succeeded before the
 * computation, since its bounds size everything that follows.
 */
#include "closed_form/closed_form.h"

#include <algorithm>
#include <limits>

#include <cstdio>

#include "closed_form/arb_handles.h"
#include "closed_form/growth.h"
#include "closed_form/identity_proof.h"
#include "closed_form/rational_cost.h"
#include "closed_form/rational_search.h"
#include "closed_form/rational_text.h"
#include "closed_form/system_bounds.h"
#include "exact/degree_series.h"
#include "exact/exact_run.h"
#include "runtime/figure_text.h"
#include "runtime/stop_flag.h"

namespace {

std::string orderText(const SystemBounds& bounds) {
    return "t^0..t^" + std::to_string(2 * bounds.degreeBound);
}

}  // namespace

// Works out the iteration count from the scanned bounds, then refuses a count that is too small or
// work that is too long. The plan is written only at the end, so a refusal leaves the caller's
// plan as it was.
bool prepareRationalRun(const SystemView& system, const ClosedFormOptions& options,
                        ClosedFormPlan& plan, std::string* problem) {
    SystemBounds bounds = scanSystemBounds(system);
    // This has to come before the division by the smallest exponent below. It also ensures that
    // each further factor of A(t) raises the lowest power of t, without which no finite count of
    // iterations would settle the coefficients.
    if (bounds.hasTerms && bounds.smallestExponent <= 0) {
        *problem = "the closed form needs every exponent of A(t) to be at least 1, and " +
                   bounds.smallestExponentPlace + " has t^" +
                   std::to_string(bounds.smallestExponent);
        return false;
    }
    std::int64_t order = 2 * bounds.degreeBound;
    // Rounding down is enough: with D = 10 and smallest exponent 3, order is 20 and needed is 6,
    // as a seventh factor of A(t) contributes only from t^21 on. Without terms there is no
    // exponent to divide by, and nothing to iterate.
    std::int64_t needed = bounds.hasTerms ? order / bounds.smallestExponent : 0;
    std::int64_t iterations = 0;
    // A given count above the needed one is kept as it is, and the cost below is then estimated
    // for that larger count.
    if (options.autoIterations || options.iterations >= needed) {
        iterations = options.autoIterations ? needed : options.iterations;
    } else {
        *problem = "the closed form needs the coefficients " + orderText(bounds) +
                   " of x1 final, which takes " + std::to_string(needed) + " iterations; " +
                   std::to_string(options.iterations) + " were asked for (give auto instead)";
        return false;
    }
    std::int32_t threads = std::max(options.threads, std::int32_t{1});
    RationalCost cost = estimateRationalCost(system, bounds, iterations, threads);
    // The second condition protects the narrowing of iterations to 32 bits when the plan is
    // filled.
    if (cost.seconds > practicalSeconds || iterations > std::numeric_limits<std::int32_t>::max()) {
        *problem = "the closed form of this system is out of reach: the degree bound D = " +
                   std::to_string(bounds.degreeBound) + " needs the coefficients " +
                   orderText(bounds) + " of x1 exactly, degree by degree over " +
                   std::to_string(bounds.recordCount) + " records, " + costText(cost, threads) +
                   " (the limit is one hour)";
        return false;
    }
    plan = {bounds.degreeBound, bounds.denominatorBits, false, order,
            static_cast<std::int32_t>(iterations)};
    return true;
}

// Sends a system to the identity only when it qualifies on every count; the rest go to
// prepareRationalRun, which also words the refusal of exponents below 1.
bool prepareClosedForm(const SystemView& system, const ClosedFormOptions& options,
                       ClosedFormPlan& plan, std::string* problem) {
    SystemBounds bounds = scanSystemBounds(system);
    // The run degree by degree keeps a ring of L + 1 layers of every unknown, L the
    // largest exponent of A(t); one past this size is left to the degree bound's
    // path and its estimate.
    double ring = (static_cast<double>(bounds.largestExponent) + 1.0) *
                  static_cast<double>(std::max(system.unknownCount, 1));
    // The order of 64 means that D up to 32 stays with the degree bound. The ring is computed in
    // double, so a huge exponent times many unknowns cannot overflow: L = 3 with 1000 unknowns
    // gives 4000 residues.
    if (!bounds.hasTerms || bounds.smallestExponent <= 0 ||
        2 * bounds.degreeBound <= identityFirstOrder || ring > identityLargestRing) {
        return prepareRationalRun(system, options, plan, problem);
    }
    // Nothing is iterated, whatever count was given.
    plan = {bounds.degreeBound, bounds.denominatorBits, true, -1, 0};
    return true;
}

ExactOptions exactRunOptions(const ClosedFormPlan& plan, const ClosedFormOptions& options) {
    return {plan.iterations, plan.truncationOrder, options.threads, options.stop};
}

namespace {

// False, with the reason of a search that ended without a closed form: the stop
// request's, the step's that set it, or no fit.
bool failedFor(RationalFunction& result, const std::atomic<bool>* stop) {
    // The stop request is looked at first, so a search cut short is not reported as having no fit,
    // even if a step had already set a failure.
    if (stopAsked(stop)) {
        result.failure = ClosedFormFailure::none;
        result.end = RunEnd::stopped;
        return false;
    }
    if (result.failure == ClosedFormFailure::none) {
        result.failure = ClosedFormFailure::noFit;
    }
    result.end = RunEnd::failed;
    return false;
}

}  // namespace

// Each path ends in found || failedFor(...), so the failure is classified only when nothing was
// found, and the value returned is then false.
bool computeClosedForm(const SystemView& view, const ClosedFormPlan& plan,
                       const ExactPlan& exact, const ClosedFormOptions& options,
                       RationalFunction& result, std::string* problem,
                       const ClosedFormProgress& progress) {
    // Declared ahead of the other locals so that it is destroyed after them on every return.
    const FlintThreadCaches caches;
    std::int32_t threads = std::max(options.threads, std::int32_t{1});
    result.failure = ClosedFormFailure::none;
    result.end = RunEnd::done;
    if (!plan.byIdentity) {
        ExactProgressObserver observer;
        if (progress) {
            observer = [&progress](std::int32_t done, std::int32_t total) {
                progress("closed form: series of x1, iteration", done, total);
            };
        }
        ExactSeries series = iterateExact(exact, threads, observer);
        // Checked before the fit, because coefficients missing from an interrupted series would be
        // read as zeros.
        if (stoppedWith(options.stop, problem)) {
            result.end = RunEnd::stopped;
            return false;  // the series is unfinished
        }
        bool found = findRationalFunction(plan, series, result, problem, options.stop);
        // Set after the search, since findRationalFunction resets the whole result and would wipe
        // an earlier value.
        result.memoryFigure = exactMemoryFigure(exact);
        return found || failedFor(result, options.stop);
    }
    DegreeSystem system;
    // The system is planned to t^2D, the full reach of the degree bound, although the search
    // starts at the lower identityFirstOrder.
    if (!planDegreeSystem(view, 2 * plan.degreeBound, options.stop, system, problem)) {
        return failedFor(result, options.stop);
    }
    IdentitySearch search{plan.degreeBound, plan.denominatorBits, identityFirstOrder, threads,
                          options.stop, options.runSeries, options.times,
                          options.runnerWidth};
    bool found = findByIdentity(system, search, result, problem, progress);
    result.memoryFigure = system.memoryFigure;
    return found || failedFor(result, options.stop);
}

bool findRationalFunction(const ClosedFormPlan& plan, const ExactSeries& series,
                          RationalFunction& result, std::string* problem,
                          const std::atomic<bool>* stop) {
    // Both ends count: D = 3 gives 7 coefficients, t^0 to t^6.
    auto count = static_cast<std::size_t>(2 * plan.degreeBound + 1);
    std::vector<mpz_class> coefficients(count, 0);
    for (const ExactTerm& term : series) {
        // Terms past t^2D are dropped, and powers the series doesn't list keep the zero they were
        // given above.
        if (term.exponent >= 0 && static_cast<std::uint64_t>(term.exponent) < count) {
            coefficients[static_cast<std::size_t>(term.exponent)] = term.coefficient;
        }
    }
    // The reset also leaves failure at none, which failedFor turns into noFit if the search fails
    // without naming a reason.
    result = {};
    result.degreeBound = plan.degreeBound;
    return findFraction(coefficients, plan.degreeBound, plan.denominatorBits, &result, problem,
                        stop);
}

namespace {

// Relies on the vectors having no trailing zero: coefficients 1, 0, 3 give degree 2. The empty
// case is taken apart because size() - 1 would wrap around.
std::string degreeText(const std::vector<mpz_class>& polynomial) {
    return polynomial.empty() ? "none (the zero polynomial)"
                              : std::to_string(polynomial.size() - 1);
}

// The text's argument: past deg Q each coefficient of P depends only on the L before it, so L
// zeros in a row force all later ones to be zero and P is a polynomial. The product must exceed
// twice the bound to fix signs too: coefficients from -8 to 8 need a modulus of at least 17.
std::string identityProofText(const IdentityFacts& facts) {
    char bound[32];
    std::snprintf(bound, sizeof bound, "%.1f", facts.boundBits);
    return "\nProven: P = Q*e + A(t)*P for the polynomial vector P = Q*x, computed exactly to t^" +
           std::to_string(facts.checkedOrder) + " modulo " +
           countOf(static_cast<std::uint64_t>(facts.primes), "prime, which exceeds", "primes, whose product exceeds") +
           " twice 2^" + bound + ", a proven bound of its coefficients, and zero for every unknown on t^" +
           std::to_string(facts.zeroRunFrom) + "..t^" + std::to_string(facts.checkedOrder) +
           ", as many degrees as the largest exponent of A(t), past deg Q = " +
           std::to_string(facts.vectorDegree) +
           "; so x = P/Q, the only solution as A(0) = 0, and x1 = P1/Q in lowest terms" +
           "\nQ: the shortest recurrence of a projection of x to t^" +
           std::to_string(facts.projectionOrder) + " modulo " +
           countOf(static_cast<std::uint64_t>(facts.projectionPrimes), "prime") + ", " +
           countOf(static_cast<std::uint64_t>(facts.candidates), "candidate") + " checked\n";
}

std::string degreeBoundProofText(const RationalFunction& result) {
    return "\nProven: D = " + std::to_string(result.degreeBound) +
           " bounds both degrees, and P/Q has all " + std::to_string(result.coefficientsChecked) +
           " = 2D+1 exact coefficients t^0..t^" + std::to_string(result.coefficientsChecked - 1) +
           " of x1\n";
}

}  // namespace

// A growth rate that can't be found doesn't spoil the report; its reason takes the place of the
// figures, and the fraction and its proof still appear.
std::string rationalReportText(const RationalFunction& result) {
    GrowthFigures figures;
    std::string problem;
    std::string growth = growthOfClosedForm(result, figures, &problem)
                             ? growthText(figures)
                             : "Growth rate: not found: " + problem + "\n";
    return fractionText(result.numerator, result.denominator) +
           "\n\nDegree of the numerator P: " + degreeText(result.numerator) +
           "\nDegree of the denominator Q: " + degreeText(result.denominator) +
           (result.identity.used ? identityProofText(result.identity)
                                 : degreeBoundProofText(result)) +
           growth;
}
