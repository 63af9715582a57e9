#include "closed_form/rational_search.h"

#include <cmath>
#include <span>
#include <utility>

#include "closed_form/denominator_image.h"
#include "closed_form/linear_recurrence.h"
#include "closed_form/word_prime.h"
#include "runtime/stop_request.h"

std::uint64_t residueOf(const mpz_class& value, std::uint64_t prime) {
    return mpz_fdiv_ui(value.get_mpz_t(), prime);
}

Residues residuesOf(std::span<const mpz_class> values, std::uint64_t prime) {
    Residues residues(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        residues[i] = residueOf(values[i], prime);
    }
    return residues;
}

namespace {

void trimZeros(Residues& polynomial) {
    while (!polynomial.empty() && polynomial.back() == 0) {
        polynomial.pop_back();
    }
}

// a mod b over the prime's field; b has a nonzero leading coefficient.
void reduceBy(Residues& a, const Residues& b, std::uint64_t prime) {
    FixedFactor inverse = fixedFactor(inverseMod(b.back(), prime), prime);
    while (a.size() >= b.size()) {
        FixedFactor factor = fixedFactor(mulFixed(a.back(), inverse, prime), prime);
        std::size_t shift = a.size() - b.size();
        for (std::size_t i = 0; i < b.size(); ++i) {
            a[shift + i] = subMod(a[shift + i], mulFixed(b[i], factor, prime), prime);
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

}  // namespace

// The denominator rebuilt so far: values in [0, modulus) congruent to the
// recurrence of every prime combined, all of the same (length, degree).

// The value in (-modulus/2, modulus/2].
mpz_class signedValue(const mpz_class& value, const mpz_class& modulus) {
    mpz_class twice = value * 2;
    return twice > modulus ? mpz_class(value - modulus) : value;
}

std::vector<mpz_class> signedValues(const DenominatorImage& image) {
    std::vector<mpz_class> values;
    for (const mpz_class& value : image.values) {
        values.push_back(signedValue(value, image.modulus));
    }
    return values;
}

void startImage(DenominatorImage& image, const LinearRecurrence& recurrence, std::uint64_t prime) {
    image.started = true;
    image.length = recurrence.length;
    image.degree = recurrence.connection.size() - 1;
    image.modulus = prime;
    image.values.clear();
    for (std::uint64_t residue : recurrence.connection) {
        image.values.emplace_back(static_cast<unsigned long>(residue));
    }
}

// Chinese remainder step: each value becomes the one in [0, modulus·prime) that
// keeps its residues and takes the new one.
void combineImage(DenominatorImage& image, const Residues& residues, std::uint64_t prime) {
    FixedFactor inverse = fixedFactor(inverseMod(residueOf(image.modulus, prime), prime), prime);
    for (std::size_t i = 0; i < residues.size(); ++i) {
        std::uint64_t step =
            mulFixed(subMod(residues[i], residueOf(image.values[i], prime), prime), inverse, prime);
        mpz_addmul_ui(image.values[i].get_mpz_t(), image.modulus.get_mpz_t(), step);
    }
    image.modulus *= static_cast<unsigned long>(prime);
}

bool sameResidues(const std::vector<mpz_class>& values, const Residues& residues,
                  std::uint64_t prime) {
    for (std::size_t i = 0; i < residues.size(); ++i) {
        if (residueOf(values[i], prime) != residues[i]) {
            return false;
        }
    }
    return true;
}

namespace {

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
        std::uint64_t prime = closedFormPrime(index);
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
                  double denominatorBits, RationalFunction* result, std::string* problem) {
    // (x1 - x1(0))/t = (P - P(0)·Q)/(t·Q) has a numerator of degree below D, so its
    // shortest recurrence has length at most D and the 2D coefficients t^1..t^2D fix it.
    std::span<const mpz_class> shifted = std::span(series).subspan(1);
    auto bitsLimit = static_cast<std::size_t>(std::ceil(denominatorBits)) + 128;
    std::size_t primeLimit = bitsLimit / 59 + 64;
    DenominatorImage image;
    for (std::size_t index = 0; index < primeLimit; ++index) {
        std::uint64_t prime = closedFormPrime(index);
        LinearRecurrence recurrence = shortestRecurrence(residuesOf(shifted, prime), prime);
        if (stoppedWith(problem)) {
            return false;
        }
        auto signature = std::pair(recurrence.length, recurrence.connection.size() - 1);
        auto imageSignature = std::pair(image.length, image.degree);
        if (!image.started || signature > imageSignature) {
            startImage(image, recurrence, prime);  // the primes before were unlucky
            continue;
        }
        if (signature < imageSignature) {
            continue;  // an unlucky prime: P and Q have a common factor modulo it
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
        if (mpz_sizeinbase(image.modulus.get_mpz_t(), 2) > bitsLimit) {
            break;
        }
        combineImage(image, recurrence.connection, prime);
    }
    *problem = "no fraction P/Q with integer coefficients, Q(0) = 1 and degrees at most " +
               std::to_string(degreeBound) + " has the " + std::to_string(series.size()) +
               " exact coefficients of x1";
    return false;
}
