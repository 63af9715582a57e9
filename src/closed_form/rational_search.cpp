#include "closed_form/rational_search.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "closed_form/arb_handles.h"
#include "closed_form/denominator_image.h"
#include "closed_form/linear_recurrence.h"
#include "closed_form/step_clock.h"
#include "modular/residues.h"
#include "modular/word_primes.h"
#include "runtime/stop_flag.h"

namespace {

void trimZeros(Residues& polynomial) {
    while (!polynomial.empty() && polynomial.back() == 0) {
        polynomial.pop_back();
    }
}

// a mod b over the prime's field; b has a nonzero leading coefficient.
void reduceBy(Residues& a, const Residues& b, std::uint64_t prime) {
    ModularFactor inverse = shoupFactor(inverseModulo(b.back(), prime), prime);
    while (a.size() >= b.size()) {
        ModularFactor factor = shoupFactor(shoupMultiply(inverse, a.back(), prime), prime);
        std::size_t shift = a.size() - b.size();
        for (std::size_t i = 0; i < b.size(); ++i) {
            a[shift + i] =
                subtractModulo(a[shift + i], shoupMultiply(factor, b[i], prime), prime);
        }
        trimZeros(a);
    }
}

// The degree of gcd(a, b) over the prime's field; -1 when both are zero.
std::int64_t gcdDegree(Residues a, Residues b, std::uint64_t prime) {
    trimZeros(a);
    trimZeros(b);
    while (!b.empty()) {
        reduceBy(a, b, prime);
        std::swap(a, b);
    }
    return static_cast<std::int64_t>(a.size()) - 1;
}

void setPoly(fmpz_poly_t target, const std::vector<mpz_class>& coefficients) {
    fmpz_poly_fit_length(target, static_cast<slong>(coefficients.size()));
    for (std::size_t i = 0; i < coefficients.size(); ++i) {
        fmpz_poly_set_coeff_mpz(target, static_cast<slong>(i), coefficients[i].get_mpz_t());
    }
}

// sum over i of a[i]·b[n-i], over the nonzero a[i] listed.
mpz_class productCoefficient(const std::vector<std::size_t>& nonzero,
                             const std::vector<mpz_class>& a, const std::vector<mpz_class>& b,
                             std::size_t n) {
    mpz_class sum = 0;
    for (std::size_t i : nonzero) {
        if (i > n) {
            break;
        }
        mpz_addmul(sum.get_mpz_t(), a[i].get_mpz_t(), b[n - i].get_mpz_t());
    }
    return sum;
}

// matchesSeries and provenCoprime, their wall times added to *times (null: none).
bool timedMatch(const std::vector<mpz_class>& denominator, const std::vector<mpz_class>& series,
                std::int64_t degreeBound, std::vector<mpz_class>* numerator,
                ProofStepTimes* times) {
    StepClock clock(stepFigure(times, &ProofStepTimes::exactCheck));
    return matchesSeries(denominator, series, degreeBound, numerator);
}

bool timedCoprime(const std::vector<mpz_class>& numerator,
                  const std::vector<mpz_class>& denominator, ProofStepTimes* times) {
    StepClock clock(stepFigure(times, &ProofStepTimes::gcd));
    return provenCoprime(numerator, denominator);
}

enum class ImageStep { grown, found, exhausted };

// One prime's recurrence fed to the image of Q: the fraction, into result, when the
// candidate agrees with it and passes the exact check; otherwise the image grown by it
// (or started anew, or the prime left out as unlucky), exhausted past the bits' limit.
ImageStep feedPrime(DenominatorImage& image, const LinearRecurrence& recurrence,
                    std::uint64_t prime, const std::vector<mpz_class>& series,
                    std::int64_t degreeBound, std::size_t bitsLimit, RationalFunction& result,
                    ProofStepTimes* times) {
    std::vector<mpz_class> candidate;
    bool agrees = false;
    {
        StepClock clock(stepFigure(times, &ProofStepTimes::denominator));
        if (!sharesImageShape(image, recurrence, prime)) {
            return ImageStep::grown;
        }
        candidate = signedValues(image);
        agrees = sameResidues(candidate, recurrence.connection, prime);
    }
    std::vector<mpz_class> numerator;
    if (agrees && timedMatch(candidate, series, degreeBound, &numerator, times) &&
        timedCoprime(numerator, candidate, times)) {
        result.numerator = std::move(numerator);
        result.denominator = std::move(candidate);
        result.degreeBound = degreeBound;
        result.coefficientsChecked = static_cast<std::int64_t>(series.size());
        return ImageStep::found;
    }
    StepClock clock(stepFigure(times, &ProofStepTimes::denominator));
    return growImage(image, recurrence.connection, prime, bitsLimit) ? ImageStep::grown
                                                                     : ImageStep::exhausted;
}

}  // namespace

