// The primes of the exact run: the largest primes below 2^62, in descending order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Whether n is prime: Miller-Rabin with the first twelve primes as bases, which
// decides every n below 3.3 * 10^24, so every 64-bit n, without error.
bool isPrime64(std::uint64_t n);

// The `count` largest primes below 2^62, largest first.
std::vector<std::uint64_t> largestPrimesBelow62Bits(std::size_t count);
