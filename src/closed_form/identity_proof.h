// The closed form proven by the identity P = Q·e + A(t)·P, without the degree bound.
//
// If Q is a polynomial with Q(0) = 1 and P a vector of polynomials with
// P = Q·e + A(t)·P, then P/Q solves x = e + A(t)·x, the only solution when A(0) = 0
// (every exponent at least 1), so x = P/Q. Q·x solves the same system with e replaced
// by Q·e, so its coefficients come degree by degree from the same run; once every
// unknown's coefficient vanishes on a run of L consecutive degrees past deg Q, L the
// largest exponent of A(t), every later one vanishes too (each degree past deg Q reads
// only the L below it) and Q·x is the polynomial vector P.
//
// The candidate Q is the shortest recurrence of a random projection of x modulo word
// primes (Berlekamp-Massey), rebuilt with the Chinese remainder theorem; the zero run
// is checked modulo primes whose product exceeds twice a proven bound of the
// coefficients of Q·x, so that zero modulo the product is zero. A failed check, or a
// recurrence too long for the terms to confirm, doubles the order of the series (the
// orders are first·2^k + 16); the order never passes 2D (the degree bound), where the
// 2D+1 exact coefficients of x1 prove P/Q by the degree bound instead.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "closed_form/closed_form_records.h"
#include "closed_form/proof_steps.h"
#include "exact/degree_series.h"

struct IdentitySearch {
    std::int64_t degreeBound = 0;  // D
    double denominatorBits = 0.0;  // bound on the bits of Q's coefficients
    std::int64_t firstOrder = 64;  // the projection's orders are firstOrder·2^k + 16
    std::int32_t threads = 1;
    const std::atomic<bool>* stop = nullptr;  // the caller's stop request; null: never
    SeriesRunner runSeries = {};  // the projection's and the check's primes; empty: here
    ProofStepTimes* times = nullptr;  // each step's wall time added here; null: not timed
    // The primes the runner runs side by side, each on its own part of the machines,
    // in about one prime's time: the ranks of an MPI job, 1 here. The check's first
    // batch, on which a wrong candidate most likely fails, holds this many primes.
    std::size_t runnerWidth = 1;
};

// x1 = P1/Q in lowest terms, into result, for the system laid out up to 2D. Returns
// false with a message in *problem when no fraction fits (which a valid system never
// gives), when the search is out of reach, or when the search's stop request ended it;
// result.failure is outOfReach or seriesRunner where a step or the runner ended it.
// The observer is told each phase, e.g. "closed form: series of x to t^528 modulo 2
// primes, degree", and the degrees done of all of that phase's.
bool findByIdentity(const DegreeSystem& system, const IdentitySearch& search,
                    RationalFunction& result, std::string* problem,
                    const ClosedFormProgress& observer = {});
