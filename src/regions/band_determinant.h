// The determinant of a banded square matrix modulo a word prime, by Gaussian
// elimination with row exchanges inside the band: O(n · below · (below + above)) for
// n rows, against n^3 for a dense one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A square matrix of n rows whose nonzeros lie at most `below` left and `above` right
// of the diagonal, each row's stored from below left of the diagonal to below + above
// right of it (the room the exchanges need): row i, column j at
// values[i · width() + j - i + below].
struct BandMatrix {
    std::size_t n = 0;
    std::size_t below = 0;
    std::size_t above = 0;
    std::vector<std::uint64_t> values;
    std::size_t width() const { return 2 * below + above + 1; }
};

BandMatrix zeroBandMatrix(std::size_t n, std::size_t below, std::size_t above);

// The entry at row i, column j (within the band's room).
inline std::uint64_t& bandEntry(BandMatrix& matrix, std::size_t i, std::size_t j) {
    return matrix.values[i * matrix.width() + j + matrix.below - i];
}

// det modulo p (p prime, below 2^62, the entries reduced); the matrix is used up.
std::uint64_t bandDeterminant(BandMatrix& matrix, std::uint64_t p);
