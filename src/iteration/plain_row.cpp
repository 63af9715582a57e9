#include "iteration/plain_row.h"

#include <algorithm>

#include "runtime/accounting.h"
#include "iteration/dense_kernels.h"
#include "iteration/slot_cover.h"
#include "iteration/solution_vector.h"
#include "poly/term.h"

namespace {

SlotCover& scratchCover() {
    thread_local SlotCover cover;
    return cover;
}

SlotCover& scratchProductCover() {
    thread_local SlotCover cover;
    return cover;
}

// The plain product with a coefficient of two terms, added into the sum without a
// window of its own: slot i of the product gets x[i - shift]·c0 (the first pass, the
// higher exponent) and then x[i]·c1 + that, a missing one counting as +0, which adds
// exactly nothing to a positive value. Slots from `length` on lie above the degree
// limit.
void addTwoTermProduct(double* sum, std::size_t length, const double* x, std::size_t size,
                       const KernelMatrix& matrix, const KernelEntry& entry, std::size_t shift) {
    double first = matrix.passCoefficients[entry.firstTerm];
    double second = matrix.passCoefficients[entry.firstTerm + 1];
    std::size_t secondOnly = std::min({shift, size, length});
    multiplyAdd(sum, x, secondOnly, second);
    std::size_t bothEnd = std::min(size, length);
    if (shift < bothEnd) {
        multiplyAddPair(sum + shift, x + shift, second, x, first, bothEnd - shift);
    }
    std::size_t firstOnly = std::max(size, shift);
    if (firstOnly < length) {
        multiplyAdd(sum + firstOnly, x + (firstOnly - shift),
                    std::min(length, shift + size) - firstOnly, first);
    }
}

// The plain product with a coefficient of several terms: its passes cover the spans
// of the component shifted by each term, all its contributions are positive, and the
// product is added into the sum. Returns the Terms the product created.
std::int64_t addPlainProduct(double* sum, SlotCover& sumCover, const RowBounds& bounds,
                             const PackedPolynomial& x, const KernelMatrix& matrix,
                             const KernelEntry& entry, std::size_t windowSize) {
    std::size_t from = bounds.slotOf(std::int64_t{x.lowExponent} + entry.lowExponent);
    std::size_t to =
        std::min(bounds.slotOf(std::int64_t{x.highExponent} + entry.highExponent) + 1, windowSize);
    std::size_t length = to - from;
    double* product = zeroedSlots(scratchProduct(), length);
    SlotCover& productCover = scratchProductCover();
    productCover.clear();
    const double* source = x.dense;
    std::size_t size = x.denseSize;
    for (std::size_t pass = entry.firstTerm; pass < entry.firstTerm + entry.termCount; ++pass) {
        std::size_t offset =
            bounds.slotOf(std::int64_t{x.lowExponent} + matrix.passExponents[pass]) - from;
        if (offset >= length) {
            continue;  // above the degree limit
        }
        std::size_t used = std::min(size, length - offset);
        productCover.add(offset, offset + used);
        sumCover.add(from + offset, from + offset + used);
        if (entry.termCount != 2) {
            multiplyAccumulate(product + offset, 1, source, used, matrix.passCoefficients[pass]);
        }
    }
    if (entry.termCount == 2) {
        addTwoTermProduct(
            sum + from, length, source, size, matrix, entry,
            bounds.slotOf(std::int64_t{x.lowExponent} + matrix.passExponents[entry.firstTerm]) -
                from);
    } else {
        addProduct(sum + from, product, length);
    }
    return productCover.covered;
}

}  // namespace

// A plain row (see notePlainness): no sum or product can cancel, overflow to NaN or
// underflow to zero, so the loops run without tests and the Terms are counted by
// their spans.
void computePlain(const KernelMatrix& matrix, std::span<const KernelEntry> entries,
                  const VectorSlot* current, bool firstEquation, const RowBounds& bounds,
                  std::int64_t maxDegree, DenseArena& arena, PackedPolynomial& result) {
    auto size = static_cast<std::size_t>(bounds.slots());
    double* sum = zeroedSlots(scratchSum(), size);
    SlotCover& cover = scratchCover();
    cover.clear();
    if (firstEquation) {
        sum[bounds.slotOf(0)] = 1.0;
        cover.add(bounds.slotOf(0), bounds.slotOf(0) + 1);
    }
    std::int64_t formed = entries.empty() ? cover.covered : 0;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const KernelEntry& entry = entries[index];
        if (index + dataPrefetchDistance < entries.size()) {
            prefetchCoefficients(current[entries[index + dataPrefetchDistance].slot].polynomial);
        }
        const PackedPolynomial& x = current[entry.slot].polynomial;
        std::int64_t productTerms = 0;
        if (!reachesWindow(x, entry, maxDegree)) {
            // a zero product: the sum is copied
        } else if (entry.termCount == 1) {
            std::size_t at = bounds.slotOf(std::int64_t{x.lowExponent} + entry.lowExponent);
            std::size_t used = slotsWithin(x, entry.lowExponent, maxDegree);
            multiplyAdd(sum + at, x.dense, used, matrix.termCoefficients[entry.firstTerm]);
            cover.add(at, at + used);
            productTerms = static_cast<std::int64_t>(used);
        } else {
            productTerms = addPlainProduct(sum, cover, bounds, x, matrix, entry, size);
        }
        formed += productTerms + cover.covered;
    }
    memoryAccount() += termWeight * formed;
    storeDense(result, arena, bounds.low, bounds.step, sum, size, cover.covered, true);
    std::fill(sum, sum + size, 0.0);
}
