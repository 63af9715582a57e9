// Counts split by the number of tiles of one tile of the file: the count is a
// polynomial P(x) = sum a_k x^k in the weight x given to that tile's placements, of
// degree at most the tiles of it that fit. It is computed at the points x_j modulo each
// prime (the same count with other weights), the a_k modulo the prime come from
// FLINT's interpolation, and the signed CRT over primes whose product passes twice a
// bound on sum |a_k| gives each a_k.
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tiles/placements.h"

// The usage problem of a split by the tile (from 0) of a file of `tiles` tiles:
// "--by-tile 3: the tile file has 2 tiles"; empty when the file has it.
std::string splitTileProblem(std::size_t tile, std::size_t tiles);

// The weight of a placement when the tile's own weight w is carried as w·x: the sum
// over its sources of w·x for those of the tile, w for the others. False with the
// problem when it leaves -2^53..2^53 (so that sums of placements stay in a word).
bool placementWeightAt(const Placement& placement, std::size_t tile, std::int64_t x,
                       std::int64_t* weight, std::string* problem);

// The same for every placement; false with the problem of placementWeightAt.
bool placementWeightsAt(const std::vector<Placement>& placements, std::size_t tile,
                        std::int64_t x, std::vector<std::int64_t>* weights,
                        std::string* problem);

// The sum of the magnitudes of the sources' weights of every placement: the weights
// whose count bounds sum |a_k| (each a_k's tilings counted with |w| and x = 1).
std::vector<std::int64_t> placementMagnitudes(const std::vector<Placement>& placements);

// degree + 1 distinct points 1, 2, 3, ... skipping those where a placement of the tile
// weighs 0 (so that every point keeps the same moves).
std::vector<std::int64_t> splitPoints(const std::vector<Placement>& placements,
                                      std::size_t tile, int degree);

// The most tiles of the tile's size that fit in `cells` cells.
int mostTilesIn(std::size_t cells, std::size_t tileCells);

// The coefficients of the polynomial of degree below points.size() through
// (points[j], values[j]) modulo the prime p (points distinct modulo p), by FLINT.
std::vector<std::uint64_t> interpolateModulo(const std::vector<std::int64_t>& points,
                                             const std::vector<std::uint64_t>& values,
                                             std::uint64_t p);

// The a_k from their residues, residues[k · primes.size() + i] modulo primes[i], by
// the signed CRT (the primes' product must pass twice the largest |a_k|).
std::vector<mpz_class> combineSplit(const std::vector<std::uint64_t>& primes,
                                    const std::vector<std::uint64_t>& residues);

// The a_k from the values at the points modulo the primes, values[j · primes.size() + i]
// at points[j] modulo primes[i]: interpolated modulo each prime, then combined.
std::vector<mpz_class> splitFromValues(const std::vector<std::int64_t>& points,
                                       const std::vector<std::uint64_t>& primes,
                                       const std::vector<std::uint64_t>& values);

// The split's lines "k a_k", k from 0 to the last nonzero a_k (k = 0 alone when all
// are 0), each with a prefix (for the rectangles, "n ").
std::string splitLines(const std::vector<mpz_class>& coefficients, const std::string& prefix);