bool matchesSeries(const std::vector<mpz_class>& denominator, const std::vector<mpz_class>& series,
                   std::int64_t degreeBound, std::vector<mpz_class>* numerator) {
    auto bound = static_cast<std::size_t>(degreeBound);
    if (denominator.empty() || denominator[0] != 1 || denominator.size() > bound + 1 ||
        series.size() != 2 * bound + 1) {
        return false;
    }
    std::vector<std::size_t> nonzero;
    for (std::size_t i = 0; i < denominator.size(); ++i) {
        if (denominator[i] != 0) {
            nonzero.push_back(i);
        }
    }
    // The last coefficient alone first: a wrong candidate most likely fails on it.
    if (bound > 0 && productCoefficient(nonzero, denominator, series, 2 * bound) != 0) {
        return false;
    }
    Poly q;
    Poly s;
    Poly product;
    setPoly(q.value, denominator);
    setPoly(s.value, series);
    fmpz_poly_mullow(product.value, q.value, s.value, static_cast<slong>(2 * bound + 1));
    // The product is normalised: past its length every coefficient is zero.
    auto length = static_cast<std::size_t>(fmpz_poly_length(product.value));
    if (length > bound + 1) {
        return false;  // its leading coefficient, of degree D+1..2D, is not zero
    }
    numerator->assign(length, 0);
    for (std::size_t n = 0; n < numerator->size(); ++n) {
        fmpz_poly_get_coeff_mpz((*numerator)[n].get_mpz_t(), product.value, static_cast<slong>(n));
    }
    while (!numerator->empty() && numerator->back() == 0) {
        numerator->pop_back();
    }
    return true;
}

bool provenCoprime(const std::vector<mpz_class>& numerator,
                   const std::vector<mpz_class>& denominator) {
    if (denominator.size() <= 1) {
        return true;  // Q is a constant
    }
    for (std::size_t index = 0; index < 16; ++index) {
        std::uint64_t prime = searchPrime(index);
        bool keepsDegree = residueOf(denominator.back(), prime) != 0 ||
                           (!numerator.empty() && residueOf(numerator.back(), prime) != 0);
        if (keepsDegree &&
            gcdDegree(residuesOf(numerator, prime), residuesOf(denominator, prime), prime) == 0) {
            return true;
        }
    }
    return false;
}

bool findFraction(const std::vector<mpz_class>& series, std::int64_t degreeBound,
                  double denominatorBits, RationalFunction* result, std::string* problem,
                  const std::atomic<bool>* stop, std::int32_t threads, ProofStepTimes* times) {
    // (x1 - x1(0))/t = (P - P(0)·Q)/(t·Q) has a numerator of degree below D, so its
    // shortest recurrence has length at most D and the 2D coefficients t^1..t^2D fix it.
    std::span<const mpz_class> shifted = std::span(series).subspan(1);
    auto bitsLimit = static_cast<std::size_t>(std::ceil(denominatorBits)) + 128;
    std::size_t primeLimit = searchPrimeLimit(bitsLimit);
    // The recurrences of as many primes as threads at once, fed to the image in the
    // primes' order: the primes after the one that settles it are not looked at.
    auto block = static_cast<std::size_t>(std::max(threads, std::int32_t{1}));
    DenominatorImage image;
    std::vector<std::uint64_t> primes;
    for (std::size_t from = 0; from < primeLimit; from += block) {
        primes.clear();
        for (std::size_t index = from; index < std::min(primeLimit, from + block); ++index) {
            primes.push_back(searchPrime(index));
        }
        std::vector<LinearRecurrence> recurrences;
        {
            StepClock clock(stepFigure(times, &ProofStepTimes::recurrence));
            recurrences = shortestRecurrences(
                primes, [&](std::size_t k) { return residuesOf(shifted, primes[k]); }, threads,
                stop);
        }
        if (stoppedWith(stop, problem)) {
            return false;
        }
        for (std::size_t k = 0; k < primes.size(); ++k) {
            ImageStep step = feedPrime(image, recurrences[k], primes[k], series, degreeBound,
                                       bitsLimit, *result, times);
            if (step == ImageStep::found) {
                return true;
            }
            if (step == ImageStep::exhausted) {
                from = primeLimit;
                break;
            }
        }
    }
    *problem = "no fraction P/Q with integer coefficients, Q(0) = 1 and degrees at most " +
               std::to_string(degreeBound) + " has the " + std::to_string(series.size()) +
               " exact coefficients of x1";
    return false;
}
