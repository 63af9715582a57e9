// Arithmetic modulo a word prime p < 2^62: residues, Shoup's multiplication by a
// precomputed factor, inverses and powers. Residues are always reduced: 0 <= r < p.
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

__extension__ typedef unsigned __int128 UnsignedWide;
__extension__ typedef __int128 SignedWide;

using Residues = std::vector<std::uint64_t>;

// Residues lie below 2^62, so a + b - p lies in (-2^63, 2^63): its top bit says whether
// p is to be added back. Written without branches, these loops vectorize.
inline std::uint64_t addModulo(std::uint64_t a, std::uint64_t b, std::uint64_t p) {
    std::uint64_t reduced = a + b - p;
    return reduced + (p & (0 - (reduced >> 63)));
}

inline std::uint64_t subtractModulo(std::uint64_t a, std::uint64_t b, std::uint64_t p) {
    std::uint64_t difference = a - b;
    return difference + (p & (0 - (difference >> 63)));
}

inline std::uint64_t multiplyModulo(std::uint64_t a, std::uint64_t b, std::uint64_t p) {
    return static_cast<std::uint64_t>(UnsignedWide{a} * b % p);
}

// The residue of a signed integer.
inline std::uint64_t residueOf(std::int64_t value, std::uint64_t p) {
    auto rest = static_cast<std::int64_t>(SignedWide{value} % static_cast<std::int64_t>(p));
    return rest < 0 ? static_cast<std::uint64_t>(rest + static_cast<std::int64_t>(p))
                    : static_cast<std::uint64_t>(rest);
}

// The residue of a GMP integer of any sign.
inline std::uint64_t residueOf(const mpz_class& value, std::uint64_t p) {
    return mpz_fdiv_ui(value.get_mpz_t(), p);
}

// The residues of GMP integers, one for each.
Residues residuesOf(std::span<const mpz_class> values, std::uint64_t p);

// base^exponent modulo p (1 for the exponent 0, also when base is a multiple of p).
std::uint64_t powerModulo(std::uint64_t base, std::uint64_t exponent, std::uint64_t p);

// a^-1 modulo the prime p by Fermat's a^(p-2); a must not be a multiple of p.
std::uint64_t inverseModulo(std::uint64_t a, std::uint64_t p);

// A factor that multiplies many residues: with shoup = floor(value·2^64 / p)
// precomputed, each product needs two word multiplications and no division. The kind
// lets the loops of the exact run keep the common coefficients 1 and -1 free of any
// multiplication.
struct ModularFactor {
    enum Kind : std::uint32_t { one, minusOne, general };
    std::uint64_t value;  // the residue, below p
    std::uint64_t shoup;  // floor(value * 2^64 / p), for Shoup's multiplication
    Kind kind;
};

// The factor of a residue below p.
inline ModularFactor shoupFactor(std::uint64_t value, std::uint64_t p) {
    auto shoup = static_cast<std::uint64_t>((UnsignedWide{value} << 64) / p);
    ModularFactor::Kind kind = value == 1       ? ModularFactor::one
                               : value == p - 1 ? ModularFactor::minusOne
                                                : ModularFactor::general;
    return {value, shoup, kind};
}

// The factor of a signed coefficient, reduced modulo p.
inline ModularFactor modularFactor(std::int64_t coefficient, std::uint64_t p) {
    return shoupFactor(residueOf(coefficient, p), p);
}

// value * x mod p by Shoup's method, for any x below 2^64: the quotient estimate is at
// most one short, so the remainder lies in [0, 2p) before the last correction.
inline std::uint64_t shoupMultiply(const ModularFactor& factor, std::uint64_t x, std::uint64_t p) {
    auto quotient = static_cast<std::uint64_t>((UnsignedWide{factor.shoup} * x) >> 64);
    std::uint64_t rest = factor.value * x - quotient * p;
    return rest >= p ? rest - p : rest;
}

// factor * x mod p, the kinds 1 and -1 without a multiplication.
inline std::uint64_t scaledResidue(const ModularFactor& factor, std::uint64_t x, std::uint64_t p) {
    switch (factor.kind) {
        case ModularFactor::one:
            return x;
        case ModularFactor::minusOne:
            return x == 0 ? 0 : p - x;
        case ModularFactor::general:
            break;
    }
    return shoupMultiply(factor, x, p);
}

// a + factor * x mod p, the kinds 1 and -1 without a multiplication; a and x below p.
inline std::uint64_t addScaledResidue(std::uint64_t a, const ModularFactor& factor,
                                      std::uint64_t x, std::uint64_t p) {
    switch (factor.kind) {
        case ModularFactor::one:
            return addModulo(a, x, p);
        case ModularFactor::minusOne:
            return subtractModulo(a, x, p);
        case ModularFactor::general:
            break;
    }
    return addModulo(a, shoupMultiply(factor, x, p), p);
}

// target[i] = target[i] + factor * source[i] (mod p) for i in [0, count).
inline void addScaledResidues(std::uint64_t* target, const std::uint64_t* source, std::size_t count,
                              const ModularFactor& factor, std::uint64_t p) {
    switch (factor.kind) {
        case ModularFactor::one:
            for (std::size_t index = 0; index < count; ++index) {
                target[index] = addModulo(target[index], source[index], p);
            }
            break;
        case ModularFactor::minusOne:
            for (std::size_t index = 0; index < count; ++index) {
                target[index] = subtractModulo(target[index], source[index], p);
            }
            break;
        case ModularFactor::general:
            for (std::size_t index = 0; index < count; ++index) {
                target[index] =
                    addModulo(target[index], shoupMultiply(factor, source[index], p), p);
            }
            break;
    }
}
