/*
 * Inverts residues by modular exponentiation and hands out primes above 2^59 from a list extended
 * on demand under a lock.
 */
#include "closed_form/word_prime.h"

#include <gmpxx.h>

#include <mutex>
#include <vector>

std::uint64_t inverseMod(std::uint64_t a, std::uint64_t prime) {
    // Fermat: a^(prime-2).
    std::uint64_t result = 1;
    std::uint64_t base = a;
    // Square and multiply: for prime 7 the exponent 5 is binary 101, so the result is a·a^4.
    for (std::uint64_t exponent = prime - 2; exponent != 0; exponent >>= 1) {
        if ((exponent & 1) != 0) {
            result = mulMod(result, base, prime);
        }
        base = mulMod(base, base, prime);
    }
    return result;
}

std::uint64_t closedFormPrime(std::size_t index) {
    // Shared by every computation of the process, which may run on several threads.
    static std::mutex guard;
    static std::vector<std::uint64_t> primes;
    static mpz_class candidate = mpz_class(1) << 59;
    std::lock_guard<std::mutex> hold(guard);
    // The candidate stays at the last prime found, so a later call resumes there.
    while (primes.size() <= index) {
        mpz_nextprime(candidate.get_mpz_t(), candidate.get_mpz_t());
        primes.push_back(candidate.get_ui());
    }
    return primes[index];
}
