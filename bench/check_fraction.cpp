// kelvorant-check-fraction RATIONAL.se EXACT.se [TERMS]: the fraction P/Q of a --rational
// report against the series S of an --exact --order report, as check_closed_form.py
// does, for the fractions whose expansion is too slow in Python (thousands of terms of
// tens of thousands of digits). With N = TERMS, by default 2·max(deg P, deg Q) + 10, it
// forms Q·S mod t^N by FLINT's product and compares it with P mod t^N, all in integers:
// as Q(0) = 1, that is P/Q's expansion equal to S in its first N terms. The exact
// series must hold at least N terms. Prints "ok: N terms agree (deg P = .., deg Q = ..)" and exits
// 0, or names the first degree that differs and exits 1.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>

#include <flint/fmpz.h>
#include <flint/fmpz_poly.h>

namespace {

const char* const seriesHeader = "The series expansion of the generating function is:";

bool reportLine(const char* path, std::string& line) {
    std::ifstream file(path);
    if (!file) return false;
    bool afterHeader = false;
    while (std::getline(file, line)) {
        if (afterHeader && line.find_first_not_of(" \t\r") != std::string::npos) return true;
        if (line == seriesHeader) afterHeader = true;
    }
    return false;
}

// Adds the terms of text[begin, end) ("-12*t^3+t-5", parentheses outside) to poly.
bool readPolynomial(const std::string& text, std::size_t begin, std::size_t end, fmpz_poly_t poly) {
    fmpz_t value;
    fmpz_init(value);
    std::string digits;
    std::size_t at = begin;
    bool good = true;
    while (good && at < end) {
        while (at < end && text[at] == ' ') ++at;
        if (at == end) break;
        bool negative = false;
        if (text[at] == '+' || text[at] == '-') negative = text[at++] == '-';
        std::size_t first = at;
        while (at < end && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
        digits.assign(text, first, at - first);
        if (digits.empty()) {
            fmpz_one(value);
        } else {
            fmpz_set_str(value, digits.c_str(), 10);
        }
        if (at < end && text[at] == '*') ++at;
        unsigned long exponent = 0;
        if (at < end && text[at] == 't') {
            exponent = 1;
            if (++at < end && text[at] == '^') {
                exponent = std::stoul(text.substr(++at, 20));
                while (at < end && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
            }
        } else if (digits.empty()) {
            good = false;
        }
        if (negative) fmpz_neg(value, value);
        fmpz_t sum;
        fmpz_init(sum);
        fmpz_poly_get_coeff_fmpz(sum, poly, static_cast<slong>(exponent));
        fmpz_add(sum, sum, value);
        fmpz_poly_set_coeff_fmpz(poly, static_cast<slong>(exponent), sum);
        fmpz_clear(sum);
    }
    fmpz_clear(value);
    return good;
}

bool readFraction(const std::string& line, fmpz_poly_t p, fmpz_poly_t q) {
    std::size_t split = line.find(")/(");
    std::size_t last = line.find_last_not_of(" \r");
    if (split != std::string::npos) {
        std::size_t open = line.find('(');
        return readPolynomial(line, open + 1, split, p) &&
               readPolynomial(line, split + 3, line.rfind(')', last), q);
    }
    split = line.find('/');
    if (split == std::string::npos) {
        fmpz_poly_one(q);
        return readPolynomial(line, 0, last + 1, p);
    }
    return readPolynomial(line, 0, split, p) && readPolynomial(line, split + 1, last + 1, q);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s RATIONAL.se EXACT.se [TERMS]\n", argv[0]);
        return 2;
    }
    std::string fraction, series;
    if (!reportLine(argv[1], fraction) || !reportLine(argv[2], series)) {
        std::fprintf(stderr, "%s: no series line in %s or %s\n", argv[0], argv[1], argv[2]);
        return 2;
    }
    fmpz_poly_t p, q, s, product;
    fmpz_poly_init(p);
    fmpz_poly_init(q);
    fmpz_poly_init(s);
    fmpz_poly_init(product);
    if (!readFraction(fraction, p, q) || !readPolynomial(series, 0, series.size(), s)) {
        std::fprintf(stderr, "%s: cannot read the fraction or the series\n", argv[0]);
        return 2;
    }
    slong degreeP = fmpz_poly_degree(p), degreeQ = fmpz_poly_degree(q);
    slong count = argc == 4 ? std::stol(argv[3]) : 2 * (degreeP > degreeQ ? degreeP : degreeQ) + 10;
    if (count < 1 || !fmpz_is_one(fmpz_poly_get_coeff_ptr(q, 0))) {
        std::fprintf(stderr, "%s: no terms to compare, or Q(0) is not 1\n", argv[0]);
        return 2;
    }
    if (fmpz_poly_length(s) < count) {
        std::fprintf(stderr, "%s: the exact series has %ld terms, %ld needed\n", argv[0],
                     static_cast<long>(fmpz_poly_length(s)), static_cast<long>(count));
        return 2;
    }
    fmpz_poly_truncate(s, count);
    fmpz_poly_mullow(product, q, s, count);
    fmpz_poly_truncate(p, count);
    int status = 0;
    if (!fmpz_poly_equal(product, p)) {
        slong first = 0;
        fmpz_t a, b;
        fmpz_init(a);
        fmpz_init(b);
        for (;; ++first) {
            fmpz_poly_get_coeff_fmpz(a, product, first);
            fmpz_poly_get_coeff_fmpz(b, p, first);
            if (!fmpz_equal(a, b)) break;
        }
        fmpz_clear(a);
        fmpz_clear(b);
        std::printf("differ at t^%ld\n", static_cast<long>(first));
        status = 1;
    } else {
        std::printf("ok: %ld terms agree (deg P = %ld, deg Q = %ld)\n", static_cast<long>(count),
                    static_cast<long>(degreeP), static_cast<long>(degreeQ));
    }
    fmpz_poly_clear(p);
    fmpz_poly_clear(q);
    fmpz_poly_clear(s);
    fmpz_poly_clear(product);
    return status;
}
