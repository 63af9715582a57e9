/*
 * Recovers the coefficients of a polynomial in one tile's weight from its values at small integer
 * points. splitPoints chooses the points and placementWeightsAt gives the weights to count with at
 * each; the values counted then go through interpolateSplit, one prime at a time, and a CRT step
 * that joins the primes. Values and residues share one flat layout, the prime's index running
 * fastest, and points and primes must keep the same order throughout.
 */
#include "tile_split/tile_split.h"

#include <flint/nmod_poly.h>

#include <algorithm>
#include <cstdlib>

#include "modular/residues.h"
#include "modular/signed_crt.h"
#include "runtime/figure_text.h"

namespace {

constexpr std::int64_t largestSplitWeight = std::int64_t{1} << 53;

// A FLINT polynomial modulo a word prime, cleared when it goes.
struct ModularPolynomial {
    nmod_poly_t value;
    explicit ModularPolynomial(std::uint64_t p) { nmod_poly_init(value, p); }
    ~ModularPolynomial() { nmod_poly_clear(value); }
    // A copy would share the FLINT storage, and the destructor would then clear it twice.
    ModularPolynomial(const ModularPolynomial&) = delete;
    ModularPolynomial& operator=(const ModularPolynomial&) = delete;
};

}  // namespace

std::string splitTileProblem(std::size_t tile, std::size_t tiles) {
    if (tile < tiles) {
        return "";
    }
    return "--by-tile " + std::to_string(tile + 1) + ": the tile file has " + countOf(tiles, "tile");
}

// Sums in the wider type and checks the range before narrowing, so *weight is written only on
// success. With sources of weight 3 from the tile and 2 from another, x = 4 gives 3 · 4 + 2 = 14.
// A placement without sources counts as its first tile's alone.
bool placementWeightAt(const Placement& placement, std::size_t tile, std::int64_t x,
                       std::int64_t* weight, std::string* problem) {
    SignedWide sum = 0;
    for (const PlacementSource& source : placement.sources) {
        sum += source.tile == tile ? SignedWide{source.weight} * x : SignedWide{source.weight};
    }
    if (placement.sources.empty()) {
        sum = placement.firstTile == tile ? SignedWide{placement.weight} * x
                                          : SignedWide{placement.weight};
    }
    if (sum > largestSplitWeight || sum < -largestSplitWeight) {
        *problem = "a placement's weight at the point " + std::to_string(x) +
                   " of the split leaves -2^53..2^53";
        return false;
    }
    *weight = static_cast<std::int64_t>(sum);
    return true;
}

bool placementWeightsAt(const std::vector<Placement>& placements, std::size_t tile,
                        std::int64_t x, std::vector<std::int64_t>* weights,
                        std::string* problem) {
    weights->assign(placements.size(), 0);
    for (std::size_t i = 0; i < placements.size(); ++i) {
        if (!placementWeightAt(placements[i], tile, x, &(*weights)[i], problem)) {
            return false;
        }
    }
    return true;
}

// Taking magnitudes source by source keeps opposite signs from cancelling: sources of 3 and -3
// give 6 here, although the placement's own weight is 0. Cancellation would make the bound too
// small for the coefficients it has to cover.
std::vector<std::int64_t> placementMagnitudes(const std::vector<Placement>& placements) {
    std::vector<std::int64_t> magnitudes;
    for (const Placement& placement : placements) {
        std::int64_t sum = 0;
        for (const PlacementSource& source : placement.sources) {
            sum += std::llabs(source.weight);
        }
        magnitudes.push_back(placement.sources.empty() ? std::llabs(placement.weight) : sum);
    }
    return magnitudes;
}

std::vector<std::int64_t> splitPoints(const std::vector<Placement>& placements,
                                      std::size_t tile, int degree) {
    std::vector<std::int64_t> points;
    for (std::int64_t x = 1; static_cast<int>(points.size()) <= degree; ++x) {
        // A tile of weight 1 sharing its shape with another of weight -3 weighs x - 3, so degree 2
        // yields the points 1, 2, 4. Such a weight is linear in x, so a placement with nonzero
        // weight rules out at most one point and the search ends. A weight out of range does not
        // count as vanishing; placementWeightsAt reports it later.
        const bool vanishes =
            std::any_of(placements.begin(), placements.end(), [&](const Placement& placement) {
                std::int64_t weight = 0;
                std::string problem;
                return placement.weight != 0 &&
                       placementWeightAt(placement, tile, x, &weight, &problem) && weight == 0;
            });
        if (!vanishes) {
            points.push_back(x);
        }
    }
    return points;
}

