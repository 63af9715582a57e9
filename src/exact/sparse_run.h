// The exact run for systems whose exponents spread too far for dense windows: each
// component is a list of (exponent, residue), its exponents those the matrix's
// exponents can form (never fewer for a value that happens to vanish), so the lists
// are the same for every prime.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "exact/exact_plan_data.h"
#include "modular/residues.h"

// The most terms a vector, or the contributions to one component, may hold (16 bytes
// each).
inline constexpr std::size_t maximumSparseTerms = std::size_t{1} << 27;

struct SparseVector {
    std::vector<std::int64_t> exponents;  // of component i: [start[i], start[i+1]), ascending
    std::vector<std::uint64_t> residues;
    std::vector<std::size_t> start;
};

struct SparseWorkspace {
    SparseVector vectors[2];
    std::vector<std::pair<std::int64_t, std::uint64_t>> contributions;  // of one row
    std::vector<ModularFactor> factors;
};

// e: x1 = 1, the rest zero.
void sparseOfE(const ExactPlanData& data, std::uint64_t prime, SparseVector& vector);

// One iteration modulo the prime. False, with next unfinished, as soon as a row's
// contributions or the next vector would hold more than `limit` terms.
bool sparseIteration(const ExactPlanData& data, std::uint64_t prime,
                     const std::vector<ModularFactor>& factors, const SparseVector& current,
                     SparseVector& next,
                     std::vector<std::pair<std::int64_t, std::uint64_t>>& scratch,
                     std::size_t limit);

// x1 modulo the prime after the plan's iterations, in the order of plan.finalExponents.
PrimeResidues runSparsePrime(const ExactPlanData& data, std::uint64_t prime,
                             SparseWorkspace& workspace, std::atomic<std::int64_t>* iterationsDone);
