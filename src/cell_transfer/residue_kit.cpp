/*
 * Takes the exact mode's primes straight from the modular kit's generator.
 */
#include "cell_transfer/residue_kit.h"

std::vector<std::uint64_t> cellPrimes(std::size_t count) {
    return largestPrimesBelow62Bits(count);
}
