// The closed form proven by the degree bound: when D bounds the degrees of P and Q,
// two fractions of degrees at most D that agree on 2D+1 coefficients are equal, so the
// fraction that rational_search.h finds in the 2D+1 exact coefficients of x1 is x1.
// The identity proof falls back to it where its orders reach 2D.
#pragma once

#include <cstdint>
#include <string>

#include "closed_form/closed_form_records.h"
#include "closed_form/proof_steps.h"
#include "exact/degree_series.h"

// x1 = P1/Q in lowest terms, into result, from the coefficients t^0..t^2D of x1,
// computed modulo run primes whose product passes twice a proven bound of them;
// denominatorBits bounds the bits of Q's coefficients. result.identity is kept with
// `used` false. Returns false with a message in *problem when the step is out of reach
// (result.failure outOfReach) or no fraction fits (which a valid system never gives).
// The observer is told the phase "closed form: series of x1 to t^2D modulo N primes,
// degree". The primes of x1 run by the runner (empty: on this process's threads); each
// step's wall time is added to *times when it is not null.
bool proveByDegreeBound(const DegreeSystem& system, std::int64_t degreeBound,
                        double denominatorBits, std::int32_t threads, const Reach& reach,
                        RationalFunction& result, std::string* problem,
                        const ClosedFormProgress& observer, const SeriesRunner& runSeries = {},
                        ProofStepTimes* times = nullptr);
