#include "closed_form/rational_search.h"

#include <cmath>
#include <span>
#include <utility>

#include "closed_form/denominator_image.h"
#include "closed_form/linear_recurrence.h"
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
    // The high coefficients first: a wrong candidate fails on the first of them.
    for (std::size_t n = bound + 1; n <= 2 * bound; ++n) {
        if (productCoefficient(nonzero, denominator, series, n) != 0) {
            return false;
        }
    }
    numerator->clear();
    for (std::size_t n = 0; n <= bound; ++n) {
        numerator->push_back(productCoefficient(nonzero, denominator, series, n));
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
                  const std::atomic<bool>* stop) {
    // (x1 - x1(0))/t = (P - P(0)·Q)/(t·Q) has a numerator of degree below D, so its
    // shortest recurrence has length at most D and the 2D coefficients t^1..t^2D fix it.
    std::span<const mpz_class> shifted = std::span(series).subspan(1);
    auto bitsLimit = static_cast<std::size_t>(std::ceil(denominatorBits)) + 128;
    std::size_t primeLimit = searchPrimeLimit(bitsLimit);
    DenominatorImage image;
    for (std::size_t index = 0; index < primeLimit; ++index) {
        std::uint64_t prime = searchPrime(index);
        LinearRecurrence recurrence = shortestRecurrence(residuesOf(shifted, prime), prime, stop);
        if (stoppedWith(stop, problem)) {
            return false;
        }
        if (!sharesImageShape(image, recurrence, prime)) {
            continue;
        }
        std::vector<mpz_class> candidate = signedValues(image);
        std::vector<mpz_class> numerator;
        if (sameResidues(candidate, recurrence.connection, prime) &&
            matchesSeries(candidate, series, degreeBound, &numerator) &&
            provenCoprime(numerator, candidate)) {
            result->numerator = std::move(numerator);
            result->denominator = std::move(candidate);
            result->degreeBound = degreeBound;
            result->coefficientsChecked = static_cast<std::int64_t>(series.size());
            return true;
        }
        if (!growImage(image, recurrence.connection, prime, bitsLimit)) {
            break;
        }
    }
    *problem = "no fraction P/Q with integer coefficients, Q(0) = 1 and degrees at most " +
               std::to_string(degreeBound) + " has the " + std::to_string(series.size()) +
               " exact coefficients of x1";
    return false;
}
