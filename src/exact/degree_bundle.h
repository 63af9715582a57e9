// The run degree by degree of several primes at once (bundleLanes of them): one pass
// over the terms of A(t) serves every prime of the bundle, and the residues of one
// component lie side by side, so each term reads one cache line for all of them. The
// same residues as solveDegreeSeriesIn, prime by prime.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "exact/degree_solve.h"

inline constexpr std::size_t bundleLanes = 4;

// The requests (exactly bundleLanes, one lastDegree, all with weights or none) by
// teamSize threads of a run on runThreads in all; adds bundleLanes to *degreesDone
// after each degree.
std::vector<DegreeSeries> solveDegreeBundleIn(const ExactPlanData& data,
                                              const std::vector<DegreeSeriesRequest>& requests,
                                              std::vector<std::uint64_t>& ring,
                                              std::int32_t teamSize, std::int32_t runThreads,
                                              std::atomic<std::int64_t>* degreesDone);
