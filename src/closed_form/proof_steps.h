// The steps that both proofs of the closed form take (identity_proof.h,
// degree_bound_proof.h): what a step would cost, checked against the limit before it
// starts; the series of the system modulo word primes, asked for in one batch; the
// signed integers rebuilt from them; and the phases the progress observer is told.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "closed_form/closed_form_records.h"
#include "exact/degree_series.h"

// A polynomial in t with integer coefficients, ascending powers.
using IntegerPolynomial = std::vector<mpz_class>;

// Runs one batch of the proof's series, one request per prime (projections of x, Q·x
// for the check, or x1 for the degree bound), and gives their results in the order of the requests. Empty:
// solveDegreeSeries on the calling process's threads; an MPI job fills it with a
// runner that shares the primes out over its ranks. The observer, when set, is told
// the degrees done of this process's part. False, with a message in *problem, ends
// the search with that message.
using SeriesRunner = std::function<bool(
    const DegreeSystem& system, const std::vector<DegreeSeriesRequest>& requests,
    std::int32_t threads, const ExactProgressObserver& observer,
    std::vector<DegreeSeries>& series, std::string* problem)>;

// The batch's series by the runner, or on this process's threads when it is empty,
// in the requests' order; false with the runner's message in *problem.
bool runSeriesBatch(const DegreeSystem& system, const SeriesRunner& runner,
                    std::int32_t threads, const std::vector<DegreeSeriesRequest>& requests,
                    const ExactProgressObserver& observer, std::vector<DegreeSeries>& series,
                    std::string* problem);

// What a step of a proof is estimated to cost, so that none starts that would pass
// the limit: the work of one prime's run degree by degree grows with the order
// reached, at the rate measured once on the whole system.
struct Reach {
    double workPerDegree = 0.0;  // multiply-adds of one prime for each degree
    double layers = 1.0;         // of the ring: the largest exponent of A(t) and one
    std::int32_t threads = 1;
};

Reach reachOf(const DegreeSystem& system, std::int32_t threads);

// Whether a step that runs `primes` primes to t^order, the shortest recurrence of
// `recurrences` of them and, with `bound`, the proven bound's pass lies within the
// limit; otherwise *problem says what the step needs ("<step> t^0..t^<order>") and
// what it would cost, and the search ends there.
bool withinReach(const Reach& reach, std::int64_t order, double primes, double recurrences,
                 bool bound, const std::string& step, std::string* problem);

// The phase told to the observer, e.g. "closed form: series of x to t^528 modulo 2
// primes, degree".
std::string orderPhase(const char* what, std::int64_t order, std::size_t primes);

// The observer of the exact runs that tells the closed form's observer the phase; none
// when the observer is empty. The observer must outlive the result.
ExactProgressObserver phaseObserver(const ClosedFormProgress& observer, std::string phase);

// One request per prime: the series of s(t)·x to t^order, s the multiplier ({1} for x
// itself), projected with fixed weights (the same on every run and thread count) onto
// one sequence when `projected`, x1's otherwise.
std::vector<DegreeSeriesRequest> seriesRequests(const DegreeSystem& system,
                                                std::span<const std::uint64_t> primes,
                                                std::int64_t order, const IntegerPolynomial& multiplier,
                                                bool projected);

// The first `count` terms of the sequences, as the signed integers of |value| < M/2, M
// the product of the primes, from their residues modulo the primes (series[k] modulo
// primes[k]), rebuilt on the given threads (the same values for every count).
IntegerPolynomial combineSeries(const std::vector<std::uint64_t>& primes,
                                const std::vector<DegreeSeries>& series, std::size_t count,
                                std::int32_t threads);
