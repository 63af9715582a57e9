#include "cell_transfer/residue_kit.h"

std::vector<std::uint64_t> cellPrimes(std::size_t count) {
    return largestPrimesBelow62Bits(count);
}

SignedCrt signedCrt(const std::vector<std::uint64_t>& primes) {
    SignedCrt crt;
    crt.primes = primes;
    for (std::uint64_t p : primes) {
        crt.products.push_back(crt.product);
        mpz_class prime(static_cast<unsigned long>(p));
        mpz_class inverse;
        mpz_invert(inverse.get_mpz_t(), crt.product.get_mpz_t(), prime.get_mpz_t());
        crt.inverses.push_back(inverse.get_ui());
        crt.product *= prime;
    }
    crt.half = crt.product / 2;
    return crt;
}

mpz_class combineSigned(const SignedCrt& crt, const std::uint64_t* residues) {
    mpz_class value = 0;
    for (std::size_t k = 0; k < crt.primes.size(); ++k) {
        const std::uint64_t p = crt.primes[k];
        const std::uint64_t x = mpz_fdiv_ui(value.get_mpz_t(), p);
        const std::uint64_t step =
            multiplyModulo(subtractModulo(residues[k], x, p), crt.inverses[k], p);
        mpz_addmul_ui(value.get_mpz_t(), crt.products[k].get_mpz_t(), step);
    }
    if (value > crt.half) {
        value -= crt.product;
    }
    return value;
}
