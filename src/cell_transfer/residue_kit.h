// The modular arithmetic of the cell-by-cell counts: the word primes, the factors a
// weight becomes modulo one of them, and the signed CRT that turns residues back into
// integers. Everything this folder needs of modular arithmetic passes through here, on
// top of the exact mode's own kit, so that it has one home in the project.
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exact/modular.h"
#include "exact/primes.h"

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

// What the signed CRT over one list of primes needs, computed once.
struct SignedCrt {
    std::vector<std::uint64_t> primes;
    std::vector<mpz_class> products;      // products[k]: the product of the primes before k
    std::vector<std::uint64_t> inverses;  // of products[k] modulo primes[k]
    mpz_class product = 1;
    mpz_class half;
};

// The basis of the CRT over distinct primes.
SignedCrt signedCrt(const std::vector<std::uint64_t>& primes);

// The integer c with c = residues[k] modulo primes[k] for every k and
// -product/2 < c <= product/2 (residues[k] below primes[k], one per prime).
mpz_class combineSigned(const SignedCrt& crt, const std::uint64_t* residues);
