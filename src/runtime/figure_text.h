// The words and figures that the programs' messages are made of, written one way
// everywhere: a count with its noun ("1 frontier", "3 primes") and a size in MiB.
#pragma once

#include <cstdint>
#include <string>

// "1 prime", "0 primes", "3 primes": the count, a space, the noun with an "s" unless
// the count is 1.
std::string countOf(std::uint64_t count, const std::string& noun);

// The count, a space and `one` when it is 1, `many` otherwise: "1 prime, which
// exceeds", "3 primes, whose product exceeds".
std::string countOf(std::uint64_t count, const std::string& one, const std::string& many);

// The bytes in mebibytes, rounded up: 0 for 0, 1 for 1 to 2^20.
std::uint64_t mebibytesAbove(std::uint64_t bytes);

// "12 MiB": mebibytesAbove(bytes) and the unit.
std::string mebibytesText(std::uint64_t bytes);
