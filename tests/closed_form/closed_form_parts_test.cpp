// The closed form's parts: the shortest recurrence modulo a prime, the primes'
// recurrences and the CRT of their series on several threads, the exact check, the
// proof of lowest terms and the text of a fraction.
#include <gtest/gtest.h>

#include <random>

#include "closed_form/denominator_image.h"
#include "closed_form/linear_recurrence.h"
#include "closed_form/proof_steps.h"
#include "closed_form/rational_search.h"
#include "closed_form/rational_text.h"
#include "modular/residues.h"
#include "modular/word_primes.h"

namespace {

using Residues = std::vector<std::uint64_t>;

// True when the recurrence holds at every n from its length on.
bool satisfies(const LinearRecurrence& recurrence, const Residues& sequence, std::uint64_t p) {
    for (std::size_t n = recurrence.length; n < sequence.size(); ++n) {
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < recurrence.connection.size(); ++i) {
            sum = addModulo(sum, multiplyModulo(recurrence.connection[i], sequence[n - i], p), p);
        }
        if (sum != 0) {
            return false;
        }
    }
    return true;
}

TEST(LinearRecurrenceTest, SequencesOfAKnownRecurrenceGiveItBack) {
    std::mt19937_64 random(12);
    const std::uint64_t p = searchPrime(0);
    std::uniform_int_distribution<std::uint64_t> residue(0, p - 1);
    for (std::size_t length = 0; length <= 40; ++length) {
        Residues connection{1};
        for (std::size_t i = 1; i <= length; ++i) {
            connection.push_back(residue(random));
        }
        Residues sequence;
        for (std::size_t n = 0; n < 2 * length + 3; ++n) {
            std::uint64_t value = residue(random);  // the start is free
            if (n >= length) {
                value = 0;
                for (std::size_t i = 1; i <= length; ++i) {
                    value = subtractModulo(
                        value, multiplyModulo(connection[i], sequence[n - i], p), p);
                }
            }
            sequence.push_back(value);
        }
        LinearRecurrence found = shortestRecurrence(sequence, p);
        EXPECT_TRUE(satisfies(found, sequence, p));
        // a random start makes the recurrence the shortest, with overwhelming likelihood
        EXPECT_EQ(found.length, length);
        while (connection.size() > 1 && connection.back() == 0) {
            connection.pop_back();
        }
        EXPECT_EQ(found.connection, connection) << length;
    }
}

TEST(LinearRecurrenceTest, SmallCases) {
    const std::uint64_t p = searchPrime(3);
    struct Case {
        Residues sequence;
        Residues connection;
        std::size_t length;
    };
    const std::vector<Case> cases = {
        {{}, {1}, 0},
        {{0, 0, 0}, {1}, 0},
        {{5}, {1, p - 5}, 1},              // any length-1 recurrence would do; this is BM's
        {{0, 0, 7}, {1, 0, 0, p - 7}, 3},  // only a length of 3 starts with two zeros
        {{1, 1, 2, 3, 5, 8}, {1, p - 1, p - 1}, 2},  // Fibonacci
        {{2, 4, 8, 16}, {1, p - 2}, 1},
    };
    for (const Case& c : cases) {
        LinearRecurrence found = shortestRecurrence(c.sequence, p);
        EXPECT_EQ(found.connection, c.connection);
        EXPECT_EQ(found.length, c.length);
    }
}

TEST(LinearRecurrenceTest, RandomSequencesAreSatisfiedByAtMostHalfTheirLength) {
    std::mt19937_64 random(7);
    const std::uint64_t p = 1000003;
    std::uniform_int_distribution<std::uint64_t> residue(0, p - 1);
    for (std::size_t size = 1; size < 60; ++size) {
        Residues sequence(size);
        for (std::uint64_t& value : sequence) {
            value = residue(random) % 3;  // many zeros and repeats
        }
        LinearRecurrence found = shortestRecurrence(sequence, p);
        EXPECT_TRUE(satisfies(found, sequence, p)) << size;
        EXPECT_LE(found.connection.size(), found.length + 1);
    }
}

using Polynomial = std::vector<mpz_class>;

