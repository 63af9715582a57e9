/*
 * Searches downward from 2^62 - 1 for primes, testing each candidate by division by small primes,
 * then by strong tests to those same primes as bases. The primes found stay in one list shared
 * under a lock, and a call extends it only when it needs more than the list holds.
 */
#include "exact/primes.h"

#include <mutex>

#include "exact/modular.h"

namespace {

constexpr std::uint64_t smallPrimes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};

std::uint64_t powerModulo(std::uint64_t base, std::uint64_t exponent, std::uint64_t n) {
    std::uint64_t result = 1;
    base %= n;
    while (exponent != 0) {
        if ((exponent & 1) != 0) {
            result = multiplyModulo(result, base, n);
        }
        base = multiplyModulo(base, base, n);
        exponent >>= 1;
    }
    return result;
}

// Whether n, odd with n - 1 = d * 2^s, passes the strong test to the base a.
bool passesStrongTest(std::uint64_t n, std::uint64_t d, int s, std::uint64_t a) {
    std::uint64_t x = powerModulo(a, d, n);
    if (x == 1 || x == n - 1) {
        return true;
    }
    for (int round = 1; round < s; ++round) {
        // Squares x up to s - 1 times: for n = 41, d = 5, s = 3, base 2 gives 32, and 32 * 32 =
        // 1024 leaves 40 = n - 1, so the base passes.
        x = multiplyModulo(x, x, n);
        if (x == n - 1) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool isPrime64(std::uint64_t n) {
    if (n < 2) {
        return false;
    }
    for (std::uint64_t p : smallPrimes) {
        // Past this loop n is odd and above 37, so s is at least 1 and no base is a multiple of n.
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
    // Found once and kept: later plans reuse the primes already found.
    static std::mutex guard;
    static std::vector<std::uint64_t> found;
    std::lock_guard<std::mutex> lock(guard);
    // Starting odd and stepping by 2 skips the even numbers; resuming just below the last prime
    // found keeps the list descending without gaps.
    std::uint64_t candidate = found.empty() ? (std::uint64_t{1} << 62) - 1 : found.back() - 2;
    while (found.size() < count) {
        if (isPrime64(candidate)) {
            found.push_back(candidate);
        }
        candidate -= 2;
    }
    return {found.begin(), found.begin() + static_cast<std::ptrdiff_t>(count)};
}
