/*
 * Sets up a sweep's weights and starting counts with the prime index running fastest, so the
 * residues of one move or one length lie side by side.
 */
#include "cell_transfer/sweep_request.h"

#include <algorithm>

std::vector<std::vector<ModularFactor>> moveFactors(const CellStrip& strip,
                                                 const std::vector<std::uint64_t>& primes) {
    std::vector<std::vector<ModularFactor>> factors;
    for (const auto& moves : strip.movesByRow) {
        std::vector<ModularFactor> row;
        for (const CellMove& move : moves) {
            // With 3 primes, move 2's factor for prime 1 lands at 2 · 3 + 1 = 7.
            for (std::uint64_t p : primes) {
                row.push_back(modularFactor(move.weight, p));
            }
        }
        factors.push_back(std::move(row));
    }
    return factors;
}

std::vector<std::uint64_t> firstResidues(const SweepRequest& request) {
    const std::size_t primes = request.primes.size();
    // Length 4 with 2 primes gives 10 words, the first two set to 1.
    std::vector<std::uint64_t> residues((static_cast<std::size_t>(request.length) + 1) * primes, 0);
    std::fill(residues.begin(), residues.begin() + static_cast<std::ptrdiff_t>(primes), 1);
    return residues;
}
