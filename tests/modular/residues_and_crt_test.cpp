// The modular kit against GMP: residues, Shoup's multiplication, inverses and powers
// on a table of primes at their edge values and at random; the two prime lists; the
// signed Chinese remainder theorem on values up to the bound, of either sign.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <random>

#include "modular/checked_crt.h"
#include "modular/residues.h"
#include "modular/signed_crt.h"
#include "modular/word_primes.h"

namespace {

// Needs an unsigned long of 64 bits, as on 64-bit Linux; a narrower one would drop the high half
// of n before GMP saw it.
mpz_class wide(std::uint64_t n) {
    return mpz_class(static_cast<unsigned long>(n));
}

// The quotient is rounded down, so the result lies in 0..p-1 for a negative value too: -1 modulo 3
// gives 2, not -1. The tests of subtraction and of signed values rest on this. p must not be zero.
std::uint64_t gmpResidue(const mpz_class& value, std::uint64_t p) {
    return mpz_fdiv_ui(value.get_mpz_t(), p);
}

// Primes from the smallest odd one to the largest the kit takes, both lists' first.
std::vector<std::uint64_t> testedPrimes() {
    return {3,
            1000003,
            (std::uint64_t{1} << 31) - 1,
            searchPrime(0),
            searchPrime(1),
            (std::uint64_t{1} << 61) - 1,
            largestPrimesBelow62Bits(2)[1],
            largestPrimesBelow62Bits(1)[0]};
}

// The edge values of residues modulo p and random ones.
std::vector<std::uint64_t> residueCases(std::uint64_t p, std::mt19937_64& random) {
    // For p = 3 these six are 0, 1, 2, 1, 1, 2, so callers can't count on distinct cases. With the
    // random ones the list has 206 entries.
    std::vector<std::uint64_t> cases = {0, 1, 2, p / 2, p - 2, p - 1};
    std::uniform_int_distribution<std::uint64_t> residue(0, p - 1);
    for (int i = 0; i < 200; ++i) {
        cases.push_back(residue(random));
    }
    for (std::uint64_t& value : cases) {
        value %= p;
    }
    return cases;
}

TEST(ModularResiduesTest, AddSubtractAndMultiplyAgreeWithGmp) {
    std::mt19937_64 random(11);
    for (std::uint64_t p : testedPrimes()) {
        std::vector<std::uint64_t> cases = residueCases(p, random);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            std::uint64_t a = cases[i];
            // As 7 has no common factor with the 206 cases, this index runs through all of them,
            // and each case serves once as a and once as b. The first pair is 0 with p / 2.
            std::uint64_t b = cases[(i * 7 + 3) % cases.size()];
            ASSERT_EQ(addModulo(a, b, p), gmpResidue(wide(a) + wide(b), p)) << p << " " << a;
            // The exact difference may be negative: for p = 3 the first pair gives 0 - 1 = -1,
            // whose residue is 2. This covers the borrow that unsigned arithmetic has to correct.
            ASSERT_EQ(subtractModulo(a, b, p), gmpResidue(wide(a) - wide(b), p)) << p << " " << a;
            ASSERT_EQ(multiplyModulo(a, b, p), gmpResidue(wide(a) * wide(b), p)) << p << " " << a;
        }
    }
}

TEST(ModularResiduesTest, ShoupMultiplicationIsThePlainProduct) {
    std::mt19937_64 random(12);
    for (std::uint64_t p : testedPrimes()) {
        std::vector<std::uint64_t> cases = residueCases(p, random);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            ModularFactor factor = shoupFactor(cases[i], p);
            // The kind is set by the residue alone: 1 and p - 1 have kinds of their own, and zero
            // counts as general. For p = 3 the case 2 is p - 1, so it must come out as minusOne.
            EXPECT_EQ(factor.kind, cases[i] == 1       ? ModularFactor::one
                                   : cases[i] == p - 1 ? ModularFactor::minusOne
                                                       : ModularFactor::general);
            // A stride of 5 keeps the pairs to 42 for each factor, and still takes in 0 at index 0
            // and p - 1 at index 5.
            for (std::size_t j = 0; j < cases.size(); j += 5) {
                ASSERT_EQ(shoupMultiply(factor, cases[j], p), multiplyModulo(cases[i], cases[j], p))
                    << p << " " << cases[i] << " " << cases[j];
            }
            // Any word, not only a residue, is multiplied.
            std::uint64_t x = random();
            ASSERT_EQ(shoupMultiply(factor, x, p), gmpResidue(wide(cases[i]) * wide(x), p));
        }
    }
}

