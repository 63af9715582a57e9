/*
 * Rebuilds integer coefficients from their residues, one prime at a time, in a DenominatorImage
 * that the caller keeps. For each prime sharesImageShape comes first. Only when it returns true
 * may the residues go to growImage, since an image just started anew already contains that prime.
 */
#include "closed_form/denominator_image.h"

#include <utility>

namespace {

void startImage(DenominatorImage& image, const LinearRecurrence& recurrence, std::uint64_t prime) {
    image.started = true;
    image.length = recurrence.length;
    image.degree = recurrence.connection.size() - 1;
    image.modulus = static_cast<unsigned long>(prime);
    image.values.clear();
    for (std::uint64_t residue : recurrence.connection) {
        image.values.emplace_back(static_cast<unsigned long>(residue));
    }
}

}  // namespace

bool sharesImageShape(DenominatorImage& image, const LinearRecurrence& recurrence,
                      std::uint64_t prime) {
    // Pairs compare by length first, then by degree: against an image of (4, 3), a recurrence of
    // (4, 4) or (5, 2) starts it anew, and (4, 2) is left out.
    auto signature = std::pair(recurrence.length, recurrence.connection.size() - 1);
    auto imageSignature = std::pair(image.length, image.degree);
    if (!image.started || signature > imageSignature) {
        startImage(image, recurrence, prime);
        return false;
    }
    return signature == imageSignature;
}

std::vector<mpz_class> signedValues(const DenominatorImage& image) {
    std::vector<mpz_class> values;
    for (const mpz_class& value : image.values) {
        values.push_back(signedValue(value, image.modulus));
    }
    return values;
}

bool sameResidues(const std::vector<mpz_class>& values, const Residues& residues,
                  std::uint64_t prime) {
    for (std::size_t i = 0; i < residues.size(); ++i) {
        if (residueOf(values[i], prime) != residues[i]) {
            return false;
        }
    }
    return true;
}

bool growImage(DenominatorImage& image, const Residues& residues, std::uint64_t prime,
               std::size_t bitsLimit) {
    if (mpz_sizeinbase(image.modulus.get_mpz_t(), 2) > bitsLimit) {
        return false;
    }
    // The inverse belongs to the modulus before this prime, so the modulus is multiplied only
    // after the loop: 2 modulo 3 joined with 3 modulo 5 gives 8 modulo 15.
    ModularFactor inverse = crtInverse(image.modulus, prime);
    for (std::size_t i = 0; i < residues.size(); ++i) {
        combineStep(image.values[i], image.modulus, residues[i], prime, inverse);
    }
    image.modulus *= static_cast<unsigned long>(prime);
    return true;
}
