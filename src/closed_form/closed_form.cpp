#include "closed_form/closed_form.h"

#include <limits>

#include "closed_form/rational_cost.h"
#include "closed_form/rational_search.h"
#include "closed_form/rational_text.h"
#include "closed_form/system_bounds.h"
#include "runtime/run_state.h"
#include "exact/exact_run.h"

namespace {

std::string orderText(const SystemBounds& bounds) {
    return "t^0..t^" + std::to_string(2 * bounds.degreeBound);
}

}  // namespace

bool prepareRationalRun(ClosedFormPlan& plan, std::string* problem) {
    SystemBounds bounds = scanSystemBounds();
    if (bounds.hasTerms && bounds.smallestExponent <= 0) {
        *problem = "the closed form needs every exponent of A(t) to be at least 1, and " +
                   bounds.smallestExponentPlace + " has t^" +
                   std::to_string(bounds.smallestExponent);
        return false;
    }
    std::int64_t order = 2 * bounds.degreeBound;
    std::int64_t needed = bounds.hasTerms ? order / bounds.smallestExponent : 0;
    std::int64_t iterations = 0;
    if (autoIterations || iterationCount >= needed) {
        iterations = autoIterations ? needed : iterationCount;
    } else {
        *problem = "the closed form needs the coefficients " + orderText(bounds) +
                   " of x1 final, which takes " + std::to_string(needed) + " iterations; " +
                   std::to_string(iterationCount) + " were asked for (give auto instead)";
        return false;
    }
    RationalCost cost = estimateRationalCost(bounds, iterations, threadCount);
    if (cost.seconds > practicalSeconds || iterations > std::numeric_limits<std::int32_t>::max()) {
        *problem = "the closed form of this system is out of reach: the degree bound D = " +
                   std::to_string(bounds.degreeBound) + " needs the coefficients " +
                   orderText(bounds) + " of x1 exactly, degree by degree over " +
                   std::to_string(bounds.recordCount) + " records, " + costText(cost, threadCount) +
                   " (the limit is one hour)";
        return false;
    }
    truncationOrder = order;
    iterationCount = static_cast<std::int32_t>(iterations);
    plan = {bounds.degreeBound, bounds.denominatorBits};
    return true;
}

bool findRationalFunction(const ClosedFormPlan& plan, const ExactSeries& series,
                          RationalFunction& result, std::string* problem) {
    auto count = static_cast<std::size_t>(2 * plan.degreeBound + 1);
    std::vector<mpz_class> coefficients(count, 0);
    for (const ExactTerm& term : series) {
        if (term.exponent >= 0 && static_cast<std::uint64_t>(term.exponent) < count) {
            coefficients[static_cast<std::size_t>(term.exponent)] = term.coefficient;
        }
    }
    result = {};
    result.degreeBound = plan.degreeBound;
    return findFraction(coefficients, plan.degreeBound, plan.denominatorBits, &result, problem);
}

namespace {

std::string degreeText(const std::vector<mpz_class>& polynomial) {
    return polynomial.empty() ? "none (the zero polynomial)"
                              : std::to_string(polynomial.size() - 1);
}

}  // namespace

std::string rationalReportText(const RationalFunction& result) {
    return fractionText(result.numerator, result.denominator) +
           "\n\nDegree of the numerator P: " + degreeText(result.numerator) +
           "\nDegree of the denominator Q: " + degreeText(result.denominator) +
           "\nProven: D = " + std::to_string(result.degreeBound) +
           " bounds both degrees, and P/Q has all " + std::to_string(result.coefficientsChecked) +
           " = 2D+1 exact coefficients t^0..t^" + std::to_string(result.coefficientsChecked - 1) +
           " of x1\n";
}