TEST(ModularResiduesTest, SignedCoefficientsAndGmpIntegersReduce) {
    // The smallest 64-bit integer is here because its magnitude, 2^63, has no positive counterpart
    // in the type, so a reduction that simply negated it would overflow.
    const std::int64_t coefficients[] = {0,
                                         1,
                                         -1,
                                         2,
                                         -2,
                                         1000003,
                                         -1000003,
                                         std::numeric_limits<std::int64_t>::max(),
                                         std::numeric_limits<std::int64_t>::min()};
    for (std::uint64_t p : testedPrimes()) {
        for (std::int64_t c : coefficients) {
            // Going through the decimal text gives GMP the exact signed value, the smallest
            // integer included, so the reference owes nothing to the conversions under test.
            mpz_class value(std::to_string(c));
            EXPECT_EQ(residueOf(c, p), gmpResidue(value, p)) << p << " " << c;
            EXPECT_EQ(residueOf(value, p), gmpResidue(value, p));
            EXPECT_EQ(modularFactor(c, p).value, gmpResidue(value, p));
        }
        // A number of about 200 bits spans several machine words, and both signs of it are reduced
        // in one call, which also fixes the order of the results.
        const mpz_class big = -(mpz_class(1) << 200) + 12345;
        EXPECT_EQ(residuesOf(std::vector<mpz_class>{big, -big}, p),
                  (Residues{gmpResidue(big, p), gmpResidue(-big, p)}));
    }
}

TEST(ModularResiduesTest, InversesAndPowersAgreeWithGmp) {
    std::mt19937_64 random(13);
    for (std::uint64_t p : testedPrimes()) {
        for (std::uint64_t a : residueCases(p, random)) {
            // The shift is at most 63, so it is defined for a 64-bit word. It varies the length of
            // the exponent from the full 64 bits at a = 0 down to a single bit.
            std::uint64_t exponent = random() >> (a % 64);
            mpz_class power;
            mpz_powm(power.get_mpz_t(), wide(a).get_mpz_t(), wide(exponent).get_mpz_t(),
                     wide(p).get_mpz_t());
            ASSERT_EQ(powerModulo(a, exponent, p), power.get_ui()) << p << " " << a;
            // Zero has no inverse, so only its power is compared.
            if (a == 0) {
                continue;
            }
            mpz_class inverse;
            mpz_invert(inverse.get_mpz_t(), wide(a).get_mpz_t(), wide(p).get_mpz_t());
            ASSERT_EQ(inverseModulo(a, p), inverse.get_ui()) << p << " " << a;
            // The inverse must also accept an argument that isn't reduced. a + p stays below 2^63
            // as the primes are below 2^62, so the sum can't wrap. For p = 3 and a = 2, the
            // inverse of 5 is 2, and 2 * 2 leaves 1.
            ASSERT_EQ(multiplyModulo(a, inverseModulo(a + p, p), p), 1u) << p << " " << a;
        }
        // The empty product is 1 even for base zero.
        EXPECT_EQ(powerModulo(0, 0, p), 1u);
    }
}

TEST(ModularResiduesTest, ScaledAddsTakeEveryKindOfFactor) {
    std::mt19937_64 random(14);
    for (std::uint64_t p : testedPrimes()) {
        std::vector<std::uint64_t> source = residueCases(p, random);
        // One factor of kind one, one of minusOne and two general ones; for p = 3 the last two
        // fall back to minusOne and one.
        for (std::uint64_t value : {std::uint64_t{1}, p - 1, std::uint64_t{2}, p / 3}) {
            // The target starts as the source reversed, so that the two differ. The expected sums
            // are worked out before the call, which changes the target in place.
            std::vector<std::uint64_t> target(source.rbegin(), source.rend());
            std::vector<std::uint64_t> expected = target;
            for (std::size_t i = 0; i < source.size(); ++i) {
                expected[i] = gmpResidue(wide(expected[i]) + wide(value) * wide(source[i]), p);
            }
            addScaledResidues(target.data(), source.data(), source.size(), shoupFactor(value, p),
                              p);
            EXPECT_EQ(target, expected) << p << " " << value;
        }
    }
}

TEST(WordPrimesTest, TheSearchPrimesAscendAbove59Bits) {
    mpz_class expected = mpz_class(1) << 59;
    for (std::size_t index = 0; index < 300; ++index) {
        // GMP's search is strictly upward, so each round moves to the following prime. Equality at
        // every index shows that the list starts with the first prime above 2^59 and skips none.
        mpz_nextprime(expected.get_mpz_t(), expected.get_mpz_t());
        ASSERT_EQ(wide(searchPrime(index)), expected) << index;
        ASSERT_LT(searchPrime(index), std::uint64_t{1} << 60);
    }
    EXPECT_LT(searchPrime(0), searchPrime(1));
}

