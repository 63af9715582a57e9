#include "closed_form/system_bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "driver/run_state.h"
#include "system/matrix.h"

namespace {

std::string placeOf(const MatrixEntry& entry) {
    return "row " + std::to_string(entry.row) + ", column " + std::to_string(entry.column) +
           " (line " + std::to_string(entry.sourceLine) + ")";
}

void scanTerm(const MatrixEntry& entry, const Term& term, SystemBounds& bounds) {
    ++bounds.termCount;
    bounds.largestExponent = std::max<std::int64_t>(bounds.largestExponent, term.exponent);
    if (!bounds.hasTerms || term.exponent < bounds.smallestExponent) {
        bounds.smallestExponent = term.exponent;
        bounds.smallestExponentPlace = placeOf(entry);
    }
    bounds.hasTerms = true;
}

}  // namespace

SystemBounds scanSystemBounds() {
    SystemBounds bounds;
    for (MatrixRow* row = rowList; row != nullptr; row = row->next) {
        std::int32_t rowLargest = 0;
        double rowAbsolute = 0.0;
        for (MatrixEntry* entry = row->firstEntry; entry != nullptr; entry = entry->next) {
            ++bounds.recordCount;
            for (Term* term = entry->polynomial; term != nullptr; term = term->next) {
                scanTerm(*entry, *term, bounds);
                rowLargest = std::max(rowLargest, term->exponent);
                rowAbsolute += std::fabs(term->coefficient);
            }
        }
        bounds.degreeBound += rowLargest;
        // Rounded up by a factor 1 + 2^-20, far more than the sum's rounding errors.
        bounds.denominatorBits += std::log2((1.0 + rowAbsolute) * (1.0 + 0x1p-20));
    }
    bounds.denominatorBits += static_cast<double>(bounds.degreeBound);
    return bounds;
}

namespace {

using AbsoluteRows = std::vector<std::vector<std::pair<std::size_t, double>>>;

// The sparse matrix |A|(r), for the power steps.
AbsoluteRows absoluteMatrixAt(double radius) {
    AbsoluteRows rows;
    for (MatrixRow* row = rowList; row != nullptr; row = row->next) {
        auto& cells = rows.emplace_back();
        for (MatrixEntry* entry = row->firstEntry; entry != nullptr; entry = entry->next) {
            double value = 0.0;
            for (Term* term = entry->polynomial; term != nullptr; term = term->next) {
                value += std::fabs(term->coefficient) * std::pow(radius, term->exponent);
            }
            cells.emplace_back(static_cast<std::size_t>(entry->column - 1), value);
        }
    }
    return rows;
}

// log2 of sum over k <= iterations of lambda^k.
double log2GeometricSum(double lambda, std::int64_t iterations) {
    auto count = static_cast<double>(iterations) + 1.0;
    if (lambda <= 1.0) {
        return std::log2(count);
    }
    double power = static_cast<double>(iterations) * std::log2(lambda);
    return power + std::min(std::log2(count), std::log2(lambda / (lambda - 1.0)));
}

// log2 of a bound on sum over k <= iterations of (B^k e)_1, B = |A|(r): for any v > 0
// with B·v <= lambda·v, (B^k e)_1 <= lambda^k · v_1 / min(v). Power steps with B + I
// (which keeps v positive) bring v near the Perron vector; the best step counts.
double log2PathSum(const AbsoluteRows& rows, std::int64_t iterations) {
    std::vector<double> vector(rows.size(), 1.0);
    std::vector<double> next(rows.size());
    double best = std::numeric_limits<double>::infinity();
    for (int step = 0; step < 40; ++step) {
        double ratio = 0.0;
        double largest = 0.0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            double sum = vector[i];
            for (const auto& [column, value] : rows[i]) {
                sum += value * vector[column];
            }
            next[i] = sum;
            ratio = std::max(ratio, sum / vector[i]);
            largest = std::max(largest, sum);
        }
        double smallest = *std::min_element(vector.begin(), vector.end());
        double bits = std::log2(vector[0] / smallest) + log2GeometricSum(ratio - 1.0, iterations);
        best = std::min(best, bits);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            vector[i] = next[i] / largest;
        }
    }
    return best;
}

}  // namespace

double coefficientBitsEstimate(std::int64_t order, std::int64_t iterations) {
    if (rowList == nullptr) {
        return 1.0;
    }
    double best = std::numeric_limits<double>::infinity();
    for (int quarterOctaves = 0; quarterOctaves <= 64; ++quarterOctaves) {
        double log2InverseRadius = quarterOctaves / 4.0;
        AbsoluteRows rows = absoluteMatrixAt(std::exp2(-log2InverseRadius));
        double bits =
            static_cast<double>(order) * log2InverseRadius + log2PathSum(rows, iterations);
        best = std::min(best, bits);
    }
    return std::max(best, 1.0);
}