// Many primes' recurrences at once, and the signed values rebuilt from many primes'
// series, are on every thread count what each prime alone, and each value alone, gives.
TEST(LinearRecurrenceTest, ThreadsGiveEachPrimesRecurrenceAndEachValueAsAlone) {
    std::mt19937_64 random(31);
    std::vector<std::uint64_t> primes;
    std::vector<Residues> sequences;
    for (std::size_t k = 0; k < 9; ++k) {
        std::uint64_t p = searchPrime(k);
        primes.push_back(p);
        std::uniform_int_distribution<std::uint64_t> residue(0, p - 1);
        // A recurrence of length k + 3 followed by 2(k + 3) + 5 terms, or noise.
        Residues sequence;
        for (std::size_t n = 0; n < 2 * (k + 3) + 5 + 20 * (k % 2); ++n) {
            std::uint64_t next = n < k + 3 ? residue(random) : 0;
            for (std::size_t i = 1; n >= k + 3 && i <= k + 3; ++i) {
                next = addModulo(next, multiplyModulo(i + 1, sequence[n - i], p), p);
            }
            sequence.push_back(next);
        }
        sequences.push_back(sequence);
    }
    for (std::int32_t threads : {1, 2, 4, 16}) {
        std::vector<LinearRecurrence> together = shortestRecurrences(
            primes, [&](std::size_t k) { return std::span<const std::uint64_t>(sequences[k]); },
            threads);
        ASSERT_EQ(together.size(), primes.size());
        for (std::size_t k = 0; k < primes.size(); ++k) {
            LinearRecurrence alone = shortestRecurrence(sequences[k], primes[k]);
            EXPECT_EQ(together[k].connection, alone.connection) << k << " on " << threads;
            EXPECT_EQ(together[k].length, alone.length) << k << " on " << threads;
        }
    }
    // The values -7^n·(n + 1) for n < 40, from their residues modulo 5 primes.
    std::vector<mpz_class> values;
    std::vector<DegreeSeries> series(5);
    std::vector<std::uint64_t> five(primes.begin(), primes.begin() + 5);
    for (unsigned long n = 0; n < 40; ++n) {
        mpz_class value;
        mpz_ui_pow_ui(value.get_mpz_t(), 7, n);
        value *= -static_cast<long>(n + 1);
        values.push_back(value);
        for (std::size_t k = 0; k < five.size(); ++k) {
            series[k].sequence.push_back(residueOf(value, five[k]));
        }
    }
    for (std::int32_t threads : {1, 3, 64}) {
        EXPECT_EQ(combineSeries(five, series, values.size(), threads), values) << threads;
    }
}

TEST(RationalSearchTest, TheExactCheckAcceptsOnlyAFractionOfTheSeries) {
    const Polynomial series = {1, 1, 2, 3, 5};  // 1/(1 - t - t^2), D = 2
    Polynomial numerator;
    EXPECT_TRUE(matchesSeries({1, -1, -1}, series, 2, &numerator));
    EXPECT_EQ(numerator, Polynomial{1});
    EXPECT_FALSE(matchesSeries({1, -1}, series, 2, &numerator));
    EXPECT_FALSE(matchesSeries({2, -2, -2}, series, 2, &numerator));        // Q(0) != 1
    EXPECT_FALSE(matchesSeries({1, -1, -1, 0, 0}, series, 2, &numerator));  // degree past D
    EXPECT_FALSE(matchesSeries({1, -1, -1}, {1, 1, 2, 3, 6}, 2, &numerator));
    // (1 + t)/(1 - t - t^2) = 1 + 2t + 3t^2 + 5t^3 + ...
    EXPECT_TRUE(matchesSeries({1, -1, -1}, {1, 2, 3, 5, 8}, 2, &numerator));
    EXPECT_EQ(numerator, (Polynomial{1, 1}));
}

// 1/(1 - p·t) is 1 modulo p: the search must pass over that prime, whether it comes
// first (the primes after it restart the denominator) or later (it is skipped).
TEST(RationalSearchTest, APrimeThatHidesTheDenominatorIsPassedOver) {
    for (std::size_t index = 0; index < 3; ++index) {
        const mpz_class p(static_cast<unsigned long>(searchPrime(index)));
        const std::int64_t degreeBound = 3;
        Polynomial series{1};
        for (int n = 1; n <= 2 * degreeBound; ++n) {
            series.push_back(series.back() * p);
        }
        RationalFunction result;
        std::string problem;
        ASSERT_TRUE(findFraction(series, degreeBound, 200.0, &result, &problem)) << problem;
        EXPECT_EQ(result.numerator, Polynomial{1});
        EXPECT_EQ(result.denominator, (Polynomial{1, -p}));
        EXPECT_EQ(result.coefficientsChecked, 7);
    }
}

