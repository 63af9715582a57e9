// The denominator Q rebuilt from its images modulo word primes (the shortest linear
// recurrences of a sequence modulo each), with the signed Chinese remainder theorem.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <span>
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

std::vector<mpz_class> signedValues(const DenominatorImage& image);

void startImage(DenominatorImage& image, const LinearRecurrence& recurrence, std::uint64_t prime);

// Chinese remainder step: each value becomes the one in [0, modulus·prime) that
// keeps its residues and takes the new one.
void combineImage(DenominatorImage& image, const Residues& residues, std::uint64_t prime);

bool sameResidues(const std::vector<mpz_class>& values, const Residues& residues,
                  std::uint64_t prime);
