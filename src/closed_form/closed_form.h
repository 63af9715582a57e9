// The generating function in closed form: x1 = P(t)/Q(t) in lowest terms, found from
// the first 2D+1 exact coefficients of x1 and checked against all of them.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exact/exact_run.h"

struct RationalFunction {
    std::vector<mpz_class> numerator;    // ascending powers of t, no trailing zero
    std::vector<mpz_class> denominator;  // ascending powers of t, denominator[0] == 1
    std::int64_t degreeBound = 0;        // D
    std::int64_t coefficientsChecked = 0;
};

// What prepareRationalRun learnt of the system, for findRationalFunction (the
// matrix may be gone by then).
struct ClosedFormPlan {
    std::int64_t degreeBound = 0;  // D: over the rows, the sum of the largest exponents
    double denominatorBits = 0.0;  // bound on the bits of Q's coefficients
};

// For --rational: checks that the system in the run state allows the closed form and
// that the work is practical, and sets truncationOrder and iterationCount for the
// exact run of the first 2D+1 coefficients, and *plan. Returns false with a message
// in *problem.
bool prepareRationalRun(ClosedFormPlan& plan, std::string* problem);

// Finds P/Q from the exact series of x1 and checks it, into result. Returns false
// with a message in *problem when no P/Q of the proven degrees fits (which a valid
// system never gives).
bool findRationalFunction(const ClosedFormPlan& plan, const ExactSeries& series,
                          RationalFunction& result, std::string* problem);

// The report's text in place of the series, ending with a line feed.
std::string rationalReportText(const RationalFunction& result);