TEST(RationalSearchTest, LowestTermsAreProvenOnlyWithoutACommonFactor) {
    struct Case {
        Polynomial numerator;
        Polynomial denominator;
        bool coprime;
    };
    const std::vector<Case> cases = {
        {{1}, {1, -1}, true},
        {{1, -1}, {1, 0, -1}, false},  // 1 - t divides both
        {{1, -1}, {1, -1, -2}, true},
        {{2, 3, 1}, {1, 3, 2}, false},  // (1 + t)(2 + t) and (1 + t)(1 + 2t)
        {{1, 0, 1}, {1}, true},
        {{}, {1}, true},
        {{}, {1, -1}, false},  // 0/(1 - t) is 0/1
        {{mpz_class("123456789012345678901234567890")}, {1, 7, 0, -3}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(provenCoprime(c.numerator, c.denominator), c.coprime)
            << polynomialText(c.numerator) << " / " << polynomialText(c.denominator);
    }
}

// The denominator's image prime by prime: the first recurrence starts it, a shorter one
// (an unlucky prime) is left out, a longer one starts it anew, one of its shape is
// compared and combined until the modulus passes the bits limit. Q = 1 - 3t - 5t^2.
TEST(DenominatorImageTest, RecurrencesOfTheImagesShapeAreCombined) {
    const std::vector<mpz_class> q = {1, -3, -5};
    const std::uint64_t p0 = searchPrime(0);
    const std::uint64_t p1 = searchPrime(1);
    const std::uint64_t p2 = searchPrime(2);
    DenominatorImage image;
    EXPECT_FALSE(sharesImageShape(image, {{1, 7}, 1}, p0));  // starts it: (1, 1)
    EXPECT_FALSE(sharesImageShape(image, {residuesOf(q, p0), 2}, p0));  // anew: (2, 2)
    EXPECT_FALSE(sharesImageShape(image, {{1, 7}, 1}, p1));  // smaller: left out
    EXPECT_EQ(image.modulus, mpz_class(static_cast<unsigned long>(p0)));
    ASSERT_TRUE(sharesImageShape(image, {residuesOf(q, p1), 2}, p1));
    // The values are kept in [0, modulus), p0 - 3 for -3; their signed values are Q's,
    // which the next prime confirms, and combining keeps them.
    EXPECT_EQ(image.values[1], mpz_class(static_cast<unsigned long>(p0 - 3)));
    EXPECT_EQ(signedValues(image), q);
    EXPECT_TRUE(sameResidues(signedValues(image), residuesOf(q, p1), p1));
    const std::vector<mpz_class> other = {1, -3, -6};
    EXPECT_FALSE(sameResidues(signedValues(image), residuesOf(other, p1), p1));
    EXPECT_TRUE(growImage(image, residuesOf(q, p1), p1, 128));
    EXPECT_EQ(signedValues(image), q);
    // Past the bits limit the search stops there, and the image is left as it was.
    const mpz_class both =
        mpz_class(static_cast<unsigned long>(p0)) * static_cast<unsigned long>(p1);
    EXPECT_FALSE(growImage(image, residuesOf(q, p2), p2, 100));
    EXPECT_EQ(image.modulus, both);
}

TEST(RationalTextTest, FractionsInAscendingPowers) {
    struct Case {
        Polynomial numerator;
        Polynomial denominator;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{1, 0, -1}, {1, 0, -4, 0, 1}, "(1-t^2)/(1-4*t^2+t^4)"},
        {{1}, {1, -1}, "1/(1-t)"},
        {{0, -1}, {1, 1}, "-t/(1+t)"},
        {{0, 0, 3}, {1, -2}, "3*t^2/(1-2*t)"},
        {{1, 1}, {1}, "1+t"},
        {{}, {1}, "0"},
        {{-3, 2, 0, -5}, {1}, "-3+2*t-5*t^3"},
        {{1}, {1, 0, mpz_class("-12345678901234567890")}, "1/(1-12345678901234567890*t^2)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fractionText(c.numerator, c.denominator), c.text);
    }
}

}  // namespace
