/*
 * Reduces big integers modulo a word prime and computes powers by squaring, from which the inverse
 * follows.
 */
#include "modular/residues.h"

Residues residuesOf(std::span<const mpz_class> values, std::uint64_t p) {
    Residues residues(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        residues[i] = residueOf(values[i], p);
    }
    return residues;
}

std::uint64_t powerModulo(std::uint64_t base, std::uint64_t exponent, std::uint64_t p) {
    // 1 % p instead of 1 keeps the result reduced for p = 1 too, where it must be 0.
    std::uint64_t result = 1 % p;
    base %= p;
    while (exponent != 0) {
        if ((exponent & 1) != 0) {
            result = multiplyModulo(result, base, p);
        }
        base = multiplyModulo(base, base, p);
        exponent >>= 1;
    }
    return result;
}

std::uint64_t inverseModulo(std::uint64_t a, std::uint64_t p) {
    return powerModulo(a, p - 2, p);
}
