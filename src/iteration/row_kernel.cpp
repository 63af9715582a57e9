#include "iteration/row_kernel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "driver/accounting.h"
#include "driver/run_state.h"
#include "iteration/vectors.h"
#include "poly/arithmetic.h"

namespace {

// Dense window of the row's running sum: sum[i] is the coefficient of t^(low+i*step),
// 0.0 where the sum has no Term. Kept all zero between rows.
std::vector<double>& scratchSum() {
    static std::vector<double> sum;
    return sum;
}

// The exponents that the row's sum can reach: low + i*step for i in 0..slots-1.
struct RowBounds {
    std::int64_t low = std::numeric_limits<std::int64_t>::max();
    std::int64_t high = std::numeric_limits<std::int64_t>::min();
    std::int64_t step = 0;
    std::int64_t contributions = 0;

    std::int64_t slots() const { return (high - low) / step + 1; }
    std::size_t slotOf(std::int64_t exponent) const {
        return static_cast<std::size_t>((exponent - low) / step);
    }

    void include(std::int64_t from, std::int64_t to) {
        low = std::min(low, from);
        high = std::max(high, to);
    }
};

// The gcd of the differences of all exponents the row can form, so that each of them
// is low plus a multiple of it; 1 when there is only one.
std::int64_t stepOfRow(std::span<const KernelEntry> entries, const VectorSlot* current,
                       bool firstEquation, std::int64_t low) {
    std::int64_t step = firstEquation ? greatestCommonDivisor(0, low) : 0;
    for (const KernelEntry& entry : entries) {
        const PackedPolynomial& x = current[entry.slot].polynomial;
        if (x.isZero() || entry.termCount == 0) {
            continue;
        }
        step = greatestCommonDivisor(step, x.stride);
        step = greatestCommonDivisor(step, std::int64_t{entry.exponentStep});
        step = greatestCommonDivisor(step, std::int64_t{x.lowExponent} + entry.lowExponent - low);
    }
    return step == 0 ? 1 : step;
}

RowBounds boundsOfRow(std::span<const KernelEntry> entries, const VectorSlot* current,
                      bool firstEquation) {
    RowBounds bounds;
    if (firstEquation) {
        bounds.include(0, 0);
    }
    for (const KernelEntry& entry : entries) {
        const PackedPolynomial& x = current[entry.slot].polynomial;
        if (x.isZero() || entry.termCount == 0) {
            continue;
        }
        bounds.include(std::int64_t{x.lowExponent} + entry.lowExponent,
                       std::int64_t{x.highExponent} + entry.highExponent);
        bounds.contributions += x.termCount * entry.termCount;
    }
    if (bounds.low > bounds.high) {
        bounds.include(0, 0);
    }
    bounds.step = stepOfRow(entries, current, firstEquation, bounds.low);
    return bounds;
}

bool suitsDenseWindow(const RowBounds& bounds) {
    return bounds.low >= std::numeric_limits<std::int32_t>::min() &&
           bounds.high <= std::numeric_limits<std::int32_t>::max() &&
           bounds.slots() <= 4 * bounds.contributions + 1024;
}

// sum[at] = sum[at] + product, as addPolynomials treats one exponent: a result that
// is zero or NaN leaves no Term. Returns the change in the number of Terms.
inline int addToSum(double* sum, std::size_t at, double product) {
    double before = sum[at];
    double after = before + product;
    bool keep = after < 0.0 || after > 0.0;
    sum[at] = keep ? after : 0.0;
    return static_cast<int>(keep) - static_cast<int>(before != 0.0);
}

// The product with a one-term coefficient c·t^e of finite c: every contribution has
// its own exponent, so each becomes a Term of the product and goes straight into the
// sum. Absent exponents of a dense component give 0·c = ±0, which changes nothing.
std::int64_t addSingleTermProduct(double* sum, const RowBounds& bounds, const PackedPolynomial& x,
                                  std::int32_t exponent, double coefficient) {
    std::int64_t change = 0;
    if (x.isDense()) {
        double* target = sum + bounds.slotOf(std::int64_t{x.lowExponent} + exponent);
        const double* source = x.dense.data();
        std::size_t size = x.dense.size();
        auto slotStep = static_cast<std::size_t>(x.stride / bounds.step);
        if (slotStep <= 1) {
            for (std::size_t index = 0; index < size; ++index) {
                change += addToSum(target, index, source[index] * coefficient);
            }
        } else {
            for (std::size_t index = 0; index < size; ++index) {
                change += addToSum(target, index * slotStep, source[index] * coefficient);
            }
        }
        return change;
    }
    for (Term* term = x.list; term != nullptr; term = term->next) {
        change += addToSum(sum, bounds.slotOf(std::int64_t{term->exponent} + exponent),
                           term->coefficient * coefficient);
    }
    return change;
}

// The general product, accumulated over the row's window, then added into the sum.
// Returns the change in the number of the sum's Terms; *created gets the Terms the
// product created.
std::int64_t addGeneralProduct(double* sum, const RowBounds& bounds, const PackedPolynomial& x,
                               const KernelMatrix& matrix, const KernelEntry& entry,
                               std::int64_t* created) {
    ProductAccumulator& product = scratchProductAccumulator();
    std::size_t from = bounds.slotOf(std::int64_t{x.lowExponent} + entry.lowExponent);
    std::size_t to = bounds.slotOf(std::int64_t{x.highExponent} + entry.highExponent) + 1;
    product.reserveSlots(to);
    product.createdTerms = 0;
    const std::int32_t* exponents = matrix.termExponents.data() + entry.firstTerm;
    const double* coefficients = matrix.termCoefficients.data() + entry.firstTerm;
    forEachTerm(x, [&](std::int32_t xExponent, double xCoefficient) {
        for (std::uint32_t index = 0; index < entry.termCount; ++index) {
            product.add(bounds.slotOf(std::int64_t{xExponent} + exponents[index]),
                        xCoefficient * coefficients[index]);
        }
    });
    std::int64_t change = 0;
    for (std::size_t at = from; at < to; ++at) {
        if (product.present[at] != 0) {
            change += addToSum(sum, at, product.coefficients[at]);
            product.present[at] = 0;
        }
    }
    *created = product.createdTerms;
    return change;
}

void computeDense(const KernelMatrix& matrix, std::span<const KernelEntry> entries,
                  const VectorSlot* current, bool firstEquation, const RowBounds& bounds,
                  PackedPolynomial& result) {
    auto size = static_cast<std::size_t>(bounds.slots());
    std::vector<double>& window = scratchSum();
    if (window.size() < size) {
        window.resize(size, 0.0);
    }
    double* sum = window.data();
    std::int64_t sumTerms = 0;
    if (firstEquation) {
        sum[bounds.slotOf(0)] = 1.0;
        sumTerms = 1;
    }
    std::int64_t formed = entries.empty() ? sumTerms : 0;  // a row without entries copies its start
    for (const KernelEntry& entry : entries) {
        const PackedPolynomial& x = current[entry.slot].polynomial;
        std::int64_t productTerms = 0;
        if (x.isZero() || entry.termCount == 0) {
            // the product is zero; the sum is copied
        } else if (entry.termCount == 1 &&
                   std::isfinite(matrix.termCoefficients[entry.firstTerm])) {
            productTerms = x.termCount;
            sumTerms += addSingleTermProduct(sum, bounds, x, entry.lowExponent,
                                             matrix.termCoefficients[entry.firstTerm]);
        } else {
            sumTerms += addGeneralProduct(sum, bounds, x, matrix, entry, &productTerms);
        }
        formed += productTerms + sumTerms;
    }
    usedMemory += termWeight * formed;
    storeDense(result, bounds.low, bounds.step, sum, size, sumTerms);
    std::fill(sum, sum + size, 0.0);
}

// The same row with the list arithmetic, for exponents too spread out for a window.
void computeWithLists(const KernelMatrix& matrix, std::span<const KernelEntry> entries,
                      const VectorSlot* current, Polynomial start, PackedPolynomial& result) {
    Polynomial sum = start;
    if (entries.empty()) {
        sum = addPolynomials(start, nullptr);
    }
    for (const KernelEntry& entry : entries) {
        bool temporary = false;
        Polynomial x = componentAsList(current[entry.slot].polynomial, &temporary);
        Polynomial coefficient = coefficientAsList(matrix, entry);
        Polynomial product = multiplyPolynomials(x, coefficient);
        Polynomial newSum = addPolynomials(sum, product);
        // Working copies of a dense component and of the coefficient, outside the accounting:
        if (temporary) {
            releaseTerms(x);
        }
        releaseTerms(coefficient);
        discardTerms(product);
        if (sum != start) {
            discardTerms(sum);
        }
        sum = newSum;
    }
    storeList(result, sum);
}

}  // namespace

