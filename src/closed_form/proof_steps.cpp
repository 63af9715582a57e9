/*
 * Supplies the stages a proof goes through: estimate a step and refuse it if it is too long, build
 * one request per prime, run the batch, and rebuild signed integers from the residues. The order
 * of the primes ties these stages together, since request k, series k and prime k must belong to
 * each other. Failures come back as false with a message in *problem.
 */
#include "closed_form/proof_steps.h"

#include <algorithm>
#include <utility>

#include "closed_form/rational_cost.h"
#include "modular/residues.h"
#include "modular/signed_crt.h"
#include "runtime/team_threads.h"

namespace {

// Steps a second of the shortest recurrence's search over one prime, about n²/4 of
// them for n terms; the slowest seen, so that the estimate errs on the long side.
constexpr double recurrenceStepsPerSecond = 5.0e8;
// Layers a second that the proven bound's pass rescales, on one thread, at every
// degree: it reads every layer of the ring (L + 1 of them), not only the terms'.
constexpr double boundLayersPerSecond = 2.0e8;

// Deterministic weights of the projection, one per component and prime: the same
// on every run and thread count.
std::uint64_t mixed(std::uint64_t value) {
    // The arithmetic wraps modulo 2^64, as unsigned arithmetic does. Adding, multiplying by an odd
    // number and xoring with a right shift can each be undone, so different inputs give different
    // outputs before the caller reduces them.
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

Residues projectionWeights(std::size_t components, std::uint64_t prime) {
    Residues weights(components);
    for (std::size_t i = 0; i < components; ++i) {
        // The prime enters the input, so each prime has its own weights. Projected series of
        // different primes are therefore not residues of one integer series and cannot be combined
        // as such.
        weights[i] = mixed(prime * 0x2545f4914f6cdd1dULL + i) % prime;
    }
    return weights;
}

}  // namespace

Reach reachOf(const DegreeSystem& system, std::int32_t threads) {
    Reach reach;
    reach.threads = std::max(threads, 1);
    reach.layers = static_cast<double>(system.largestExponent + 1);
    DegreeSolveShape shape;
    // The order is checked first because it is the divisor below. When no shape is available,
    // workPerDegree stays 0 and withinReach counts no time for the series themselves.
    if (system.order > 0 && degreeSolveShape(system.view, system.order, shape)) {
        reach.workPerDegree = shape.multiplyAddsPerPrime / static_cast<double>(system.order);
    }
    return reach;
}

bool withinReach(const Reach& reach, std::int64_t order, double primes, double recurrences,
                 bool bound, const std::string& step, std::string* problem) {
    auto terms = static_cast<double>(order + 1);
    RationalCost cost;
    cost.multiplyAddsPerPrime = reach.workPerDegree * terms;
    cost.primes = primes;
    // Only the series work is divided by the threads; the recurrences and the bound's pass count
    // as if on one thread. For order 99999 and two recurrences the second term is 2·10^10/4 steps
    // at 5·10^8 a second, or 10 seconds.
    cost.seconds = cost.multiplyAddsPerPrime * primes /
                       (machineRates.degreeMultiplyAdds * static_cast<double>(reach.threads)) +
                   recurrences * terms * terms / 4.0 / recurrenceStepsPerSecond +
                   (bound ? terms * reach.layers / boundLayersPerSecond : 0.0);
    // An estimate equal to the limit still passes, and *problem is written only on refusal.
    if (cost.seconds <= practicalSeconds) {
        return true;
    }
    *problem = "the closed form of this system is out of reach: " + step + " t^0..t^" +
               std::to_string(order) + ", " + costText(cost, reach.threads) +
               " (the limit is one hour)";
    return false;
}

std::string orderPhase(const char* what, std::int64_t order, std::size_t primes) {
    return std::string("closed form: ") + what + " to t^" + std::to_string(order) + " modulo " +
           std::to_string(primes) + (primes == 1 ? " prime" : " primes") + ", degree";
}

ExactProgressObserver phaseObserver(const ClosedFormProgress& observer, std::string phase) {
    if (!observer) {
        return {};
    }
    // The phase text is moved into the returned function, while the observer is held by reference.
    return [&observer, phase = std::move(phase)](std::int32_t done, std::int32_t total) {
        observer(phase, done, total);
    };
}

std::vector<DegreeSeriesRequest> seriesRequests(const DegreeSystem& system,
                                                std::span<const std::uint64_t> primes,
                                                std::int64_t order, const IntegerPolynomial& multiplier,
                                                bool projected) {
    std::vector<DegreeSeriesRequest> requests;
    for (std::uint64_t p : primes) {
        // An empty weight vector is how a request asks for x1's series instead of a projection.
        // The requests follow the order of the primes, which combineSeries later relies on.
        requests.push_back({p, order, residuesOf(multiplier, p),
                            projected ? projectionWeights(system.componentCount, p) : Residues{}});
    }
    return requests;
}

IntegerPolynomial combineSeries(const std::vector<std::uint64_t>& primes,
                                const std::vector<DegreeSeries>& series, std::size_t count,
                                std::int32_t threads) {
    CrtBasis basis = crtBasis(primes);
    IntegerPolynomial values(count);
    std::size_t parts = std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), count);
    // Each value on its own: the parts share nothing but the basis, which they read.
    runParts(parts, [&](std::size_t part) {
        // Neighbouring parts share their boundary formula, so each index falls in exactly one part
        // even when the division is uneven: 10 values in 3 parts give 0 to 2, 3 to 5 and 6 to 9.
        for (std::size_t i = count * part / parts; i < count * (part + 1) / parts; ++i) {
            // Each series must hold at least count terms, and there must be one for each prime of
            // the basis.
            combineSigned(
                basis, [&](std::size_t k) { return series[k].sequence[i]; }, values[i]);
        }
    });
    return values;
}

bool runSeriesBatch(const DegreeSystem& system, const SeriesRunner& runner,
                    std::int32_t threads, const std::vector<DegreeSeriesRequest>& requests,
                    const ExactProgressObserver& observer, std::vector<DegreeSeries>& series,
                    std::string* problem) {
    // An empty batch does not reach the runner, even when one is set.
    if (!runner || requests.empty()) {
        series = solveDegreeSeries(system, requests, threads, observer);
        return true;
    }
    // Results left from an earlier batch would upset the count checked below.
    series.clear();
    if (!runner(system, requests, threads, observer, series, problem)) {
        return false;
    }
    // Callers match results to primes by index alone, so a missing or extra result would pair
    // residues with the wrong prime.
    if (series.size() != requests.size()) {
        *problem = "the series runner gave " + std::to_string(series.size()) + " results for " +
                   std::to_string(requests.size()) + " primes";
        return false;
    }
    return true;
}
