/*
 * Rebuilds integers from residues one prime at a time: crtBasis prepares the product and inverse
 * that combineStep takes at each prime.
 */
#include "modular/signed_crt.h"

mpz_class signedValue(const mpz_class& value, const mpz_class& modulus) {
    mpz_class twice = value * 2;
    return twice > modulus ? mpz_class(value - modulus) : value;
}

void combineStep(mpz_class& value, const mpz_class& modulus, std::uint64_t residue, std::uint64_t p,
                 const ModularFactor& inverse) {
    // For value 2, modulus 3, residue 4, p = 5 the inverse is 2, so step = (4 - 2)·2 mod 5 = 4 and
    // value becomes 2 + 3·4 = 14.
    std::uint64_t step = shoupMultiply(inverse, subtractModulo(residue, residueOf(value, p), p), p);
    mpz_addmul_ui(value.get_mpz_t(), modulus.get_mpz_t(), step);
}

ModularFactor crtInverse(const mpz_class& modulus, std::uint64_t p) {
    return shoupFactor(inverseModulo(residueOf(modulus, p), p), p);
}

CrtBasis crtBasis(const std::vector<std::uint64_t>& primes) {
    CrtBasis basis;
    basis.primes = primes;
    for (std::uint64_t p : primes) {
        // Stored before p is multiplied in: products[0] is 1, and no entry contains its own prime,
        // which would have no inverse.
        basis.products.push_back(basis.product);
        basis.inverses.push_back(crtInverse(basis.product, p));
        basis.product *= static_cast<unsigned long>(p);
    }
    basis.half = basis.product / 2;
    return basis;
}
