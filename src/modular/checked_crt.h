// Values rebuilt by the signed CRT and checked by one prime more: the primes hold
// what a bound on the values needs and one more, the check prime, last. Each value is
// rebuilt from all primes but the last and reduced modulo the last; the bound makes
// the rebuilt value the true one, so a residue that disagrees there means the
// residues are wrong (memory, or a computation gone wrong), and no value is given.
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The first value that failed its check.
struct CheckMismatch {
    std::size_t term = 0;        // its index, the smallest that failed
    std::size_t primesUsed = 0;  // the primes it was rebuilt from, all but the check prime
    std::uint64_t rebuilt = 0;   // the rebuilt value modulo the check prime
    std::uint64_t checkPrime = 0;
    std::uint64_t residue = 0;  // the check prime's own residue of the value
};

// The values into *values from residues[t · primes.size() + i], the t-th value modulo
// primes[i], by the signed CRT over primes[0] ... primes[P - 2] on `threads` threads,
// each then reduced modulo primes[P - 1] and compared with its residue there; the
// results do not depend on the threads. False on the first mismatch (the smallest
// t), with *mismatch and *values empty: a value that fails is never given out. At
// least two distinct primes; the bound |value| < (product of all but the last) / 2 is
// the caller's to prove.
bool combineChecked(const std::vector<std::uint64_t>& primes,
                    const std::vector<std::uint64_t>& residues, std::size_t threads,
                    std::vector<mpz_class>* values, CheckMismatch* mismatch);

// What failed, after the name of the value: "`what` rebuilt from 2 primes is 123
// modulo the check prime 4611686018427387847, whose residue is 456".
std::string checkMismatchText(const std::string& what, const CheckMismatch& mismatch);

// The refusal of a value that failed its check: checkMismatchText, then ": the
// `source` residues are corrupt, no count is given" (source: "sweep's", say).
std::string corruptResiduesText(const std::string& what, const CheckMismatch& mismatch,
                                const std::string& source);
