// The search for x1 = P/Q in its first 2D+1 exact coefficients and the exact check
// that proves it: the closed form of the small systems (2D <= identityFirstOrder),
// whose coefficients come from the exact run, and of the degree bound's proof
// (degree_bound_proof.h), where the identity's search reaches 2D.
//
// Q is found modulo word primes (the shortest linear recurrence of x1's coefficients
// from t^1 on) and rebuilt with the signed Chinese remainder theorem until a further
// prime agrees; then P = Q·x1 mod t^(D+1), and the candidate counts only when it
// passes the exact check below. Two fractions with degrees at most D that agree on
// 2D+1 coefficients are equal, so passing the check proves P/Q = x1.
#pragma once

#include <gmpxx.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "closed_form/closed_form_records.h"

// The exact check: Q(0) = 1, deg Q <= D, and the coefficients D+1..2D of Q·series
// vanish. On success *numerator holds P, the coefficients 0..D of Q·series, without
// trailing zeros. The series holds 2D+1 coefficients.
bool matchesSeries(const std::vector<mpz_class>& denominator, const std::vector<mpz_class>& series,
                   std::int64_t degreeBound, std::vector<mpz_class>* numerator);

// True when P and Q (Q != 0) are shown to have no common factor of positive degree:
// their gcd modulo a prime that does not divide the leading coefficient of Q or that of P
// is 1. A factor g of both in Z[t] keeps its degree modulo such a prime.
bool provenCoprime(const std::vector<mpz_class>& numerator,
                   const std::vector<mpz_class>& denominator);

// Finds P/Q in lowest terms, Q(0) = 1, from the 2D+1 coefficients of the series;
// denominatorBits bounds the bits of Q's coefficients and so the primes tried.
// Returns false with a message when no such fraction of degrees at most D fits, or
// when the stop request (null: never) ended the search. The primes' recurrences run on
// up to `threads` threads (the same fraction for every count); each step's wall time
// is added to *times when it is not null.
bool findFraction(const std::vector<mpz_class>& series, std::int64_t degreeBound,
                  double denominatorBits, RationalFunction* result, std::string* problem,
                  const std::atomic<bool>* stop = nullptr, std::int32_t threads = 1,
                  ProofStepTimes* times = nullptr);
