#include "closed_form/identity_proof.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "closed_form/arb_handles.h"
#include "closed_form/degree_bound_proof.h"
#include "closed_form/denominator_image.h"
#include "closed_form/linear_recurrence.h"
#include "closed_form/proof_steps.h"
#include "closed_form/rational_search.h"
#include "closed_form/step_clock.h"
#include "modular/word_primes.h"
#include "runtime/stop_flag.h"

namespace {

constexpr std::int64_t orderMargin = 16;

struct Candidate {
    IntegerPolynomial denominator;
    std::size_t length = 0;  // of the projection's recurrence, also when none settles
    std::int64_t primes = 0;
};

// The batch's series, by the search's runner or on this process's threads.
bool runBatch(const DegreeSystem& system, const IdentitySearch& search,
              const std::vector<DegreeSeriesRequest>& requests,
              const ExactProgressObserver& observer, std::vector<DegreeSeries>& series,
              std::string* problem) {
    return runSeriesBatch(system, search.runSeries, search.threads, requests, observer, series,
                          problem);
}

bool isPolynomialInPower(const IntegerPolynomial& q, std::int64_t stride) {
    for (std::size_t i = 0; i < q.size(); ++i) {
        if (q[i] != 0 && static_cast<std::int64_t>(i) % stride != 0) {
            return false;
        }
    }
    return true;
}

// The shortest recurrence of x's projection to t^order, rebuilt over the integers
// until a further prime agrees. False when none settles within the bound of Q's
// coefficients or the recurrence is too long for the terms to confirm it; false with
// a message in *outOfReach when the search must end (out of reach, the runner's
// failure, or stopped), *failure the first two's reason.
bool findCandidate(const DegreeSystem& system, const IdentitySearch& search, const Reach& reach,
                   std::int64_t order, Candidate& candidate, std::string* outOfReach,
                   ClosedFormFailure* failure, const ClosedFormProgress& observer) {
    auto bitsLimit = static_cast<std::size_t>(std::ceil(search.denominatorBits)) + 128;
    std::size_t primeLimit = searchPrimeLimit(bitsLimit);
    // The search primes (below 2^60, as Berlekamp-Massey's sums need), taken as the
    // batches need them, as the limit may run to millions.
    std::vector<std::uint64_t> primes;
    DenominatorImage image;
    std::size_t next = 0;
    std::size_t batch = 2;
    while (next < primeLimit) {
        std::size_t end = std::min(primeLimit, next + batch);
        while (primes.size() < end) {
            primes.push_back(searchPrime(primes.size()));
        }
        auto count = static_cast<double>(end - next);
        if (!withinReach(reach, order, count, count, false,
                         "the denominator's search needs the series of x", outOfReach)) {
            *failure = ClosedFormFailure::outOfReach;
            return false;
        }
        std::vector<DegreeSeries> series;
        {
            StepClock clock(stepFigure(search.times, &ProofStepTimes::projection));
            if (!runBatch(system, search,
                          seriesRequests(system, std::span(primes).subspan(next, end - next),
                                         order, {1}, true),
                          phaseObserver(observer, orderPhase("series of x", order, end)), series,
                          outOfReach)) {
                *failure = ClosedFormFailure::seriesRunner;
                return false;
            }
        }
        // A stopped run leaves its series unfinished (some never started).
        if (stoppedWith(search.stop, outOfReach)) {
            return false;
        }
        std::vector<LinearRecurrence> recurrences;
        {
            StepClock clock(stepFigure(search.times, &ProofStepTimes::recurrence));
            recurrences = shortestRecurrences(
                std::span(primes).subspan(next, end - next),
                [&](std::size_t k) { return std::span<const std::uint64_t>(series[k].sequence); },
                search.threads, search.stop);
        }
        if (stoppedWith(search.stop, outOfReach)) {
            return false;
        }
        for (std::size_t at = next; at < end; ++at) {
            std::uint64_t prime = primes[at];
            const LinearRecurrence& recurrence = recurrences[at - next];
            // Too long to be confirmed by 8 more terms: the order is too low.
            if (2 * recurrence.length + 8 > static_cast<std::size_t>(order) + 1) {
                candidate.length = recurrence.length;
                return false;
            }
            StepClock clock(stepFigure(search.times, &ProofStepTimes::denominator));
            if (!sharesImageShape(image, recurrence, prime)) {
                continue;
            }
            IntegerPolynomial values = signedValues(image);
            if (sameResidues(values, recurrence.connection, prime)) {
                candidate = {std::move(values), recurrence.length,
                             static_cast<std::int64_t>(at + 1)};
                return true;
            }
            if (!growImage(image, recurrence.connection, prime, bitsLimit)) {
                return false;
            }
        }
        next = end;
        batch *= 2;
    }
    return false;
}

double log2Norm(const IntegerPolynomial& q) {
    mpz_class sum = 0;
    for (const mpz_class& c : q) {
        sum += abs(c);
    }
    // log2 of an integer below 2^bits rounds up to at most bits.
    return static_cast<double>(mpz_sizeinbase(sum.get_mpz_t(), 2));
}

void trim(IntegerPolynomial& p) {
    while (!p.empty() && p.back() == 0) {
        p.pop_back();
    }
}

// P1/Q in lowest terms with Q(0) = 1: their gcd g has g(0) = ±1 as it divides Q(0) = 1.
void reduceToLowestTerms(IntegerPolynomial& numerator, IntegerPolynomial& denominator) {
    if (provenCoprime(numerator, denominator)) {
        return;
    }
    Poly p;
    Poly q;
    Poly g;
    for (std::size_t i = 0; i < numerator.size(); ++i) {
        fmpz_poly_set_coeff_mpz(p.value, static_cast<slong>(i), numerator[i].get_mpz_t());
    }
    for (std::size_t i = 0; i < denominator.size(); ++i) {
        fmpz_poly_set_coeff_mpz(q.value, static_cast<slong>(i), denominator[i].get_mpz_t());
    }
    fmpz_poly_gcd(g.value, p.value, q.value);
    if (fmpz_sgn(fmpz_poly_get_coeff_ptr(g.value, 0)) < 0) {
        fmpz_poly_neg(g.value, g.value);
    }
    fmpz_poly_div(p.value, p.value, g.value);
    fmpz_poly_div(q.value, q.value, g.value);
    auto read = [](const fmpz_poly_t from, IntegerPolynomial& to) {
        to.assign(static_cast<std::size_t>(fmpz_poly_length(from)), 0);
        for (std::size_t i = 0; i < to.size(); ++i) {
            fmpz_poly_get_coeff_mpz(to[i].get_mpz_t(), from, static_cast<slong>(i));
        }
    };
    read(p.value, numerator);
    read(q.value, denominator);
}

// Q·x to t^(M + L), modulo primes whose product exceeds twice a proven bound of its
// coefficients, zero on t^(M+1)..t^(M+L) for every unknown, M = max(deg Q, the
// recurrence's length): then P = Q·x cut at t^M, and P1 is its first component.
bool checkIdentity(const DegreeSystem& system, const IdentitySearch& search, const Reach& reach,
                   const Candidate& candidate, RationalFunction& result, std::string* outOfReach,
                   const ClosedFormProgress& observer) {
    const IntegerPolynomial& q = candidate.denominator;
    auto degreeQ = static_cast<std::int64_t>(q.size()) - 1;
    std::int64_t m = std::max(degreeQ, static_cast<std::int64_t>(candidate.length));
    std::int64_t last = m + system.largestExponent;
    if (last > 2 * search.degreeBound) {
        return false;  // past the ceiling: the degree bound proves it instead
    }
    // The bound's pass and the first prime, before the number of primes is known.
    if (!withinReach(reach, last, 1.0, 0.0, true,
                     "the check of a denominator of degree " + std::to_string(degreeQ) +
                         " needs Q·x over",
                     outOfReach)) {
        result.failure = ClosedFormFailure::outOfReach;
        return false;
    }
    double bits = 0.0;
    {
        StepClock clock(stepFigure(search.times, &ProofStepTimes::bound));
        bits = degreeSeriesBoundBits(system, last, search.threads) + log2Norm(q);
    }
    if (stoppedWith(search.stop, outOfReach)) {
        return false;
    }
    std::vector<std::uint64_t> primes =
        runPrimesAbove(static_cast<std::size_t>(std::ceil(bits)) + 1);
    std::vector<DegreeSeriesRequest> requests = seriesRequests(system, primes, last, q, false);
    // One prime first (one on each part of the runner): a wrong candidate fails on it,
    // most likely.
    std::size_t first = std::clamp<std::size_t>(search.runnerWidth, 1, requests.size());
    std::vector<DegreeSeries> series;
    {
        StepClock clock(stepFigure(search.times, &ProofStepTimes::checkFirst));
        if (!runBatch(system, search,
                      std::vector<DegreeSeriesRequest>(requests.begin(),
                                                       requests.begin() +
                                                           static_cast<std::ptrdiff_t>(first)),
                      phaseObserver(observer, orderPhase("check of Q·x", last, first)), series,
                      outOfReach)) {
            result.failure = ClosedFormFailure::seriesRunner;
            return false;
        }
    }
    if (stoppedWith(search.stop, outOfReach)) {
        return false;
    }
    for (const DegreeSeries& s : series) {
        if (s.lastNonzeroDegree > m) {
            return false;
        }
    }
    std::vector<DegreeSeriesRequest> rest(requests.begin() + static_cast<std::ptrdiff_t>(first),
                                          requests.end());
    std::vector<DegreeSeries> more;
    {
        StepClock clock(stepFigure(search.times, &ProofStepTimes::check));
        if (!runBatch(system, search, rest,
                      phaseObserver(observer, orderPhase("Q·x", last, primes.size())), more,
                      outOfReach)) {
            result.failure = ClosedFormFailure::seriesRunner;
            return false;
        }
        if (stoppedWith(search.stop, outOfReach)) {
            return false;
        }
    }
    for (const DegreeSeries& s : more) {
        if (s.lastNonzeroDegree > m) {
            return false;
        }
    }
    series.insert(series.end(), std::make_move_iterator(more.begin()),
                  std::make_move_iterator(more.end()));
    IntegerPolynomial numerator;
    {
        StepClock clock(stepFigure(search.times, &ProofStepTimes::combine));
        numerator = combineSeries(primes, series, static_cast<std::size_t>(m) + 1, search.threads);
    }
    trim(numerator);
    IntegerPolynomial denominator = q;
    {
        StepClock clock(stepFigure(search.times, &ProofStepTimes::gcd));
        reduceToLowestTerms(numerator, denominator);
    }
    result.numerator = std::move(numerator);
    result.denominator = std::move(denominator);
    result.degreeBound = search.degreeBound;
    result.coefficientsChecked = last + 1;
    IdentityFacts& facts = result.identity;
    facts.used = true;
    facts.vectorDegree = degreeQ;
    facts.checkedOrder = last;
    facts.zeroRunFrom = m + 1;
    facts.largestExponent = system.largestExponent;
    facts.primes = static_cast<std::int64_t>(primes.size());
    facts.boundBits = bits;
    return true;
}

}  // namespace