// The search primes' residues on many random pairs and at p - 1.
TEST(WordPrimesTest, ShoupFactorsMultiplyLikeTheDivision) {
    std::mt19937_64 random(3);
    for (std::size_t index = 0; index < 4; ++index) {
        const std::uint64_t p = searchPrime(index);
        EXPECT_GT(p, std::uint64_t{1} << 59);
        EXPECT_LT(p, std::uint64_t{1} << 60);
        std::uniform_int_distribution<std::uint64_t> residue(0, p - 1);
        for (int i = 0; i < 1000; ++i) {
            // The first round squares p - 1, which must give 1, as (-1) * (-1) does; the second
            // pairs p - 1 with a random residue.
            std::uint64_t a = i < 2 ? p - 1 : residue(random);
            std::uint64_t b = i == 0 ? p - 1 : residue(random);
            EXPECT_EQ(shoupMultiply(shoupFactor(b, p), a, p), multiplyModulo(a, b, p));
            if (b != 0) {
                EXPECT_EQ(multiplyModulo(b, inverseModulo(b, p), p), 1u);
            }
        }
    }
    EXPECT_LT(searchPrime(0), searchPrime(1));
}

TEST(WordPrimesTest, TheRunPrimesPassEachExponentWithTheFewest) {
    // One prime just below 2^62 exceeds 2^61 but not 2^62, so exponent 61 takes one prime and 62
    // takes two. In the same way 123 takes two and 124 takes three.
    const std::size_t exponents[] = {0, 1, 60, 61, 62, 122, 123, 124, 1000, 6100, 6101};
    for (std::size_t exponent : exponents) {
        mpz_class product;
        std::vector<std::uint64_t> primes = runPrimesAbove(exponent, &product);
        ASSERT_FALSE(primes.empty());
        // The count is checked only as an upper bound on the primes used; the two comparisons with
        // the limit below settle the exact number.
        EXPECT_LE(primes.size(), runPrimeCountFor(exponent));
        EXPECT_EQ(primes, largestPrimesBelow62Bits(primes.size()));
        mpz_class limit = mpz_class(1) << exponent;
        EXPECT_GT(product, limit) << exponent;
        // Without its last prime the product no longer exceeds the limit, so no prime is spare.
        // Equality is allowed for exponent 0, where one prime is returned and dropping it leaves 1
        // = 2^0.
        EXPECT_LE(product / wide(primes.back()), limit) << exponent;
    }
    EXPECT_EQ(searchPrimeLimit(590), 74u);
}

// Values of either sign up to the bound |c| < M/2 come back from their residues, by
// the basis and step by step.
TEST(SignedCrtTest, ValuesUpToTheBoundComeBack) {
    // Some sets aren't in ascending order and some mix small and large primes, so neither the
    // order nor a common size may matter. The sets with a single prime cover a basis with nothing
    // to combine.
    const std::vector<std::vector<std::uint64_t>> primeSets = {
        {3},
        {3, 5, 7},
        {1000003, 3},
        {searchPrime(0), searchPrime(1), searchPrime(2)},
        largestPrimesBelow62Bits(1),
        largestPrimesBelow62Bits(5),
        {largestPrimesBelow62Bits(1)[0], searchPrime(0), 1000003}};
    std::mt19937_64 random(15);
    gmp_randclass gmpRandom(gmp_randinit_default);
    gmpRandom.seed(15);
    for (const std::vector<std::uint64_t>& primes : primeSets) {
        CrtBasis basis = crtBasis(primes);
        // M is odd, being a product of odd primes, so -half..half holds exactly M values, one for
        // each class modulo M. For {3, 5, 7}, M is 105 and half is 52.
        mpz_class half = (basis.product - 1) / 2;  // the largest |c| < M/2
        std::vector<mpz_class> values = {0, 1, -1, half, -half, half - 1, 1 - half};
        for (int i = 0; i < 50; ++i) {
            // The range's upper end is excluded, so the draw is 0..2 * half and the shifted value
            // lies in -half..half, both ends included.
            mpz_class value = gmpRandom.get_z_range(2 * half + 1) - half;
            values.push_back(value);
        }
        for (const mpz_class& value : values) {
            // Starts from a stray value, so a combination that added to its output instead of
            // replacing it would fail.
            mpz_class rebuilt = 17;
            combineSigned(
                basis, [&](std::size_t k) { return gmpResidue(value, primes[k]); }, rebuilt);
            ASSERT_EQ(rebuilt, value) << primes.size() << " primes";
            // Every integer is 0 modulo 1, which makes this pair a valid start before the first
            // prime.
            mpz_class stepwise = 0;
            mpz_class modulus = 1;
            for (std::uint64_t p : primes) {
                // The inverse is that of the product of the primes already taken, so the modulus
                // may grow only after the step.
                combineStep(stepwise, modulus, gmpResidue(value, p), p, crtInverse(modulus, p));
                modulus *= wide(p);
            }
            // The sign is settled only here, once the modulus is complete: for {3, 5, 7} the class
            // of 104 modulo 105 has to come back as -1.
            ASSERT_EQ(signedValue(stepwise, modulus), value);
        }
        // Just past the bound, the value wraps to the other sign.
        mpz_class rebuilt;
        combineSigned(
            basis, [&](std::size_t k) { return gmpResidue(half + 1, primes[k]); }, rebuilt);
        // half + 1 and -half differ by M and so share all their residues. With M = 105, 53 comes
        // back as -52.
        EXPECT_EQ(rebuilt, -half);
    }
}

