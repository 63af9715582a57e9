#include "support/exact_model.h"

#include <cmath>

namespace model {

namespace {

ExactPolynomial polynomialOf(const std::vector<TermValue>& terms, bool absolute) {
    ExactPolynomial result;
    for (const TermValue& term : terms) {
        mpz_class c(static_cast<long>(term.coefficient));
        result[term.exponent] += absolute ? mpz_class(abs(c)) : c;
    }
    std::erase_if(result, [](const auto& term) { return term.second == 0; });
    return result;
}

std::vector<ExactPolynomial> run(const ModelSystem& system, std::int32_t iterations,
                                 std::int64_t order, bool absolute, mpz_class* largest) {
    std::size_t count = system.empty() ? 1 : system.size();
    std::vector<ExactPolynomial> current(count);
    current[0][0] = 1;
    for (std::int32_t k = 0; k < iterations; ++k) {
        std::vector<ExactPolynomial> next(count);
        next[0][0] = 1;
        for (std::size_t row = 0; row < system.size(); ++row) {
            for (const ModelEntry& entry : system[row]) {
                ExactPolynomial a = polynomialOf(entry.polynomial, absolute);
                for (const auto& [xExponent, xCoefficient] :
                     current[static_cast<std::size_t>(entry.column - 1)]) {
                    for (const auto& [aExponent, aCoefficient] : a) {
                        next[row][xExponent + aExponent] += xCoefficient * aCoefficient;
                    }
                }
            }
        }
        for (ExactPolynomial& component : next) {
            std::erase_if(component, [order](const auto& term) {
                return term.second == 0 || (order >= 0 && term.first > order);
            });
            for (const auto& term : component) {
                if (largest != nullptr && abs(term.second) > *largest) {
                    *largest = abs(term.second);
                }
            }
        }
        current = std::move(next);
    }
    return current;
}

}  // namespace

std::vector<ExactPolynomial> iterateExactly(const ModelSystem& system, std::int32_t iterations,
                                            std::int64_t order) {
    return run(system, iterations, order, false, nullptr);
}

mpz_class largestAbsoluteValue(const ModelSystem& system, std::int32_t iterations) {
    mpz_class largest = 1;
    run(system, iterations, -1, true, &largest);
    return largest;
}

// Fills the rectangle cell by cell, column after column, top to bottom. The profile
// has one bit per row: for the rows above the current cell whether the cell of the
// next column is already taken, for the current row and below whether the cell of
// this column is.
std::vector<mpz_class> dominoTilingCounts(int width, int length) {
    std::size_t states = std::size_t{1} << width;
    std::vector<mpz_class> ways(states);
    std::vector<mpz_class> after(states);  // all zero at the start of every cell
    ways[0] = 1;
    std::vector<mpz_class> counts{1};
    for (int column = 0; column < length; ++column) {
        for (int row = 0; row < width; ++row) {
            std::size_t bit = std::size_t{1} << row;
            std::size_t below = bit << 1;
            for (std::size_t profile = 0; profile < states; ++profile) {
                if (ways[profile] == 0) {
                    continue;
                }
                if ((profile & bit) != 0) {
                    // Taken already: the next column's cell is left free.
                    after[profile & ~bit] += ways[profile];
                } else {
                    // A horizontal domino into the next column, or a vertical one.
                    after[profile | bit] += ways[profile];
                    if (row + 1 < width && (profile & below) == 0) {
                        after[profile | below] += ways[profile];
                    }
                }
                ways[profile] = 0;
            }
            std::swap(ways, after);
        }
        counts.push_back(ways[0]);
    }
    return counts;
}

}  // namespace model