bool findByIdentity(const DegreeSystem& system, const IdentitySearch& search,
                    RationalFunction& result, std::string* problem,
                    const ClosedFormProgress& observer) {
    result = {};
    std::int64_t ceiling = 2 * search.degreeBound;
    // The orders first + 16, 2·first + 16, 4·first + 16, ...: a recurrence of length
    // first·2^k, confirmed by 8 more terms, fits the order of the next step.
    std::int64_t step = std::max<std::int64_t>(search.firstOrder, 1);
    std::int64_t order = std::min(step + orderMargin, ceiling);
    Reach reach = reachOf(system, search.threads);
    std::string outOfReach;
    while (order < ceiling) {
        if (stoppedWith(search.stop, problem)) {
            return false;
        }
        Candidate candidate;
        bool found = findCandidate(system, search, reach, order, candidate, &outOfReach,
                                   &result.failure, observer);
        if (found && isPolynomialInPower(candidate.denominator, system.stride)) {
            ++result.identity.candidates;
            if (checkIdentity(system, search, reach, candidate, result, &outOfReach, observer)) {
                result.identity.projectionOrder = order;
                result.identity.projectionPrimes = candidate.primes;
                return true;
            }
        }
        if (!outOfReach.empty()) {
            *problem = outOfReach;
            return false;
        }
        step *= 2;
        std::int64_t next = std::min(step + orderMargin, ceiling);
        // Where doubling would reach the ceiling, a recurrence of length L that was too
        // long to confirm gets one more try at the order 2L + 64 below it (the shortest
        // recurrence only grows with the order, so no lower order can confirm it).
        auto confirming = static_cast<std::int64_t>(2 * candidate.length) + 64;
        if (!found && next == ceiling && confirming > order && confirming < ceiling) {
            next = confirming;
            step = confirming - orderMargin;
        }
        order = next;
    }
    if (stoppedWith(search.stop, problem)) {
        return false;
    }
    return proveByDegreeBound(system, search.degreeBound, search.denominatorBits, search.threads,
                              reach, result, problem, observer, search.runSeries, search.times);
}
