/*
 * Runs the iteration for one prime on lists of (exponent, residue) pairs instead of dense windows.
 * Each step builds a row's list by collecting every product of a matrix term and a source term,
 * sorting the products by exponent and merging equal exponents. Two vectors swap roles after each
 * step, and the first component of the last one is returned. The factors must be made for the same
 * prime before the first step.
 */
#include "exact/sparse_run.h"

#include <algorithm>

#include "runtime/stop_flag.h"

void sparseOfE(const ExactPlanData& data, std::uint64_t prime, SparseVector& vector) {
    vector.exponents.assign(1, 0);
    vector.residues.assign(1, 1 % prime);
    // The starts become 0, 1, 1, ...: component 0 owns the single term and every other component
    // is an empty range.
    vector.start.assign(data.componentCount + 1, 1);
    vector.start[0] = 0;
}

// Appends the rows in order to next, which must not be the same vector as current: it is emptied
// while current is still to be read. On false, the starts of the rows not reached are still 0, so
// next cannot be used.
bool sparseIteration(const ExactPlanData& data, std::uint64_t prime,
                     const std::vector<ModularFactor>& factors, const SparseVector& current,
                     SparseVector& next,
                     std::vector<std::pair<std::int64_t, std::uint64_t>>& scratch,
                     std::size_t limit) {
    bool truncated = data.truncationOrder >= 0;
    next.exponents.clear();
    next.residues.clear();
    next.start.assign(data.componentCount + 1, 0);
    for (std::size_t row = 0; row < data.componentCount; ++row) {
        scratch.clear();
        if (row == 0) {
            scratch.emplace_back(0, 1 % prime);
        }
        for (std::size_t at = data.rowStart[row]; at < data.rowStart[row + 1]; ++at) {
            const ExactEntry& entry = data.entries[at];
            std::size_t from = current.start[entry.column];
            std::size_t to = current.start[entry.column + 1];
            // Checked before anything is appended, so scratch never grows past the limit. The
            // count ignores the truncation: 3 source terms times 2 matrix terms count as 6 even if
            // some are cut below.
            if ((to - from) * entry.termCount > limit - scratch.size()) {
                return false;
            }
            for (std::size_t k = from; k < to; ++k) {
                for (std::size_t t = entry.firstTerm; t < entry.firstTerm + entry.termCount; ++t) {
                    std::int64_t exponent = current.exponents[k] + data.termExponents[t];
                    if (truncated && exponent > data.truncationOrder) {
                        // Leaves only the terms of this entry for the current source term; the
                        // next source term starts again at the entry's first term.
                        break;  // the exponents ascend
                    }
                    scratch.emplace_back(exponent, scaledResidue(factors[t], current.residues[k], prime));
                }
            }
        }
        // Equal exponents are summed, in whatever order the sort leaves them.
        std::sort(scratch.begin(), scratch.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t k = 0; k < scratch.size(); ++k) {
            // Exponents 0, 2, 2, 5 become 0, 2, 5. A sum that is zero modulo the prime keeps its
            // place, since dropping it would make the list depend on the prime.
            if (k > 0 && scratch[k].first == scratch[k - 1].first) {
                next.residues.back() = addModulo(next.residues.back(), scratch[k].second, prime);
            } else {
                next.exponents.push_back(scratch[k].first);
                next.residues.push_back(scratch[k].second);
            }
        }
        if (next.exponents.size() > limit) {
            return false;
        }
        // The end of this row is also the start of the next one, so a row without terms gets an
        // empty range.
        next.start[row + 1] = next.exponents.size();
    }
    return true;
}

PrimeResidues runSparsePrime(const ExactPlanData& data, std::uint64_t prime,
                             SparseWorkspace& workspace,
                             std::atomic<std::int64_t>* iterationsDone) {
    workspace.factors.resize(data.termCoefficients.size());
    for (std::size_t t = 0; t < data.termCoefficients.size(); ++t) {
        workspace.factors[t] = modularFactor(data.termCoefficients[t], prime);
    }
    int current = 0;
    sparseOfE(data, prime, workspace.vectors[0]);
    for (std::int32_t done = 0;
         done < data.iterationCount && !stopAsked(data.stop); ++done) {
        // The plan has run the same iterations within the same limit.
        sparseIteration(data, prime, workspace.factors, workspace.vectors[current],
                        workspace.vectors[1 - current], workspace.contributions,
                        maximumSparseTerms);
        current = 1 - current;
        iterationsDone->fetch_add(1, std::memory_order_relaxed);
    }
    const SparseVector& last = workspace.vectors[current];
    // Stride 0 marks the residues as belonging to listed exponents. Component 0 starts at 0, so
    // start[1] is its number of terms.
    return {data.finalLow, 0,
            std::vector<std::uint64_t>(
                last.residues.begin(),
                last.residues.begin() + static_cast<std::ptrdiff_t>(last.start[1]))};
}
