#include "closed_form/system_bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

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

SystemBounds scanSystemBounds(const SystemView& system) {
    SystemBounds bounds;
    for (const MatrixRow* row = system.rows; row != nullptr; row = row->next) {
        std::int32_t rowLargest = 0;
        double rowAbsolute = 0.0;
        for (const MatrixEntry* entry = row->firstEntry; entry != nullptr; entry = entry->next) {
            ++bounds.recordCount;
            for (const Term* term = entry->polynomial; term != nullptr; term = term->next) {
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
AbsoluteRows absoluteMatrixAt(const SystemView& system, double radius) {
    AbsoluteRows rows;
    for (const MatrixRow* row = system.rows; row != nullptr; row = row->next) {
        auto& cells = rows.emplace_back();
        for (const MatrixEntry* entry = row->firstEntry; entry != nullptr; entry = entry->next) {
            double value = 0.0;
            for (const Term* term = entry->polynomial; term != nullptr; term = term->next) {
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

// Bounds of |A|(r) from power steps: each pair (lambda, log2 of v_1 / min(v)) comes
// from a vector v > 0 with |A|(r)·v <= lambda·v, so (|A|(r)^k e)_1 <= lambda^k·v_1/min(v).
// The steps use |A|(r) + I, which keeps v positive, and bring v near the Perron vector.
std::vector<std::pair<double, double>> perronBounds(const AbsoluteRows& rows) {
    std::vector<double> vector(rows.size(), 1.0);
    std::vector<double> next(rows.size());
    std::vector<std::pair<double, double>> bounds;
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
        bounds.emplace_back(ratio - 1.0, std::log2(vector[0] / smallest));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            vector[i] = next[i] / largest;
        }
    }
    return bounds;
}

// log2 of the bound on |c_n|, n <= order: order·log2(1/r) + log2 of the sum over
// k <= iterations of (|A|(r)^k e)_1, with the bounds of |A|(r) scaled by a factor.
double log2CoefficientBound(const std::vector<std::pair<double, double>>& bounds, double scale,
                            double log2InverseRadius, std::int64_t order, std::int64_t iterations) {
    double best = std::numeric_limits<double>::infinity();
    for (const auto& [lambda, log2Start] : bounds) {
        best = std::min(best, log2Start + log2GeometricSum(lambda * scale, iterations));
    }
    return static_cast<double>(order) * log2InverseRadius + best;
}

}  // namespace

double coefficientBitsEstimate(const SystemView& view, std::int64_t order,
                               std::int64_t iterations) {
    if (view.rows == nullptr) {
        return 1.0;
    }
    // With a single exponent e, |A|(r) = r^e·|A|(1): one set of power steps serves
    // every radius.
    SystemBounds system = scanSystemBounds(view);
    bool singleExponent = system.smallestExponent == system.largestExponent;
    std::vector<std::pair<double, double>> atOne;
    if (singleExponent) {
        atOne = perronBounds(absoluteMatrixAt(view, 1.0));
    }
    double best = std::numeric_limits<double>::infinity();
    for (int quarterOctaves = 0; quarterOctaves <= 64; ++quarterOctaves) {
        double log2InverseRadius = quarterOctaves / 4.0;
        double radius = std::exp2(-log2InverseRadius);
        double bits = singleExponent
                          ? log2CoefficientBound(atOne, std::pow(radius, system.smallestExponent),
                                                 log2InverseRadius, order, iterations)
                          : log2CoefficientBound(perronBounds(absoluteMatrixAt(view, radius)), 1.0,
                                                 log2InverseRadius, order, iterations);
        best = std::min(best, bits);
    }
    return std::max(best, 1.0);
}
