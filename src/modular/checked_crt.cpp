/*
 * Rebuilds many integers in parallel from their residues and tests each against a prime kept out
 * of the rebuilding. Threads only fill per-value slots; the verdict is drawn afterwards in index
 * order, and a failure's figures feed the two message builders.
 */
#include "modular/checked_crt.h"

#include <algorithm>

#include "modular/residues.h"
#include "modular/signed_crt.h"
#include "runtime/figure_text.h"
#include "runtime/team_threads.h"

bool combineChecked(const std::vector<std::uint64_t>& primes,
                    const std::vector<std::uint64_t>& residues, std::size_t threads,
                    std::vector<mpz_class>* values, CheckMismatch* mismatch) {
    const std::size_t width = primes.size();
    const std::size_t terms = residues.size() / width;
    const std::uint64_t checkPrime = primes.back();
    // Leaving the check prime out gives the test its force: a value rebuilt with it would agree by
    // construction.
    const CrtBasis crt = crtBasis({primes.begin(), primes.end() - 1});
    values->assign(terms, 0);
    // One char per value, not packed bits, so threads can write neighbouring flags without a race.
    std::vector<char> agrees(terms, 1);
    const std::size_t parts = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(terms, 1));
    runParts(parts, [&](std::size_t part) {
        // Ten terms in 4 parts split at 0, 2, 5, 7, 10; zero terms leave one empty part and return
        // true.
        for (std::size_t t = terms * part / parts; t < terms * (part + 1) / parts; ++t) {
            const std::uint64_t* at = &residues[t * width];
            combineSigned(
                crt, [at](std::size_t k) { return at[k]; }, (*values)[t]);
            // The remainder is floored, so a negative value compares correctly: -3 modulo 7 gives
            // 4.
            agrees[t] = residueOf((*values)[t], checkPrime) == at[width - 1] ? 1 : 0;
        }
    });
    const auto wrong = std::find(agrees.begin(), agrees.end(), 0);
    if (wrong == agrees.end()) {
        return true;
    }
    const auto t = static_cast<std::size_t>(wrong - agrees.begin());
    *mismatch = {t, width - 1, residueOf((*values)[t], checkPrime), checkPrime,
                 residues[t * width + width - 1]};
    // Cleared only after the mismatch has read the failed value.
    values->clear();
    return false;
}

std::string checkMismatchText(const std::string& what, const CheckMismatch& mismatch) {
    // With three primes in all, primesUsed is 2.
    return what + " rebuilt from " + countOf(mismatch.primesUsed, "prime") + " is " +
           std::to_string(mismatch.rebuilt) + " modulo the check prime " +
           std::to_string(mismatch.checkPrime) + ", whose residue is " +
           std::to_string(mismatch.residue);
}

std::string corruptResiduesText(const std::string& what, const CheckMismatch& mismatch,
                                const std::string& source) {
    return checkMismatchText(what, mismatch) + ": the " + source +
           " residues are corrupt, no count is given";
}
