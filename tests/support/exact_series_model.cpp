/*
 * Repeats x <- e + A·x on dense coefficient vectors, where index n holds the coefficient of t^n
 * and the matrix comes from the global rowList. One helper computes a single component of A·x, and
 * the iteration collects these row by row and then adds e. The two conversions at the end need no
 * global state: one drops zeros to reach the sparse form, the other expands a fraction into the
 * same dense form.
 */
#include "support/exact_series_model.h"

#include "runtime/run_state.h"
#include "exact/exact_run.h"
#include "system/matrix.h"

namespace model {

namespace {

using Dense = std::vector<mpz_class>;

// row's value: sum over its entries of polynomial · x[column], cut above the order.
Dense rowProduct(const MatrixRow* row, const std::vector<Dense>& x, std::size_t width) {
    Dense sum(width, 0);
    for (const MatrixEntry* entry = row->firstEntry; entry != nullptr; entry = entry->next) {
        const Dense& component = x[static_cast<std::size_t>(entry->column - 1)];
        for (const Term* term = entry->polynomial; term != nullptr; term = term->next) {
            auto shift = static_cast<std::size_t>(term->exponent);
            mpz_class factor(term->coefficient);
            // The bound does the cutting: with width 4 and shift 2 only n = 0 and 1 contribute, to
            // degrees 2 and 3.
            for (std::size_t n = 0; n + shift < width; ++n) {
                sum[n + shift] += factor * component[n];
            }
        }
    }
    return sum;
}

}  // namespace

std::vector<mpz_class> exactIteration(std::int64_t iterations, std::int64_t order) {
    auto width = static_cast<std::size_t>(order + 1);
    std::vector<const MatrixRow*> rows;
    for (const MatrixRow* row = rowList; row != nullptr; row = row->next) {
        rows.push_back(row);
    }
    std::vector<Dense> x(rows.size(), Dense(width, 0));
    // Needs at least one row in rowList and an order that is not negative.
    x[0][0] = 1;
    for (std::int64_t k = 0; k < iterations; ++k) {
        std::vector<Dense> next;
        for (const MatrixRow* row : rows) {
            // Each row reads the old x, so the new components are gathered apart.
            next.push_back(rowProduct(row, x, width));
        }
        next[0][0] += 1;
        x = std::move(next);
    }
    return x[0];
}

ExactSeries sparseExactSeries(const std::vector<mpz_class>& coefficients) {
    ExactSeries series;
    for (std::size_t n = 0; n < coefficients.size(); ++n) {
        if (coefficients[n] != 0) {
            series.push_back({static_cast<std::int64_t>(n), coefficients[n]});
        }
    }
    return series;
}

std::vector<mpz_class> expandFraction(const std::vector<mpz_class>& numerator,
                                      const std::vector<mpz_class>& denominator,
                                      std::size_t count) {
    // x = P - (Q - 1)·x, coefficient by coefficient.
    std::vector<mpz_class> x(count, 0);
    for (std::size_t n = 0; n < count; ++n) {
        mpz_class value = n < numerator.size() ? numerator[n] : mpz_class(0);
        // denominator[0] is not read but taken as 1. For P = 1, Q = 1 - t - t^2, x[2] = 0 + x[1] +
        // x[0] = 2.
        for (std::size_t i = 1; i < denominator.size() && i <= n; ++i) {
            value -= denominator[i] * x[n - i];
        }
        x[n] = value;
    }
    return x;
}

}  // namespace model
