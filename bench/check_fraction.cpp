// kelvorant-check-fraction RATIONAL.se EXACT.se [TERMS]: the fraction P/Q of a --rational
// report against the series S of an --exact --order report, as check_closed_form.py
// does, for the fractions whose expansion is too slow in Python (thousands of terms of
// tens of thousands of digits). With N = TERMS, by default 2·max(deg P, deg Q) + 10, it
// forms Q·S mod t^N by FLINT's product and compares it with P mod t^N, all in integers:
// as Q(0) = 1, that is P/Q's expansion equal to S in its first N terms. The exact
// series must hold at least N terms. Prints "ok: N terms agree (deg P = .., deg Q = ..)"
// and exits 0, or names the first degree that differs and exits 1.
#include <cstdio>
#include <string>

#include <flint/fmpz.h>
#include <flint/fmpz_poly.h>

#include "closed_form/arb_handles.h"
#include "report_fraction.h"

namespace {

void setPoly(fmpz_poly_t poly, const std::vector<mpz_class>& coefficients) {
    for (std::size_t i = coefficients.size(); i-- > 0;) {
        fmpz_poly_set_coeff_mpz(poly, static_cast<slong>(i), coefficients[i].get_mpz_t());
    }
}

// The lowest degree at which a and b differ, a != b.
slong firstDifference(const fmpz_poly_t a, const fmpz_poly_t b) {
    Poly difference;
    fmpz_poly_sub(difference.value, a, b);
    slong first = 0;
    while (fmpz_is_zero(fmpz_poly_get_coeff_ptr(difference.value, first))) ++first;
    return first;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s RATIONAL.se EXACT.se [TERMS]\n", argv[0]);
        return 2;
    }
    std::string fraction, series;
    std::vector<mpz_class> pCoefficients, qCoefficients, sCoefficients;
    if (!report_fraction::seriesLine(argv[1], fraction) ||
        !report_fraction::seriesLine(argv[2], series) ||
        !report_fraction::readFraction(fraction, pCoefficients, qCoefficients) ||
        !report_fraction::readPolynomial(series, 0, series.size(), sCoefficients)) {
        std::fprintf(stderr, "%s: no readable series line in %s or %s\n", argv[0], argv[1], argv[2]);
        return 2;
    }
    Poly p, q, s, product;
    setPoly(p.value, pCoefficients);
    setPoly(q.value, qCoefficients);
    setPoly(s.value, sCoefficients);
    slong degreeP = fmpz_poly_degree(p.value), degreeQ = fmpz_poly_degree(q.value);
    slong count = argc == 4 ? std::stol(argv[3]) : 2 * (degreeP > degreeQ ? degreeP : degreeQ) + 10;
    if (count < 1 || qCoefficients.empty() || qCoefficients[0] != 1) {
        std::fprintf(stderr, "%s: no terms to compare, or Q(0) is not 1\n", argv[0]);
        return 2;
    }
    if (static_cast<slong>(sCoefficients.size()) < count) {
        std::fprintf(stderr, "%s: the exact series has %zu terms, %ld needed\n", argv[0],
                     sCoefficients.size(), static_cast<long>(count));
        return 2;
    }
    fmpz_poly_truncate(s.value, count);
    fmpz_poly_truncate(p.value, count);
    fmpz_poly_mullow(product.value, q.value, s.value, count);
    if (!fmpz_poly_equal(product.value, p.value)) {
        std::printf("differ at t^%ld\n", static_cast<long>(firstDifference(product.value, p.value)));
        return 1;
    }
    std::printf("ok: %ld terms agree (deg P = %ld, deg Q = %ld)\n", static_cast<long>(count),
                static_cast<long>(degreeP), static_cast<long>(degreeQ));
    return 0;
}
