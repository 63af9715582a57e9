/*
 * Builds the text of a polynomial by appending its nonzero terms in ascending powers, and that of
 * a fraction from two such texts, parenthesized by their counts of nonzero terms.
 */
#include "closed_form/rational_text.h"

#include <cstddef>

namespace {

// The sign is kept apart from the magnitude so that a magnitude of 1 can be dropped, except at
// power 0: -1 at power 2 gives "-t^2", and 3 at power 1 after another term gives "+3*t".
std::string termText(const mpz_class& coefficient, std::size_t power, bool first) {
    std::string sign = coefficient < 0 ? "-" : (first ? "" : "+");
    mpz_class magnitude = abs(coefficient);
    if (power == 0) {
        return sign + magnitude.get_str();
    }
    std::string variable = power == 1 ? "t" : "t^" + std::to_string(power);
    return sign + (magnitude == 1 ? "" : magnitude.get_str() + "*") + variable;
}

std::size_t termCount(const std::vector<mpz_class>& coefficients) {
    std::size_t count = 0;
    for (const mpz_class& coefficient : coefficients) {
        if (coefficient != 0) {
            ++count;
        }
    }
    return count;
}

std::string grouped(const std::vector<mpz_class>& coefficients) {
    std::string text = polynomialText(coefficients);
    return termCount(coefficients) > 1 ? "(" + text + ")" : text;
}

}  // namespace

std::string polynomialText(const std::vector<mpz_class>& coefficients) {
    std::string text;
    for (std::size_t power = 0; power < coefficients.size(); ++power) {
        if (coefficients[power] != 0) {
            text += termText(coefficients[power], power, text.empty());
        }
    }
    return text.empty() ? "0" : text;
}

std::string fractionText(const std::vector<mpz_class>& numerator,
                         const std::vector<mpz_class>& denominator) {
    // The count of 1 comes first: it ensures that denominator[0] exists before it is read.
    bool denominatorIsOne = termCount(denominator) == 1 && denominator[0] == 1;
    if (denominatorIsOne) {
        return polynomialText(numerator);
    }
    return grouped(numerator) + "/" + grouped(denominator);
}