KernelMatrix buildKernelMatrix() {
    KernelMatrix matrix;
    for (MatrixRow* row = rowList; row != nullptr; row = row->next) {
        matrix.rowStart.push_back(matrix.entries.size());
        for (MatrixEntry* entry = row->firstEntry; entry != nullptr; entry = entry->next) {
            KernelEntry prepared{static_cast<std::uint32_t>(entry->column - 1),
                                 0,
                                 matrix.termExponents.size(),
                                 0,
                                 0,
                                 0};
            std::int64_t step = 0;
            for (Term* term = entry->polynomial; term != nullptr; term = term->next) {
                step = greatestCommonDivisor(
                    step, std::int64_t{term->exponent} - entry->polynomial->exponent);
                matrix.termExponents.push_back(term->exponent);
                matrix.termCoefficients.push_back(term->coefficient);
                prepared.highExponent = term->exponent;
                ++prepared.termCount;
            }
            prepared.exponentStep = static_cast<std::uint32_t>(step);
            if (entry->polynomial != nullptr) {
                prepared.lowExponent = entry->polynomial->exponent;
            }
            matrix.entries.push_back(prepared);
        }
    }
    matrix.rowStart.push_back(matrix.entries.size());
    return matrix;
}

Polynomial coefficientAsList(const KernelMatrix& matrix, const KernelEntry& entry) {
    TermAppender list;  // appending keeps the order, repeated exponents included
    for (std::size_t index = entry.firstTerm; index < entry.firstTerm + entry.termCount; ++index) {
        list.append(matrix.termExponents[index], matrix.termCoefficients[index]);
    }
    return list.first;
}

void computeComponent(const KernelMatrix& matrix, std::size_t row, const VectorSlot* current,
                      Polynomial constantOne, PackedPolynomial& result) {
    std::span<const KernelEntry> entries(matrix.entries.data() + matrix.rowStart[row],
                                         matrix.rowStart[row + 1] - matrix.rowStart[row]);
    bool firstEquation = row == 0;
    RowBounds bounds = boundsOfRow(entries, current, firstEquation);
    if (suitsDenseWindow(bounds)) {
        computeDense(matrix, entries, current, firstEquation, bounds, result);
    } else {
        computeWithLists(matrix, entries, current, firstEquation ? constantOne : nullptr, result);
    }
}
