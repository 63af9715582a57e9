// The exact run degree by degree, for runs whose every kept term is final.
//
// When every exponent of A(t) is at least m >= 1 and the run keeps the terms of
// degree <= N after K >= floor(N / m) iterations, x(K) cut at t^N is the solution of
// x = e + A(t)·x cut at t^N, whose coefficient x_d of t^d is [d = 0]·e plus, for every
// term c·t^k of A(t) with k <= d, c·x_(d-k): only lower degrees take part. So one pass
// over the degrees, one multiply-add per term of A(t) and degree, gives the residues
// that the K iterations give (they cost about K·N/2 multiply-adds per term). Only the
// last (largest exponent + 1) degrees of every component are needed, in a ring of
// layers, and x1's residues of every degree.
#pragma once

#include <atomic>
#include <cstdint>

#include "exact/exact_plan_data.h"
#include "exact/prime_workspace.h"

// Whether the plan's run keeps only final terms, and the layers the ring needs; sets
// data.solveByDegree and data.degreeLayers.
void chooseDegreeSolve(ExactPlanData& data);

// The multiply-adds of one prime's run degree by degree: for every term c·t^k of a
// row, one at each degree d in [k, order] of the row's residue class. Needs the
// stride and the residue classes of the plan, not its windows.
double degreeSolveWork(const ExactPlanData& data);

// x1 modulo the prime over the plan's final window, degree by degree, by teamSize
// threads (the calling one among them). Adds to *iterationsDone in proportion to the
// degrees done, iterationCount in all.
PrimeResidues solveByDegreeIn(const ExactPlanData& data, std::uint64_t prime,
                              PrimeWorkspace& workspace, std::int32_t teamSize,
                              std::atomic<std::int64_t>* iterationsDone);
