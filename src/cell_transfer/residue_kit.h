// The modular arithmetic of the cell-by-cell counts, as the sweeps use it: the word
// primes, the factors a weight becomes modulo one of them, and the signed CRT that
// turns residues back into integers, all the project's one modular kit (src/modular).
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "modular/residues.h"
#include "modular/signed_crt.h"
#include "modular/word_primes.h"

// A weight reduced modulo one prime, ready for Shoup's multiplication; the kinds keep
// the weights 1 and -1 free of any multiplication.
using CellFactor = ModularFactor;

inline CellFactor cellFactor(std::int64_t weight, std::uint64_t prime) {
    return modularFactor(weight, prime);
}

inline std::uint64_t cellAdd(std::uint64_t a, std::uint64_t b, std::uint64_t prime) {
    return addModulo(a, b, prime);
}

// a + factor * x modulo the prime; all residues below the prime.
inline std::uint64_t cellAddScaled(std::uint64_t a, const CellFactor& factor, std::uint64_t x,
                                   std::uint64_t prime) {
    switch (factor.kind) {
        case ModularFactor::one:
            return addModulo(a, x, prime);
        case ModularFactor::minusOne:
            return subtractModulo(a, x, prime);
        case ModularFactor::general:
            break;
    }
    return addModulo(a, shoupMultiply(factor, x, prime), prime);
}

// The bits of the product of the `count` primes is at least count times this.
inline constexpr double cellPrimeBits = 61.99;

// The `count` largest primes below 2^62, largest first (the exact mode's primes).
std::vector<std::uint64_t> cellPrimes(std::size_t count);

// The integer c with c = residues[k] modulo the basis's k-th prime for every k and
// -product/2 < c <= product/2 (residues[k] below its prime, one per prime).
inline mpz_class signedCount(const CrtBasis& basis, const std::uint64_t* residues) {
    mpz_class value;
    combineSigned(basis, [residues](std::size_t k) { return residues[k]; }, value);
    return value;
}