// Rounds down, and treats a tile size of 0 as 1 so that the division is defined.
int mostTilesIn(std::size_t cells, std::size_t tileCells) {
    return static_cast<int>(cells / std::max<std::size_t>(tileCells, 1));
}

// Points that agree modulo p would make interpolation divide by zero, hence the need for distinct
// residues. Coefficients above the polynomial's actual degree read as 0, so the result has
// points.size() entries whatever the degree.
std::vector<std::uint64_t> interpolateModulo(const std::vector<std::int64_t>& points,
                                             const std::vector<std::uint64_t>& values,
                                             std::uint64_t p) {
    std::vector<mp_limb_t> xs, ys(values.begin(), values.end());
    for (std::int64_t x : points) {
        xs.push_back(residueOf(x, p));
    }
    ModularPolynomial polynomial(p);
    nmod_poly_interpolate_nmod_vec(polynomial.value, xs.data(), ys.data(),
                                   static_cast<slong>(points.size()));
    std::vector<std::uint64_t> coefficients(points.size(), 0);
    for (std::size_t k = 0; k < points.size(); ++k) {
        coefficients[k] = nmod_poly_get_coeff_ui(polynomial.value, static_cast<slong>(k));
    }
    return coefficients;
}

// primes must not be empty, since its size divides the residue count. The signed form is what
// allows negative coefficients: residues 2 modulo 3 and 4 modulo 5 mean 14 modulo 15, which is
// read as -1.
std::vector<mpz_class> combineSplit(const std::vector<std::uint64_t>& primes,
                                    const std::vector<std::uint64_t>& residues) {
    const CrtBasis basis = crtBasis(primes);
    const std::size_t count = residues.size() / primes.size();
    std::vector<mpz_class> coefficients(count);
    for (std::size_t k = 0; k < count; ++k) {
        combineSigned(
            basis, [&](std::size_t i) { return residues[k * primes.size() + i]; },
            coefficients[k]);
    }
    return coefficients;
}

// Gathers one prime's values across the points, then writes its coefficients back with k in the
// place of j. For points 1 and 2 with values 3 and 5 modulo 7, the polynomial is 1 + 2x, so the
// residues are 1 and 2.
std::vector<std::uint64_t> interpolateSplit(const std::vector<std::int64_t>& points,
                                            const std::vector<std::uint64_t>& primes,
                                            const std::vector<std::uint64_t>& values) {
    std::vector<std::uint64_t> residues(points.size() * primes.size());
    for (std::size_t i = 0; i < primes.size(); ++i) {
        std::vector<std::uint64_t> atPoints;
        for (std::size_t j = 0; j < points.size(); ++j) {
            atPoints.push_back(values[j * primes.size() + i]);
        }
        const std::vector<std::uint64_t> coefficients =
            interpolateModulo(points, atPoints, primes[i]);
        for (std::size_t k = 0; k < points.size(); ++k) {
            residues[k * primes.size() + i] = coefficients[k];
        }
    }
    return residues;
}

std::vector<mpz_class> splitFromValues(const std::vector<std::int64_t>& points,
                                       const std::vector<std::uint64_t>& primes,
                                       const std::vector<std::uint64_t>& values) {
    return combineSplit(primes, interpolateSplit(points, primes, values));
}

std::string splitLines(const std::vector<mpz_class>& coefficients, const std::string& prefix) {
    std::size_t last = 0;
    for (std::size_t k = 0; k < coefficients.size(); ++k) {
        if (coefficients[k] != 0) {
            last = k;
        }
    }
    std::string text;
    // Zeros before the last nonzero coefficient are kept: 1, 0, 4, 0 prints k = 0, 1 and 2. When
    // all are 0, last stays 0 and one line remains; an empty vector skips the loop and gets its "0
    // 0" line below.
    for (std::size_t k = 0; k <= last && k < coefficients.size(); ++k) {
        text += prefix + std::to_string(k) + " " + coefficients[k].get_str() + "\n";
    }
    if (coefficients.empty()) {
        text += prefix + "0 0\n";
    }
    return text;
}
