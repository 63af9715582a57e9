/*
 * Tests 64-bit numbers for primality and hands out primes from two lists that live as long as the
 * process and grow on demand. Callers lock a list's guard, let growTo extend it from its last
 * prime, and copy out what they need under the same lock, since later growth may move the vector's
 * storage. runPrimesAbove takes just enough of the descending list for the product to pass its
 * bound.
 */
#include "modular/word_primes.h"

#include <mutex>

#include "modular/residues.h"

namespace {

constexpr std::uint64_t smallPrimes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};

// Whether n, odd with n - 1 = d * 2^s, passes the strong test to the base a.
bool passesStrongTest(std::uint64_t n, std::uint64_t d, int s, std::uint64_t a) {
    std::uint64_t x = powerModulo(a, d, n);
    if (x == 1 || x == n - 1) {
        return true;
    }
    // For a prime n, squaring a^d up to s - 1 times must meet n - 1 unless a^d was 1. With n = 41,
    // d = 5, s = 3 and base 2, x starts at 32 and 32² mod 41 = 40, so the first round passes.
    for (int round = 1; round < s; ++round) {
        x = multiplyModulo(x, x, n);
        if (x == n - 1) {
            return true;
        }
    }
    return false;
}

// A list of primes found once and kept, so that later runs reuse what was found;
// `step` walks the odd candidates down (-2) or up (+2) from `first`.
struct PrimeList {
    std::mutex guard;
    std::vector<std::uint64_t> found;
    std::uint64_t first;
    std::int64_t step;
};

// Grows the list to at least `count` primes; the caller holds the guard.
void growTo(PrimeList& list, std::size_t count) {
    // A step of -2 cast to unsigned is 2^64 - 2; the addition wraps, which subtracts 2.
    std::uint64_t candidate =
        list.found.empty() ? list.first : list.found.back() + static_cast<std::uint64_t>(list.step);
    while (list.found.size() < count) {
        if (isPrime64(candidate)) {
            list.found.push_back(candidate);
        }
        candidate += static_cast<std::uint64_t>(list.step);
    }
}

PrimeList& runPrimes() {
    static PrimeList list{{}, {}, (std::uint64_t{1} << 62) - 1, -2};
    return list;
}

PrimeList& searchPrimes() {
    static PrimeList list{{}, {}, (std::uint64_t{1} << 59) + 1, 2};
    return list;
}

}  // namespace

bool isPrime64(std::uint64_t n) {
    if (n < 2) {
        return false;
    }
    // Besides settling small n, this leaves n odd, as the split of n - 1 below requires, and no
    // base is 0 modulo n.
    for (std::uint64_t p : smallPrimes) {
        if (n % p == 0) {
            return n == p;
        }
    }
    std::uint64_t d = n - 1;
    int s = 0;
    while ((d & 1) == 0) {
        d >>= 1;
        ++s;
    }
    for (std::uint64_t a : smallPrimes) {
        if (!passesStrongTest(n, d, s, a)) {
            return false;
        }
    }
    return true;
}

std::vector<std::uint64_t> largestPrimesBelow62Bits(std::size_t count) {
    PrimeList& list = runPrimes();
    std::lock_guard<std::mutex> lock(list.guard);
    growTo(list, count);
    // An earlier call may have grown the list further than count, so a prefix is copied, not the
    // whole.
    return {list.found.begin(), list.found.begin() + static_cast<std::ptrdiff_t>(count)};
}

std::size_t runPrimeCountFor(std::size_t exponent) {
    return exponent / runPrimeBits + 1;
}

std::vector<std::uint64_t> runPrimesAbove(std::size_t exponent, mpz_class* product) {
    std::vector<std::uint64_t> candidates = largestPrimesBelow62Bits(runPrimeCountFor(exponent));
    mpz_class reached = 1;
    mpz_class limit = 1;
    mpz_mul_2exp(limit.get_mpz_t(), limit.get_mpz_t(), static_cast<mp_bitcnt_t>(exponent));
    std::vector<std::uint64_t> primes;
    for (std::uint64_t p : candidates) {
        // Tested before each prime is taken: for exponent 0 the limit is 1, and 1 > 1 fails, so
        // one prime is still taken.
        if (reached > limit) {
            break;
        }
        primes.push_back(p);
        reached *= static_cast<unsigned long>(p);
    }
    if (product != nullptr) {
        *product = std::move(reached);
    }
    return primes;
}

std::uint64_t searchPrime(std::size_t index) {
    PrimeList& list = searchPrimes();
    std::lock_guard<std::mutex> lock(list.guard);
    growTo(list, index + 1);
    return list.found[index];
}

std::size_t searchPrimeLimit(std::size_t bits) {
    return bits / searchPrimeBits + 64;
}