// Values rebuilt from all primes but the last come back on any threads when the last
// prime agrees; a residue off by one anywhere fails at the first value it touches,
// naming the residue the value should have had and the one it had.
TEST(CheckedCrtTest, TheLastPrimeChecksEveryValue) {
    const std::vector<std::uint64_t> primes = largestPrimesBelow62Bits(3);
    // The longest value has 87 bits, too many for one 62-bit prime but well within half the
    // product of the two that rebuild it.
    const std::vector<mpz_class> values = {0, -1, mpz_class("123456789012345678901234567"),
                                           mpz_class("-98765432109876543210"), 7};
    std::vector<std::uint64_t> residues;
    for (const mpz_class& value : values) {
        for (std::uint64_t p : primes) {
            // The residues lie value by value, with those of one value side by side in the order
            // of the primes: the one for value t and prime k is at t * 3 + k.
            residues.push_back(gmpResidue(value, p));
        }
    }
    // Eight threads are more than the five values, so some may be left without work.
    for (std::size_t threads : {std::size_t{1}, std::size_t{2}, std::size_t{8}}) {
        std::vector<mpz_class> rebuilt;
        CheckMismatch mismatch;
        ASSERT_TRUE(combineChecked(primes, residues, threads, &rebuilt, &mismatch));
        EXPECT_EQ(rebuilt, values) << threads << " threads";
    }
    struct Case {
        std::size_t term;
        std::size_t prime;
    };
    // The first two cases spoil a residue used in rebuilding, the last two the check residue
    // itself; either way the comparison has to fail.
    for (const Case& c : {Case{0, 0}, Case{2, 1}, Case{3, 2}, Case{4, 2}}) {
        std::vector<std::uint64_t> forged = residues;
        std::uint64_t& r = forged[c.term * primes.size() + c.prime];
        // The changed residue stays within 0..p-1: a zero goes up to 1, since subtracting would
        // wrap round to the largest 64-bit word.
        r = r == 0 ? 1 : r - 1;
        std::vector<mpz_class> rebuilt;
        CheckMismatch mismatch;
        EXPECT_FALSE(combineChecked(primes, forged, 3, &rebuilt, &mismatch)) << c.term;
        // A failed check must leave no values behind, not even those rebuilt correctly before the
        // mismatch.
        EXPECT_TRUE(rebuilt.empty());
        EXPECT_EQ(mismatch.term, c.term);
        EXPECT_EQ(mismatch.checkPrime, primes.back());
        // Index 2 is the check prime's place among the value's residues. It is the one reported
        // even when another was changed: in the first case it is still 0, and the rebuilt side
        // differs.
        EXPECT_EQ(mismatch.residue, forged[c.term * primes.size() + 2]);
        EXPECT_NE(mismatch.rebuilt, mismatch.residue);
        // The text counts only the primes used for rebuilding, 2 of the 3, and names the check
        // prime apart.
        EXPECT_EQ(checkMismatchText("the count", mismatch),
                  "the count rebuilt from 2 primes is " + std::to_string(mismatch.rebuilt) +
                      " modulo the check prime " + std::to_string(primes.back()) +
                      ", whose residue is " + std::to_string(mismatch.residue));
    }
}

}  // namespace
