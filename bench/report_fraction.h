// Reading a report's series line: "(P)/(Q)", "P/Q" or a polynomial, with terms such as
// "-12*t^3", "+t" and "5", into ascending coefficients. For the bench tools that check
// or time a closed form from its .se report.
#pragma once

#include <gmpxx.h>

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

namespace report_fraction {

inline const char* const seriesHeader = "The series expansion of the generating function is:";

// The first non-blank line after the series header of the report at path.
inline bool seriesLine(const char* path, std::string& line) {
    std::ifstream file(path);
    if (!file) return false;
    bool afterHeader = false;
    while (std::getline(file, line)) {
        if (afterHeader && line.find_first_not_of(" \t\r") != std::string::npos) return true;
        if (line == seriesHeader) afterHeader = true;
    }
    return false;
}

// Adds the terms of text[begin, end) to coefficients.
inline bool readPolynomial(const std::string& text, std::size_t begin, std::size_t end,
                           std::vector<mpz_class>& coefficients) {
    std::size_t at = begin;
    mpz_class value;
    while (at < end) {
        while (at < end && text[at] == ' ') ++at;
        if (at == end) break;
        bool negative = false;
        if (text[at] == '+' || text[at] == '-') negative = text[at++] == '-';
        std::size_t first = at;
        while (at < end && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
        bool noDigits = at == first;
        if (noDigits) {
            value = 1;
        } else if (value.set_str(text.substr(first, at - first), 10) != 0) {
            return false;
        }
        if (at < end && text[at] == '*') ++at;
        std::size_t exponent = 0;
        if (at < end && text[at] == 't') {
            exponent = 1;
            if (++at < end && text[at] == '^') {
                std::size_t digits = ++at;
                while (at < end && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
                if (at == digits) return false;
                exponent = std::stoul(text.substr(digits, at - digits));
            }
        } else if (noDigits) {
            return false;
        }
        if (coefficients.size() <= exponent) coefficients.resize(exponent + 1);
        coefficients[exponent] += negative ? mpz_class(-value) : value;
    }
    while (coefficients.size() > 1 && coefficients.back() == 0) coefficients.pop_back();
    return true;
}

// P and Q of a series line; Q = 1 for a polynomial.
inline bool readFraction(const std::string& line, std::vector<mpz_class>& p,
                         std::vector<mpz_class>& q) {
    std::size_t last = line.find_last_not_of(" \r");
    std::size_t split = line.find(")/(");
    if (split != std::string::npos) {
        return readPolynomial(line, line.find('(') + 1, split, p) &&
               readPolynomial(line, split + 3, line.rfind(')', last), q);
    }
    split = line.find('/');
    if (split == std::string::npos) {
        q.assign(1, 1);
        return readPolynomial(line, 0, last + 1, p);
    }
    return readPolynomial(line, 0, split, p) && readPolynomial(line, split + 1, last + 1, q);
}

}  // namespace report_fraction
