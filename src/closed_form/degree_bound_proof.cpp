/*
 * Proves x1 = P/Q from its first 2D+1 exact coefficients. A proven bound on those coefficients
 * decides how many primes are needed, the series of x1 is computed modulo each of them, and the
 * residues are joined into integers from which findFraction takes the fraction. The stop request
 * is read after the bound and again after the series, before their values are used.
 */
#include "closed_form/degree_bound_proof.h"

#include <cmath>

#include "closed_form/rational_search.h"
#include "closed_form/step_clock.h"
#include "modular/word_primes.h"
#include "runtime/stop_flag.h"

bool proveByDegreeBound(const DegreeSystem& system, std::int64_t degreeBound,
                        double denominatorBits, std::int32_t threads, const Reach& reach,
                        RationalFunction& result, std::string* problem,
                        const ClosedFormProgress& observer, const SeriesRunner& runSeries,
                        ProofStepTimes* times) {
    std::int64_t order = 2 * degreeBound;
    if (!withinReach(
            reach, order, 1.0, 0.0, true,
            "the degree bound D = " + std::to_string(degreeBound) + " needs the coefficients",
            problem)) {
        result.failure = ClosedFormFailure::outOfReach;
        return false;
    }
    const std::atomic<bool>* stop = system.data->stop;
    double bits = 0.0;
    {
        StepClock clock(stepFigure(times, &ProofStepTimes::bound));
        bits = degreeSeriesBoundBits(system, order, threads);
    }
    if (stoppedWith(stop, problem)) {
        return false;
    }
    // The bound is 2^bits in absolute value, and one bit more leaves room for the sign: bits =
    // 100.3 asks for 102, so the product passes twice the bound.
    std::vector<std::uint64_t> primes =
        runPrimesAbove(static_cast<std::size_t>(std::ceil(bits)) + 1);
    if (times != nullptr) {
        times->seriesPrimes = static_cast<std::int64_t>(primes.size());
    }
    std::vector<DegreeSeries> series;
    {
        StepClock clock(stepFigure(times, &ProofStepTimes::check));
        if (!runSeriesBatch(
                system, runSeries, threads, seriesRequests(system, primes, order, {1}, false),
                phaseObserver(observer, orderPhase("series of x1", order, primes.size())), series,
                problem)) {
            return false;
        }
    }
    if (stoppedWith(stop, problem)) {
        return false;  // a stopped run leaves its series unfinished, some never started
    }
    IntegerPolynomial coefficients;
    {
        StepClock clock(stepFigure(times, &ProofStepTimes::combine));
        coefficients = combineSeries(primes, series, static_cast<std::size_t>(order) + 1, threads);
    }
    // The reset clears whatever the result held before, a failure included, so the identity's
    // facts are saved first and put back.
    IdentityFacts facts = result.identity;
    result = {};
    result.identity = facts;
    result.identity.used = false;
    return findFraction(coefficients, degreeBound, denominatorBits, &result, problem, stop, threads,
                        times);
}
