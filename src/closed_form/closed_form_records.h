// The closed form's records: the fraction P/Q with what proves it, and the plan the
// preparation leaves for the computation. The steps (the searches, the proofs, the
// growth) and the orchestrator above them (closed_form.h) all use these.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/run_outcome.h"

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

// Why the computation of a closed form found none where it was not stopped
// (computeClosedForm's false with RunEnd::failed).
enum class ClosedFormFailure {
    none,         // found, not computed, or stopped
    noFit,        // no fraction of the proven degrees fits (a valid system never gives it)
    outOfReach,   // a step of the search would pass the limit of one hour
    seriesRunner  // the runner of the identity's series failed (identity_proof.h)
};

struct RationalFunction {
    std::vector<mpz_class> numerator;    // ascending powers of t, no trailing zero
    std::vector<mpz_class> denominator;  // ascending powers of t, denominator[0] == 1
    std::int64_t degreeBound = 0;        // D
    std::int64_t coefficientsChecked = 0;
    IdentityFacts identity;
    std::int64_t memoryFigure = 0;  // of the computation that found it (computeClosedForm)
    ClosedFormFailure failure = ClosedFormFailure::none;  // why none was found
    // How computeClosedForm ended: done (found), stopped by the stop request, or failed
    // for `failure`.
    RunEnd end = RunEnd::done;
};

// The wall seconds of the closed form's steps, summed over the search, for the
// benchmarks (bench/closed_form_steps.cpp); the computation fills it when given one,
// and nothing reports it.
struct ProofStepTimes {
    double projection = 0.0;   // the series of x's projections, every order tried
    double recurrence = 0.0;   // Berlekamp-Massey over the primes of Q's search
    double denominator = 0.0;  // Q rebuilt from its images (CRT) and compared with each
    double bound = 0.0;        // the proven bound's pass
    double checkFirst = 0.0;   // the check's first prime (Q·x), alone
    double check = 0.0;        // the check's other primes, or the degree bound's series of x1
    double combine = 0.0;      // P, or x1's coefficients, rebuilt by the CRT
    double exactCheck = 0.0;   // the degree bound's exact check of Q·x1
    double gcd = 0.0;          // P1/Q in lowest terms
    std::int64_t seriesPrimes = 0;  // beside the times: the degree bound's primes of x1
};

// What prepareRationalRun learnt of the system, for findRationalFunction (the
// matrix may be gone by then).
struct ClosedFormPlan {
    std::int64_t degreeBound = 0;  // D: over the rows, the sum of the largest exponents
    double denominatorBits = 0.0;  // bound on the bits of Q's coefficients
    bool byIdentity = false;       // proven by P = Q·e + A(t)·P (identity_proof.h)
    // The exact run of the first 2D+1 coefficients: its order and its iterations
    // (-1 and 0 by the identity, which iterates nothing). The report's count.
    std::int64_t truncationOrder = -1;
    std::int32_t iterations = 0;
};

// Up to this order the 2D+1 coefficients of the degree bound are the cheaper proof;
// beyond it the closed form goes by the identity, its projection starting here.
inline constexpr std::int64_t identityFirstOrder = 64;
// The largest ring of the run degree by degree, in residues of each prime, that the
// identity's path takes on (2^26: 2 GB for a bundle of four primes).
inline constexpr double identityLargestRing = 67108864.0;

// Told each phase of the closed form's computation and how far it is.
using ClosedFormProgress =
    std::function<void(const std::string& phase, std::int32_t done, std::int32_t total)>;
