// The one source of word primes, in the two orders the runs use them:
// - the run primes, the largest primes below 2^62, largest first: the exact run and
//   the identity's checks, whose products must pass a bound;
// - the search primes, the primes above 2^59 (all below 2^60), smallest first: the
//   closed form's search for a denominator, whose Berlekamp-Massey sums need p < 2^60.
// Both lists are the same on every machine and every run; both are safe to read from
// several threads at once.
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Every run prime exceeds 2^61 and every search prime 2^59: a product of k of them
// exceeds 2^(61k), respectively 2^(59k).
inline constexpr int runPrimeBits = 61;
inline constexpr int searchPrimeBits = 59;

// Products of two search primes' residues stay below 2^120, so this many of them add up
// in an UnsignedWide without overflow.
inline constexpr std::size_t productsPerWideSum = 255;

// Whether n is prime: Miller-Rabin with the first twelve primes as bases, which
// decides every n below 3.3 * 10^24, so every 64-bit n, without error.
bool isPrime64(std::uint64_t n);

// The `count` largest primes below 2^62, largest first.
std::vector<std::uint64_t> largestPrimesBelow62Bits(std::size_t count);

// How many run primes at most make a product above 2^exponent: exponent / 61 + 1.
std::size_t runPrimeCountFor(std::size_t exponent);

// The fewest run primes, largest first, whose product exceeds 2^exponent; their product
// into *product when it is not null.
std::vector<std::uint64_t> runPrimesAbove(std::size_t exponent, mpz_class* product = nullptr);

// The index-th search prime: the primes above 2^59 in ascending order.
std::uint64_t searchPrime(std::size_t index);

// How many search primes a search for values of `bits` bits tries at most: enough for
// their product to pass 2^bits, and 64 more for the unlucky ones.
std::size_t searchPrimeLimit(std::size_t bits);
