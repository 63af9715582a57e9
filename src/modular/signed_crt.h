// The signed Chinese remainder theorem over word primes: the integer c with
// |c| < M/2, M the product of the primes, from its residues r_k modulo p_0, ..., p_(P-1).
// It is rebuilt incrementally (Garner): x <- x + M_k · ((r_k - x)·M_k^-1 mod p_k), M_k the
// product of the primes before p_k, gives the x in [0, M) with x = c modulo every prime;
// c is x when 2x < M and x - M otherwise (M is odd, so 2x = M never happens).
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "modular/residues.h"

// The value in (-modulus/2, modulus/2] congruent to value, for 0 <= value < modulus.
mpz_class signedValue(const mpz_class& value, const mpz_class& modulus);

// One step: value, in [0, modulus) and congruent to the residues of the primes before,
// becomes the one in [0, modulus·p) that also has the residue modulo p. The inverse is
// the factor of modulus^-1 modulo p. The caller then multiplies modulus by p.
void combineStep(mpz_class& value, const mpz_class& modulus, std::uint64_t residue, std::uint64_t p,
                 const ModularFactor& inverse);

// The factor of modulus^-1 modulo p, for combineStep; p must not divide modulus.
ModularFactor crtInverse(const mpz_class& modulus, std::uint64_t p);

// The products of the primes before each one, their inverses modulo it, and the whole
// product, for rebuilding many values over the same distinct primes.
struct CrtBasis {
    std::vector<std::uint64_t> primes;
    std::vector<mpz_class> products;  // products[k] = p_0 * ... * p_(k-1)
    std::vector<ModularFactor> inverses;
    mpz_class product = 1;
    mpz_class half;  // floor(product / 2): x > half is the x with 2x > product
};

CrtBasis crtBasis(const std::vector<std::uint64_t>& primes);

// The signed integer whose residue modulo the basis's k-th prime is residueAt(k), into
// value. The bound |c| < M/2 is the caller's to prove; a value that breaks it comes
// back as another one congruent to it. Thread-safe for distinct values.
template <class ResidueAt>
void combineSigned(const CrtBasis& basis, ResidueAt residueAt, mpz_class& value) {
    value = 0;
    for (std::size_t k = 0; k < basis.primes.size(); ++k) {
        combineStep(value, basis.products[k], residueAt(k), basis.primes[k], basis.inverses[k]);
    }
    if (value > basis.half) {
        value -= basis.product;
    }
}
