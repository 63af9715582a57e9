/*
 * Reduces a banded matrix to upper triangular form in place, column by column, and multiplies the
 * pivots modulo p. The caller fills the storage from zeroBandMatrix through bandEntry, and
 * bandDeterminant then overwrites it.
 */
#include "regions/band_determinant.h"

#include <flint/nmod_vec.h>
#include <flint/ulong_extras.h>

#include <algorithm>

namespace {

// Exchanges rows i < k (k within `below` of i, columns before i already cleared).
void exchangeRows(BandMatrix& matrix, std::size_t i, std::size_t k) {
    // Row k reaches k + above at most by itself, and earlier subtractions fill it no further than
    // i - 1 + below + above, so nothing nonzero lies past this column.
    const std::size_t last = std::min(matrix.n - 1, i + matrix.below + matrix.above);
    for (std::size_t j = i; j <= last; ++j) {
        std::swap(bandEntry(matrix, i, j), bandEntry(matrix, k, j));
    }
}

// Row k -= factor · row i over the columns from i on.
void subtractRow(BandMatrix& matrix, std::size_t i, std::size_t k, std::uint64_t factor,
                 std::uint64_t p, std::uint64_t inverse) {
    const std::size_t last = std::min(matrix.n - 1, i + matrix.below + matrix.above);
    for (std::size_t j = i; j <= last; ++j) {
        const std::uint64_t product =
            n_mulmod2_preinv(factor, bandEntry(matrix, i, j), p, inverse);
        std::uint64_t& entry = bandEntry(matrix, k, j);
        entry = n_submod(entry, product, p);
    }
}

}  // namespace

BandMatrix zeroBandMatrix(std::size_t n, std::size_t below, std::size_t above) {
    BandMatrix matrix{n, below, above, {}};
    matrix.values.assign(n * matrix.width(), 0);
    return matrix;
}

std::uint64_t bandDeterminant(BandMatrix& matrix, std::uint64_t p) {
    const std::uint64_t inverse = n_preinvert_limb(p);
    // An empty matrix skips the loop and has determinant 1.
    std::uint64_t determinant = 1;
    for (std::size_t i = 0; i < matrix.n; ++i) {
        const std::size_t lastRow = std::min(matrix.n - 1, i + matrix.below);
        std::size_t pivot = i;
        while (pivot <= lastRow && bandEntry(matrix, pivot, i) == 0) {
            ++pivot;
        }
        if (pivot > lastRow) {
            return 0;
        }
        if (pivot != i) {
            exchangeRows(matrix, i, pivot);
            // Each exchange flips the sign. Modulo 7, the rows (0 2) and (3 1) are exchanged,
            // giving 6; the pivots 3 and 2 turn that into 4 and then 1, which is -6 modulo 7.
            determinant = n_negmod(determinant, p);
        }
        const std::uint64_t diagonal = bandEntry(matrix, i, i);
        determinant = n_mulmod2_preinv(determinant, diagonal, p, inverse);
        // The inverse exists because p is prime and the pivot is nonzero and reduced.
        const std::uint64_t reciprocal = n_invmod(diagonal, p);
        for (std::size_t k = i + 1; k <= lastRow; ++k) {
            if (const std::uint64_t entry = bandEntry(matrix, k, i); entry != 0) {
                subtractRow(matrix, i, k, n_mulmod2_preinv(entry, reciprocal, p, inverse), p,
                            inverse);
            }
        }
    }
    return determinant;
}
