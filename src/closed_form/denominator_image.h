// The denominator Q rebuilt from its images modulo word primes (the shortest linear
// recurrences of a sequence modulo each), with the signed Chinese remainder theorem.
// Both searches for Q (rational_search.h, identity_proof.h) feed it prime by prime.
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "closed_form/linear_recurrence.h"
#include "modular/signed_crt.h"

// The denominator rebuilt so far: values in [0, modulus) congruent to the
// recurrence of every prime combined, all of the same (length, degree).
struct DenominatorImage {
    std::size_t length = 0;
    std::size_t degree = 0;
    bool started = false;
    mpz_class modulus = 1;
    std::vector<mpz_class> values;
};

// Whether the recurrence modulo the prime has the image's (length, degree), so that the
// caller compares it with the candidate and then grows the image by it. If not, it
// either starts the image anew from it (a larger (length, degree): the primes before
// were unlucky, as is the first prime), or it is an unlucky prime and is left out (a
// smaller one: P and Q have a common factor modulo it).
bool sharesImageShape(DenominatorImage& image, const LinearRecurrence& recurrence,
                      std::uint64_t prime);

// The candidate: the image's values in (-modulus/2, modulus/2].
std::vector<mpz_class> signedValues(const DenominatorImage& image);

// Whether the values have the residues modulo the prime.
bool sameResidues(const std::vector<mpz_class>& values, const Residues& residues,
                  std::uint64_t prime);

// Chinese remainder step: each value becomes the one in [0, modulus·prime) that keeps
// its residues and takes the new one. Returns false, and leaves the image, when the
// modulus already has more than bitsLimit bits: the search for Q gives up there.
bool growImage(DenominatorImage& image, const Residues& residues, std::uint64_t prime,
               std::size_t bitsLimit);
