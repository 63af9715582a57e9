/*
 * Solves for the coefficients of every unknown one degree at a time and records the nonzero ones
 * of the first unknown in exactSeries. The linked matrix is first flattened into term lists per
 * row. A ring of layers then keeps just the degrees that the largest exponent can still reach back
 * to. Threads fill disjoint row ranges of the current layer and meet at a barrier, so the lower
 * layers they read are finished and no longer change. The barrier's completion step stores the
 * coefficient before the next degree starts.
 */
#include "closed_form/series_by_degree.h"

#include <gmpxx.h>

#include <algorithm>
#include <barrier>
#include <thread>
#include <vector>

#include "closed_form/system_bounds.h"
#include "driver/run_state.h"
#include "exact/exact_run.h"
#include "system/matrix.h"

namespace {

// One term c·t^k of A(t) in row i, column j: row i's x_n takes c·x_(n-k)[j].
struct FlatTerm {
    std::size_t column;
    std::int64_t exponent;
    long coefficient;
};

// A row's index is its position in the list, and it also numbers the unknown that the row defines;
// largestExponent covers the kept terms and fixes the ring's depth.
struct FlatSystem {
    std::vector<std::vector<FlatTerm>> rows;
    std::int64_t largestExponent = 0;
};

FlatSystem flattenSystem() {
    FlatSystem system;
    for (const MatrixRow* row = rowList; row != nullptr; row = row->next) {
        auto& terms = system.rows.emplace_back();
        for (const MatrixEntry* entry = row->firstEntry; entry != nullptr; entry = entry->next) {
            for (const Term* term = entry->polynomial; term != nullptr; term = term->next) {
                if (term->coefficient != 0.0) {
                    // Columns count from 1 in the matrix and from 0 in a layer.
                    terms.push_back({static_cast<std::size_t>(entry->column - 1), term->exponent,
                                     static_cast<long>(term->coefficient)});
                    system.largestExponent =
                        std::max<std::int64_t>(system.largestExponent, term->exponent);
                }
            }
        }
    }
    return system;
}

using Layer = std::vector<mpz_class>;

void addTerm(mpz_class& sum, const FlatTerm& term, const mpz_class& earlier) {
    if (term.coefficient == 1) {
        sum += earlier;
    } else if (term.coefficient > 0) {
        // The GMP call takes an unsigned factor, so the sign selects between adding and
        // subtracting the magnitude.
        mpz_addmul_ui(sum.get_mpz_t(), earlier.get_mpz_t(),
                      static_cast<unsigned long>(term.coefficient));
    } else {
        mpz_submul_ui(sum.get_mpz_t(), earlier.get_mpz_t(),
                      static_cast<unsigned long>(-term.coefficient));
    }
}

// Rows [first, last) of degree n into the ring of layers.
void solveRows(const FlatSystem& system, std::vector<Layer>& ring, std::int64_t n,
               std::size_t first, std::size_t last) {
    // With largest exponent 3 the depth is 4: degree 5 is written to slot 1 and reads slots 0, 3
    // and 2 for exponents 1, 2 and 3.
    auto depth = static_cast<std::int64_t>(ring.size());
    Layer& layer = ring[static_cast<std::size_t>(n % depth)];
    for (std::size_t i = first; i < last; ++i) {
        mpz_class& sum = layer[i];
        // The assignment also clears the value that degree n - depth left in this slot.
        sum = (i == 0 && n == 0) ? 1 : 0;
        for (const FlatTerm& term : system.rows[i]) {
            if (term.exponent <= n) {
                // n - k lies in another slot of the ring: 1 <= k < depth
                addTerm(sum, term,
                        ring[static_cast<std::size_t>((n - term.exponent) % depth)][term.column]);
            }
        }
    }
}

// Contiguous row ranges with about the same number of terms each.
std::vector<std::size_t> rowBoundaries(const FlatSystem& system, std::size_t parts) {
    std::size_t total = 0;
    for (const auto& row : system.rows) {
        // The extra 1 stands for the work on the row itself, so rows without terms carry weight
        // too.
        total += row.size() + 1;
    }
    std::vector<std::size_t> boundaries{0};
    std::size_t done = 0;
    for (std::size_t i = 0; i < system.rows.size(); ++i) {
        done += system.rows[i].size() + 1;
        // Cuts where the running weight reaches the next share: four rows of weight 4 in two parts
        // give total 16, the cut falls after row 2, and the boundaries become 0, 2, 4.
        if (done * parts >= total * boundaries.size() && boundaries.size() < parts) {
            boundaries.push_back(i + 1);
        }
    }
    // Closes the last range at the row count; parts that got no cut of their own become empty
    // ranges.
    while (boundaries.size() <= parts) {
        boundaries.push_back(system.rows.size());
    }
    return boundaries;
}

}  // namespace

void computeSeriesByDegree(std::int64_t order, std::int32_t threads) {
    FlatSystem system = flattenSystem();
    auto unknowns = system.rows.size();
    std::vector<Layer> ring(static_cast<std::size_t>(system.largestExponent + 1),
                            Layer(unknowns, 0));
    // Each degree ends at a barrier: a thread needs a few thousand terms per degree to
    // be worth its wait.
    std::size_t termCount = 0;
    for (const auto& row : system.rows) {
        termCount += row.size();
    }
    std::size_t parts = std::min({static_cast<std::size_t>(std::max(threads, 1)),
                                  std::max<std::size_t>(unknowns, 1), termCount / 4096 + 1});
    std::vector<std::size_t> boundaries = rowBoundaries(system, parts);
    exactSeries.clear();
    std::int64_t degree = 0;
    // Runs once per degree while all the threads are held at the barrier, so degree and
    // exactSeries need no lock. It must be noexcept, as std::barrier requires of its completion
    // function.
    auto recordFirst = [&]() noexcept {
        const mpz_class& x1 = ring[static_cast<std::size_t>(degree) % ring.size()][0];
        if (x1 != 0) {
            exactSeries.push_back({degree, x1});
        }
        ++degree;
    };
    std::barrier sync(static_cast<std::ptrdiff_t>(parts), recordFirst);
    auto work = [&](std::size_t part) {
        for (std::int64_t n = 0; n <= order; ++n) {
            solveRows(system, ring, n, boundaries[part], boundaries[part + 1]);
            sync.arrive_and_wait();
        }
    };
    // Declared after the barrier and the ring, so the helpers are joined before either is
    // destroyed.
    std::vector<std::jthread> helpers;
    for (std::size_t part = 1; part < parts; ++part) {
        helpers.emplace_back(work, part);
    }
    work(0);
}

double seriesByDegreeSeconds(std::int64_t order, double coefficientBits, std::int32_t threads) {
    SystemBounds bounds = scanSystemBounds();
    // Additions of numbers that grow to coefficientBits: half of that on average, at
    // about 1e9 limbs a second.
    double limbs = std::max(1.0, coefficientBits / 128.0);
    double work = static_cast<double>(order + 1) * static_cast<double>(bounds.termCount) * limbs;
    return work / (1.0e9 * std::max(1, threads));
}
