// The closed form's runs degree by degree (see degree_solve.h): series of
// x = s(t)·e + A(t)·x modulo word primes, many primes at once on every thread, and a
// proven bound on the size of x's coefficients.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exact/degree_solve.h"
#include "exact/exact_run.h"

// A system laid out once for runs up to a largest degree.
struct DegreeSystem {
    std::shared_ptr<const ExactPlanData> data;
    SystemView view;                   // the system laid out, for estimates of its runs
    std::int64_t order = 0;            // no run goes past this degree
    std::int64_t largestExponent = 0;  // L, of A(t), at most the order
    std::int64_t stride = 1;           // x_i is nonzero only at degrees r_i + k·stride
    std::size_t componentCount = 1;
    // The memory figure of the runs: the system's records by the program's weights,
    // the terms laid out, and one ring of layers (the same for every thread count).
    std::int64_t memoryFigure = 0;
};

// Lays out the system for runs up to the order, the runs ending early once the stop
// request (null: never) is set. Returns false, with a message in *problem, when a
// coefficient is not a 32-bit whole number or an exponent of A(t) is below 1. The
// result's view is the given one: the system must outlive the result's use of it.
bool planDegreeSystem(const SystemView& view, std::int64_t order, const std::atomic<bool>* stop,
                      DegreeSystem& system, std::string* problem);

// The requests' runs on the given number of threads: whole requests per thread while
// there are at least as many as threads, the last ones sharing the threads. The
// results come in the order of the requests. The observer, when set, is called on
// the calling thread with the degrees done of the degrees of all requests.
std::vector<DegreeSeries> solveDegreeSeries(const DegreeSystem& system,
                                            const std::vector<DegreeSeriesRequest>& requests,
                                            std::int32_t threads,
                                            const ExactProgressObserver& observer = {});

// B with |x_(d,i)| <= 2^B for every degree d <= lastDegree and every component i of
// the solution of x = e + A(t)·x: the same run over |A(t)| in floating point, each
// degree's sums scaled by a power of two and rounded up by more than their rounding
// errors, so that the bound is proven. On the given number of threads; the same
// value for every thread count.
double degreeSeriesBoundBits(const DegreeSystem& system, std::int64_t lastDegree,
                             std::int32_t threads);
