// The closed form as text: exact integers, ascending powers, "t" for t^1.
#pragma once

#include <gmpxx.h>

#include <string>
#include <vector>

// "1-4*t^2+t^4"; "0" for the zero polynomial.
std::string polynomialText(const std::vector<mpz_class>& coefficients);

// "(1-t^2)/(1-4*t^2+t^4)", "1/(1-t)", "-t/(1+t)"; the numerator alone when the
// denominator is 1. Parentheses only around a polynomial of more than one term.
std::string fractionText(const std::vector<mpz_class>& numerator,
                         const std::vector<mpz_class>& denominator);
