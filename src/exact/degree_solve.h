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
#include <vector>

#include "exact/exact_plan_data.h"
#include "exact/prime_workspace.h"

// One term of A(t) as the degree pass reads it: x_column from the layer `shift`
// degrees below.
struct DegreeTerm {
    std::uint32_t column;
    std::uint32_t shift;
};

// A row's terms: first those of coefficient 1, then -1, then the others, each group
// by ascending shift.
struct DegreeRow {
    std::uint32_t row;
    std::uint32_t ones;
    std::uint32_t minusOnes;
    std::uint32_t generals;
    std::size_t firstTerm;     // in DegreeLayout::terms
    std::size_t firstGeneral;  // in DegreeLayout::generalCoefficients
};

// The terms of A(t) laid out once for every prime, the rows grouped by their residue
// class modulo the stride: at degree d only the rows of class d mod stride can be
// nonzero.
struct DegreeLayout {
    std::vector<std::int64_t> classes;    // ascending
    std::vector<std::size_t> classStart;  // rows of classes[c]: rows[classStart[c], ...[c+1])
    std::vector<DegreeRow> rows;
    std::vector<DegreeTerm> terms;
    std::vector<std::int64_t> generalCoefficients;  // of the general terms, in order
};

// A member's share of the rows that can be nonzero at a degree: of the rows of the
// degree's class, [begin, end), about as many to each of `members`; held is false
// when no component holds the degree.
struct DegreeRowShare {
    bool held = false;
    std::size_t begin = 0;
    std::size_t end = 0;
};
DegreeRowShare degreeRowShare(const DegreeLayout& layout, std::int64_t stride,
                              std::int64_t degree, std::size_t member, std::size_t members);

// Whether the plan's run keeps only final terms and going degree by degree is the
// less work; then sets data.solveByDegree, data.degreeLayers and data.degreeLayout.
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

// For the closed form: the run degree by degree of x = s(t)·e + A(t)·x, whatever
// the cost, cut at the plan's truncation order. False when an exponent of A(t) is
// below 1. Sets data.solveByDegree, data.degreeLayers and data.degreeLayout.
bool layOutDegreeSeries(ExactPlanData& data);

// One prime's run of x = s(t)·e + A(t)·x degree by degree, s_d the source's residues
// (zero past its end; {1} gives e), for degrees 0..lastDegree.
struct DegreeSeriesRequest {
    std::uint64_t prime = 0;
    std::int64_t lastDegree = 0;
    std::vector<std::uint64_t> source;
    std::vector<std::uint64_t> weights;  // one per component, or none
};

// The sequence is, at each degree d, the projection sum over i of weights_i·x_(d,i)
// modulo the prime when weights are given, x1's residue otherwise.
struct DegreeSeries {
    std::vector<std::uint64_t> sequence;
    std::int64_t lastNonzeroDegree = -1;  // the last degree where some x_i is nonzero
};

// The run by teamSize threads (the calling one among them); adds 1 to *degreesDone
// after each degree.
DegreeSeries solveDegreeSeriesIn(const ExactPlanData& data, const DegreeSeriesRequest& request,
                                 PrimeWorkspace& workspace, std::int32_t teamSize,
                                 std::atomic<std::int64_t>* degreesDone);
