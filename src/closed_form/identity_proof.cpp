#include "closed_form/identity_proof.h"

#include <flint/fmpz_poly.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "closed_form/denominator_image.h"
#include "closed_form/linear_recurrence.h"
#include "closed_form/rational_cost.h"
#include "closed_form/rational_search.h"
#include "closed_form/word_prime.h"
#include "exact/exact_run.h"
#include "exact/primes.h"
#include "runtime/stop_request.h"

namespace {

using Polynomial = std::vector<mpz_class>;

constexpr std::int64_t orderMargin = 16;

// Steps a second of the shortest recurrence's search over one prime, about n²/4 of
// them for n terms; the slowest seen, so that the estimate errs on the long side.
constexpr double recurrenceStepsPerSecond = 5.0e8;
// Layers a second that the proven bound's pass rescales, on one thread, at every
// degree: it reads every layer of the ring (L + 1 of them), not only the terms'.
constexpr double boundLayersPerSecond = 2.0e8;

// What a step of the search is estimated to cost, so that none starts that would
// pass the limit: the work of one prime's run degree by degree grows with the order
// reached, at the rate measured once on the whole system.
struct Reach {
    double workPerDegree = 0.0;  // multiply-adds of one prime for each degree
    double layers = 1.0;         // of the ring: the largest exponent of A(t) and one
    std::int32_t threads = 1;
};

Reach reachOf(const DegreeSystem& system, std::int32_t threads) {
    Reach reach;
    reach.threads = std::max(threads, 1);
    reach.layers = static_cast<double>(system.largestExponent + 1);
    DegreeSolveShape shape;
    if (system.order > 0 && degreeSolveShape(system.order, shape)) {
        reach.workPerDegree = shape.multiplyAddsPerPrime / static_cast<double>(system.order);
    }
    return reach;
}

// Whether a step that runs `primes` primes to t^order, the shortest recurrence of
// `recurrences` of them and, with `bound`, the proven bound's pass lies within the
// limit; otherwise *problem says what the step needs and what it would cost, and the
// search ends there.
bool withinReach(const Reach& reach, std::int64_t order, double primes, double recurrences,
                 bool bound, const std::string& step, std::string* problem) {
    auto terms = static_cast<double>(order + 1);
    RationalCost cost;
    cost.multiplyAddsPerPrime = reach.workPerDegree * terms;
    cost.primes = primes;
    cost.seconds = cost.multiplyAddsPerPrime * primes /
                       (machineRates.degreeMultiplyAdds * static_cast<double>(reach.threads)) +
                   recurrences * terms * terms / 4.0 / recurrenceStepsPerSecond +
                   (bound ? terms * reach.layers / boundLayersPerSecond : 0.0);
    if (cost.seconds <= practicalSeconds) {
        return true;
    }
    *problem = "the closed form of this system is out of reach: " + step + " t^0..t^" +
               std::to_string(order) + ", " + costText(cost, reach.threads) +
               " (the limit is one hour)";
    return false;
}

// Deterministic weights of the projection, one per component and prime: the same
// on every run and thread count.
std::uint64_t mixed(std::uint64_t value) {
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

Residues projectionWeights(std::size_t components, std::uint64_t prime) {
    Residues weights(components);
    for (std::size_t i = 0; i < components; ++i) {
        weights[i] = mixed(prime * 0x2545f4914f6cdd1dULL + i) % prime;
    }
    return weights;
}

std::string orderPhase(const char* what, std::int64_t order, std::size_t primes) {
    return std::string("closed form: ") + what + " to t^" + std::to_string(order) + " modulo " +
           std::to_string(primes) + (primes == 1 ? " prime" : " primes") + ", degree";
}

ExactProgressObserver phaseObserver(const ClosedFormProgress& observer, std::string phase) {
    if (!observer) {
        return {};
    }
    return [&observer, phase = std::move(phase)](std::int32_t done, std::int32_t total) {
        observer(phase, done, total);
    };
}

struct Candidate {
    Polynomial denominator;
    std::size_t length = 0;  // of the projection's recurrence, also when none settles
    std::int64_t primes = 0;
};

bool isPolynomialInPower(const Polynomial& q, std::int64_t stride) {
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
// a message in *outOfReach when the search must end (out of reach, or stopped).
bool findCandidate(const DegreeSystem& system, const IdentitySearch& search, const Reach& reach,
                   std::int64_t order, Candidate& candidate, std::string* outOfReach,
                   const ClosedFormProgress& observer) {
    auto bitsLimit = static_cast<std::size_t>(std::ceil(search.denominatorBits)) + 128;
    std::size_t primeLimit = bitsLimit / 61 + 64;
    // Below 2^60, as Berlekamp-Massey's sums need (word_prime.h); found as the
    // batches need them, as the limit may run to millions.
    std::vector<std::uint64_t> primes;
    DenominatorImage image;
    std::size_t next = 0;
    std::size_t batch = 2;
    while (next < primeLimit) {
        std::size_t end = std::min(primeLimit, next + batch);
        while (primes.size() < end) {
            primes.push_back(closedFormPrime(primes.size()));
        }
        auto count = static_cast<double>(end - next);
        if (!withinReach(reach, order, count, count, false, "the denominator's search needs the series of x",
                         outOfReach)) {
            return false;
        }
        std::vector<DegreeSeriesRequest> requests;
        for (std::size_t at = next; at < end; ++at) {
            requests.push_back({primes[at], order, {1}, projectionWeights(system.componentCount,
                                                                          primes[at])});
        }
        std::vector<DegreeSeries> series = solveDegreeSeries(
            system, requests, search.threads,
            phaseObserver(observer, orderPhase("series of x", order, end)));
        for (std::size_t at = next; at < end; ++at) {
            // A stopped run leaves its series unfinished (some never started).
            if (stoppedWith(outOfReach)) {
                return false;
            }
            std::uint64_t prime = primes[at];
            LinearRecurrence recurrence =
                shortestRecurrence(series[at - next].sequence, prime);
            // Too long to be confirmed by 8 more terms: the order is too low.
            if (2 * recurrence.length + 8 > static_cast<std::size_t>(order) + 1) {
                candidate.length = recurrence.length;
                return false;
            }
            auto signature = std::pair(recurrence.length, recurrence.connection.size() - 1);
            auto imageSignature = std::pair(image.length, image.degree);
            if (!image.started || signature > imageSignature) {
                startImage(image, recurrence, prime);
                continue;
            }
            if (signature < imageSignature) {
                continue;  // an unlucky prime
            }
            Polynomial values = signedValues(image);
            if (sameResidues(values, recurrence.connection, prime)) {
                candidate = {std::move(values), recurrence.length,
                             static_cast<std::int64_t>(at + 1)};
                return true;
            }
            if (mpz_sizeinbase(image.modulus.get_mpz_t(), 2) > bitsLimit) {
                return false;
            }
            combineImage(image, recurrence.connection, prime);
        }
        next = end;
        batch *= 2;
    }
    return false;
}

// The primes whose product exceeds 2^(bits + 1), largest first.
std::vector<std::uint64_t> primesAbove(double bits) {
    auto needed = static_cast<std::size_t>(std::ceil((bits + 2.0) / 61.0)) + 1;
    std::vector<std::uint64_t> candidates = largestPrimesBelow62Bits(needed);
    mpz_class product = 1;
    mpz_class limit = 1;
    mpz_mul_2exp(limit.get_mpz_t(), limit.get_mpz_t(),
                 static_cast<mp_bitcnt_t>(std::ceil(bits)) + 1);
    std::vector<std::uint64_t> primes;
    for (std::uint64_t p : candidates) {
        if (product > limit) {
            break;
        }
        primes.push_back(p);
        product *= static_cast<unsigned long>(p);
    }
    return primes;
}

// The signed integers of |value| < product/2 from their residues modulo the primes.
Polynomial combineSigned(const std::vector<std::uint64_t>& primes,
                         const std::vector<DegreeSeries>& series, std::size_t count) {
    Polynomial values(count, 0);
    mpz_class modulus = 1;
    for (std::size_t k = 0; k < primes.size(); ++k) {
        std::uint64_t p = primes[k];
        FixedFactor inverse = fixedFactor(inverseMod(residueOf(modulus, p), p), p);
        for (std::size_t i = 0; i < count; ++i) {
            std::uint64_t step = mulFixed(
                subMod(series[k].sequence[i], residueOf(values[i], p), p), inverse, p);
            mpz_addmul_ui(values[i].get_mpz_t(), modulus.get_mpz_t(), step);
        }
        modulus *= static_cast<unsigned long>(p);
    }
    for (mpz_class& value : values) {
        value = signedValue(value, modulus);
    }
    return values;
}

double log2Norm(const Polynomial& q) {
    mpz_class sum = 0;
    for (const mpz_class& c : q) {
        sum += abs(c);
    }
    // log2 of an integer below 2^bits rounds up to at most bits.
    return static_cast<double>(mpz_sizeinbase(sum.get_mpz_t(), 2));
}

void trim(Polynomial& p) {
    while (!p.empty() && p.back() == 0) {
        p.pop_back();
    }
}

// P1/Q in lowest terms with Q(0) = 1: their gcd g has g(0) = ±1 as it divides Q(0) = 1.
void reduceToLowestTerms(Polynomial& numerator, Polynomial& denominator) {
    if (provenCoprime(numerator, denominator)) {
        return;
    }
    fmpz_poly_t p, q, g;
    fmpz_poly_init(p);
    fmpz_poly_init(q);
    fmpz_poly_init(g);
    for (std::size_t i = 0; i < numerator.size(); ++i) {
        fmpz_poly_set_coeff_mpz(p, static_cast<slong>(i), numerator[i].get_mpz_t());
    }
    for (std::size_t i = 0; i < denominator.size(); ++i) {
        fmpz_poly_set_coeff_mpz(q, static_cast<slong>(i), denominator[i].get_mpz_t());
    }
    fmpz_poly_gcd(g, p, q);
    if (fmpz_sgn(fmpz_poly_get_coeff_ptr(g, 0)) < 0) {
        fmpz_poly_neg(g, g);
    }
    fmpz_poly_div(p, p, g);
    fmpz_poly_div(q, q, g);
    auto read = [](const fmpz_poly_t from, Polynomial& to) {
        to.assign(static_cast<std::size_t>(fmpz_poly_length(from)), 0);
        for (std::size_t i = 0; i < to.size(); ++i) {
            fmpz_poly_get_coeff_mpz(to[i].get_mpz_t(), from, static_cast<slong>(i));
        }
    };
    read(p, numerator);
    read(q, denominator);
    fmpz_poly_clear(p);
    fmpz_poly_clear(q);
    fmpz_poly_clear(g);
}

// Q·x to t^(M + L), modulo primes whose product exceeds twice a proven bound of its
// coefficients, zero on t^(M+1)..t^(M+L) for every unknown, M = max(deg Q, the
// recurrence's length): then P = Q·x cut at t^M, and P1 is its first component.
// False when the check fails; with a message in *outOfReach when the search must end.
bool checkIdentity(const DegreeSystem& system, const IdentitySearch& search, const Reach& reach,
                   const Candidate& candidate, RationalFunction& result, std::string* outOfReach,
                   const ClosedFormProgress& observer) {
    const Polynomial& q = candidate.denominator;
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
        return false;
    }
    double bits = degreeSeriesBoundBits(system, last, search.threads) + log2Norm(q);
    if (stoppedWith(outOfReach)) {
        return false;
    }
    std::vector<std::uint64_t> primes = primesAbove(bits);
    std::vector<DegreeSeriesRequest> requests;
    for (std::uint64_t p : primes) {
        requests.push_back({p, last, residuesOf(q, p), {}});
    }
    // One prime first: a wrong candidate fails on it, most likely.
    std::vector<DegreeSeries> series = solveDegreeSeries(
        system, {requests[0]}, search.threads,
        phaseObserver(observer, orderPhase("check of Q·x", last, 1)));
    if (stoppedWith(outOfReach) || series[0].lastNonzeroDegree > m) {
        return false;
    }
    std::vector<DegreeSeriesRequest> rest(requests.begin() + 1, requests.end());
    std::vector<DegreeSeries> more = solveDegreeSeries(
        system, rest, search.threads,
        phaseObserver(observer, orderPhase("Q·x", last, primes.size())));
    if (stoppedWith(outOfReach)) {
        return false;
    }
    for (const DegreeSeries& s : more) {
        if (s.lastNonzeroDegree > m) {
            return false;
        }
    }
    series.insert(series.end(), std::make_move_iterator(more.begin()),
                  std::make_move_iterator(more.end()));
    Polynomial numerator = combineSigned(primes, series, static_cast<std::size_t>(m) + 1);
    trim(numerator);
    Polynomial denominator = q;
    reduceToLowestTerms(numerator, denominator);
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

// The 2D+1 exact coefficients of x1 and the degree bound's proof.
bool proveByDegreeBound(const DegreeSystem& system, const IdentitySearch& search,
                        const Reach& reach, RationalFunction& result, std::string* problem,
                        const ClosedFormProgress& observer) {
    std::int64_t order = 2 * search.degreeBound;
    if (!withinReach(reach, order, 1.0, 0.0, true, "the degree bound D = " +
                         std::to_string(search.degreeBound) + " needs the coefficients",
                     problem)) {
        return false;
    }
    double bits = degreeSeriesBoundBits(system, order, search.threads);
    if (stoppedWith(problem)) {
        return false;
    }
    std::vector<std::uint64_t> primes = primesAbove(bits);
    std::vector<DegreeSeriesRequest> requests;
    for (std::uint64_t p : primes) {
        requests.push_back({p, order, {1}, {}});
    }
    std::vector<DegreeSeries> series =
        solveDegreeSeries(system, requests, search.threads,
                          phaseObserver(observer, orderPhase("series of x1", order, primes.size())));
    if (stoppedWith(problem)) {
        return false;
    }
    Polynomial coefficients =
        combineSigned(primes, series, static_cast<std::size_t>(order) + 1);
    IdentityFacts facts = result.identity;
    result = {};
    result.identity = facts;
    result.identity.used = false;
    return findFraction(coefficients, search.degreeBound, search.denominatorBits, &result,
                        problem);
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
        if (stoppedWith(problem)) {
            return false;
        }
        Candidate candidate;
        bool found = findCandidate(system, search, reach, order, candidate, &outOfReach, observer);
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
    if (stoppedWith(problem)) {
        return false;
    }
    return proveByDegreeBound(system, search, reach, result, problem, observer);
}
