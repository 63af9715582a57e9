// The primes of the exact mode: the deterministic test against GMP's, on the hard
// cases of Miller-Rabin and at random, and the list below 2^62 against GMP's search.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <random>

#include "modular/word_primes.h"

namespace {

bool gmpSaysPrime(std::uint64_t n) {
    mpz_class value(static_cast<unsigned long>(n));
    // GMP answers 2 for a certain prime, 1 for a probable one and 0 for a composite, so both
    // nonzero answers count as prime.
    return mpz_probab_prime_p(value.get_mpz_t(), 40) != 0;
}

TEST(ExactPrimesTest, AgreesWithGmpOnHardAndRandomNumbers) {
    // 561 = 3 * 11 * 17 passes Fermat's test for every base coprime to it, and 2047 = 23 * 89
    // passes Miller-Rabin to base 2. The largest 64-bit word is included to show up overflow in
    // the modular products.
    const std::uint64_t hard[] = {0,
                                  1,
                                  2,
                                  3,
                                  4,
                                  561,
                                  1105,
                                  2047,
                                  1373653,
                                  25326001,
                                  3215031751,
                                  2152302898747,
                                  3474749660383,
                                  341550071728321,
                                  3825123056546413051,
                                  18446744073709551557ULL,
                                  18446744073709551615ULL,
                                  (std::uint64_t{1} << 61) - 1,
                                  (std::uint64_t{1} << 62) - 57};
    for (std::uint64_t n : hard) {
        EXPECT_EQ(isPrime64(n), gmpSaysPrime(n)) << n;
    }
    std::mt19937_64 random(5);
    for (int round = 0; round < 20000; ++round) {
        // The shift runs from 0 to 59, so the candidates range from 64 bits down to 5 at most.
        std::uint64_t n = random() >> (round % 60);
        // Even numbers would be dismissed at once; setting the low bit spends each round on an odd
        // one.
        n |= 1;
        ASSERT_EQ(isPrime64(n), gmpSaysPrime(n)) << n;
    }
}

TEST(ExactPrimesTest, TheLargestPrimesBelow62BitsInOrder) {
    std::vector<std::uint64_t> primes = largestPrimesBelow62Bits(200);
    ASSERT_EQ(primes.size(), 200u);
    EXPECT_EQ(primes[0], (std::uint64_t{1} << 62) - 57);
    // Starting at 2^62 makes the first round show that no prime lies between the head of the list
    // and the limit.
    mpz_class previous = mpz_class(1) << 62;
    for (std::uint64_t p : primes) {
        // Nothing prime lies between this one and the one before.
        mpz_class next;
        // The search begins strictly above p. Had the list skipped a prime, the search would stop
        // on it, below the previous entry, and the comparison would fail.
        mpz_nextprime(next.get_mpz_t(), mpz_class(static_cast<unsigned long>(p)).get_mpz_t());
        ASSERT_TRUE(next >= previous) << p;
        ASSERT_TRUE(gmpSaysPrime(p)) << p;
        previous = static_cast<unsigned long>(p);
    }
    // A shorter request must be the head of a longer one, whatever was asked for before.
    EXPECT_EQ(largestPrimesBelow62Bits(3),
              std::vector<std::uint64_t>(primes.begin(), primes.begin() + 3));
}

}  // namespace
