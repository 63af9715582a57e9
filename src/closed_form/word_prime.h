// Arithmetic modulo primes between 2^59 and 2^60, in which the closed form looks for
// the denominator. Residues are always reduced: 0 <= residue < prime.
#pragma once

#include <cstddef>
#include <cstdint>

#include "modular/word_primes.h"

__extension__ using WideWord = unsigned __int128;

inline std::uint64_t mulMod(std::uint64_t a, std::uint64_t b, std::uint64_t prime) {
    return static_cast<std::uint64_t>(static_cast<WideWord>(a) * b % prime);
}

inline std::uint64_t addMod(std::uint64_t a, std::uint64_t b, std::uint64_t prime) {
    std::uint64_t sum = a + b;
    return sum >= prime ? sum - prime : sum;
}

inline std::uint64_t subMod(std::uint64_t a, std::uint64_t b, std::uint64_t prime) {
    return a >= b ? a - b : a + (prime - b);
}

// a^-1 modulo the prime; a must not be 0.
std::uint64_t inverseMod(std::uint64_t a, std::uint64_t prime);

// A factor that multiplies many residues: with its quotient floor(value·2^64 / prime)
// precomputed, each product needs two word multiplications and no division.
struct FixedFactor {
    std::uint64_t value;
    std::uint64_t quotient;
};

inline FixedFactor fixedFactor(std::uint64_t value, std::uint64_t prime) {
    return {value, static_cast<std::uint64_t>((static_cast<WideWord>(value) << 64) / prime)};
}

inline std::uint64_t mulFixed(std::uint64_t x, FixedFactor factor, std::uint64_t prime) {
    auto estimate = static_cast<std::uint64_t>((static_cast<WideWord>(factor.quotient) * x) >> 64);
    std::uint64_t remainder = factor.value * x - estimate * prime;  // in [0, 2·prime)
    return remainder >= prime ? remainder - prime : remainder;
}


// The index-th prime above 2^59, in ascending order (the list is the same on every
// machine). Not thread-safe: the list grows on first use.
std::uint64_t closedFormPrime(std::size_t index);
