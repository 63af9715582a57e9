// The generating function in closed form: x1 = P(t)/Q(t) in lowest terms, found from
// the first 2D+1 exact coefficients of x1 and checked against all of them.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "exact/exact_run.h"

// What the proof by the identity P = Q·e + A(t)·P rests on (identity_proof.h).
struct IdentityFacts {
    bool used = false;                  // false: the degree bound proves P/Q
    std::int64_t projectionOrder = 0;   // x's projection was taken to t^projectionOrder
    std::int64_t projectionPrimes = 0;  // modulo this many primes
    std::int64_t vectorDegree = 0;      // deg Q of the vector x, before x1 is reduced
    std::int64_t checkedOrder = 0;      // Q·x computed exactly to t^checkedOrder
    std::int64_t zeroRunFrom = 0;       // and zero on t^zeroRunFrom..t^checkedOrder
    std::int64_t largestExponent = 0;   // L of A(t)
    std::int64_t primes = 0;            // of the exact check
    double boundBits = 0.0;             // every |coefficient of Q·x| <= 2^boundBits
    std::int64_t candidates = 0;        // denominators checked, the last one proven
};

struct RationalFunction {
    std::vector<mpz_class> numerator;    // ascending powers of t, no trailing zero
    std::vector<mpz_class> denominator;  // ascending powers of t, denominator[0] == 1
    std::int64_t degreeBound = 0;        // D
    std::int64_t coefficientsChecked = 0;
    IdentityFacts identity;
};

// What prepareRationalRun learnt of the system, for findRationalFunction (the
// matrix may be gone by then).
struct ClosedFormPlan {
    std::int64_t degreeBound = 0;  // D: over the rows, the sum of the largest exponents
    double denominatorBits = 0.0;  // bound on the bits of Q's coefficients
    bool byIdentity = false;       // proven by P = Q·e + A(t)·P (identity_proof.h)
};

// Up to this order the 2D+1 coefficients of the degree bound are the cheaper proof;
// beyond it the closed form goes by the identity, its projection starting here.
inline constexpr std::int64_t identityFirstOrder = 64;
// The largest ring of the run degree by degree, in residues of each prime, that the
// identity's path takes on (2^26: 2 GB for a bundle of four primes).
inline constexpr double identityLargestRing = 67108864.0;

// For --rational: checks that the system in the run state allows the closed form and
// that the work is practical, and sets truncationOrder and iterationCount for the
// exact run of the first 2D+1 coefficients, and *plan. Returns false with a message
// in *problem.
bool prepareRationalRun(ClosedFormPlan& plan, std::string* problem);

// For --rational: the closed form's preparation. A system with 2D <= identityFirstOrder
// goes through prepareRationalRun; a larger one, every exponent of A(t) at least 1,
// by the identity, which iterates nothing (iterationCount becomes 0, whatever count
// was given) and needs no truncation order. Returns false with a message in *problem.
bool prepareClosedForm(ClosedFormPlan& plan, std::string* problem);

// Finds P/Q from the exact series of x1 and checks it, into result. Returns false
// with a message in *problem when no P/Q of the proven degrees fits (which a valid
// system never gives).
bool findRationalFunction(const ClosedFormPlan& plan, const ExactSeries& series,
                          RationalFunction& result, std::string* problem);

// The closed form of the prepared system in the run state: with the degree bound's
// plan, the exact run of `exact` and findRationalFunction; by the identity, the runs
// degree by degree on threadCount threads. Sets usedMemory. The observer, when set, is
// told each phase and how far it is. Returns false with a message in *problem.
using ClosedFormProgress =
    std::function<void(const std::string& phase, std::int32_t done, std::int32_t total)>;
bool computeClosedForm(const ClosedFormPlan& plan, const ExactPlan& exact,
                       RationalFunction& result, std::string* problem,
                       const ClosedFormProgress& progress = {});

// The whole closed form of the system the reader left in the run state, on the given
// number of threads, without the console: prepareClosedForm, the exact plan where
// the degree bound proves it, computeClosedForm. Sets threadCount and autoIterations
// (ITERATIONS is taken as auto) and leaves truncationOrder and iterationCount as they
// were. On failure *problem holds the text that the command line prints after
// "--rational: " (or after "No closed form was found: ").
bool closedFormOfSystem(std::int32_t threads, RationalFunction& result, std::string* problem);

// The report's text in place of the series, ending with a line feed: the fraction,
// its degrees, what proves it, and the growth it implies (growth.h).
std::string rationalReportText(const RationalFunction& result);
