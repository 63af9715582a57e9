#include "iteration/row_kernel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "driver/accounting.h"
#include "driver/run_state.h"
#include "iteration/dense_kernels.h"
#include "iteration/vectors.h"
#include "poly/arithmetic.h"

namespace {

// How many entries ahead the walks over a row ask for the component they will read:
// the components of a row lie anywhere in the vector.
constexpr std::size_t prefetchDistance = 8;

// The walk over a row's products asks this many entries ahead for all of the
// component's coefficients: short streams that the hardware would fetch late.
constexpr std::size_t dataPrefetchDistance = 2;

void prefetchCoefficients(const PackedPolynomial& x) {
    const double* data = x.dense.data();
    std::size_t size = x.dense.size();
    for (std::size_t at = 0; at < size; at += 8) {  // 8 doubles to a 64-byte line
        __builtin_prefetch(data + at);
    }
}

// Dense windows of this thread: the row's running sum (sum[i] is the coefficient of
// t^(low+i*step), 0.0 where the sum has no Term) and a product. Both are kept all
// zero between uses.
std::vector<double>& scratchSum() {
    thread_local std::vector<double> sum;
    return sum;
}

std::vector<double>& scratchProduct() {
    thread_local std::vector<double> product;
    return product;
}

double* zeroedSlots(std::vector<double>& window, std::size_t size) {
    if (window.size() < size) {
        window.resize(size, 0.0);
    }
    return window.data();
}

// (Not std::has_single_bit, which becomes a library call without the popcnt instruction.)
inline bool isPowerOfTwo(std::int64_t value) {
    return (value & (value - 1)) == 0;
}

// The gcd of step and value, quickly when value is already a multiple of a step
// that is a power of two (the usual case: 1 or 2).
std::int64_t joinStep(std::int64_t step, std::int64_t value) {
    if (step == 1 || value == 0) {
        return step;
    }
    if (step > 0 && isPowerOfTwo(step) && (value & (step - 1)) == 0) {
        return step;
    }
    return greatestCommonDivisor(step, value);
}

// The exponents that the row's sum can reach: low + i*step for i in 0..slots-1.
struct RowBounds {
    std::int64_t low = std::numeric_limits<std::int64_t>::max();
    std::int64_t high = std::numeric_limits<std::int64_t>::min();
    std::int64_t step = 0;
    int stepShift = -1;  // log2(step) when step is a power of two
    std::int64_t contributions = 0;
    // Every product of the row is plain (see notePlainness), and so is the row.
    bool plain = true;
    std::int64_t productStride = 0;  // the stride of the row's components of several Terms

    std::int64_t slots() const { return (high - low) / step + 1; }
    std::size_t slotOf(std::int64_t exponent) const {
        std::int64_t offset = exponent - low;
        return static_cast<std::size_t>(stepShift >= 0 ? offset >> stepShift : offset / step);
    }

    void include(std::int64_t from, std::int64_t to) {
        low = std::min(low, from);
        high = std::max(high, to);
    }
};

// Whether the entry's product has a term of degree <= maxDegree.
bool reachesWindow(const PackedPolynomial& x, const KernelEntry& entry, std::int64_t maxDegree) {
    return !x.isZero() && entry.termCount != 0 &&
           std::int64_t{x.lowExponent} + entry.lowExponent <= maxDegree;
}

// A product is plain when the component is dense without a gap and positive, and
// every term of the coefficient is finite and at least 1; a row is plain when all its
// products are and all its components of several Terms step through its window slot
// by slot.
void notePlainness(RowBounds& bounds, const PackedPolynomial& x, const KernelEntry& entry) {
    bounds.plain = bounds.plain && x.positive && entry.atLeastOne &&
                   x.termCount == static_cast<std::int64_t>(x.dense.size());
    if (x.termCount > 1) {
        if (bounds.productStride == 0) {
            bounds.productStride = x.stride;
        } else if (bounds.productStride != x.stride) {
            bounds.plain = false;
        }
    }
}

// One walk over the entries: the exponent range of the row (up to maxDegree), and as
// its step the gcd of the differences of every exponent the row can form, taken
// against the first of them (the same lattice as against the lowest).
RowBounds boundsOfRow(std::span<const KernelEntry> entries, const VectorSlot* current,
                      bool firstEquation, std::int64_t maxDegree) {
    RowBounds bounds;
    bool haveBase = firstEquation;
    std::int64_t base = 0;
    if (firstEquation) {
        bounds.include(0, 0);
    }
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const KernelEntry& entry = entries[index];
        if (index + prefetchDistance < entries.size()) {
            __builtin_prefetch(&current[entries[index + prefetchDistance].slot].polynomial);
        }
        const PackedPolynomial& x = current[entry.slot].polynomial;
        if (!reachesWindow(x, entry, maxDegree)) {
            continue;
        }
        std::int64_t from = std::int64_t{x.lowExponent} + entry.lowExponent;
        bounds.include(from,
                       std::min(std::int64_t{x.highExponent} + entry.highExponent, maxDegree));
        bounds.contributions += x.termCount * entry.termCount;
        if (!haveBase) {
            base = from;
            haveBase = true;
        }
        bounds.step = joinStep(bounds.step, x.stride);
        bounds.step = joinStep(bounds.step, std::int64_t{entry.exponentStep});
        bounds.step = joinStep(bounds.step, from - base);
        notePlainness(bounds, x, entry);
    }
    if (bounds.low > bounds.high) {
        bounds.include(0, 0);
    }
    bounds.step = std::max(bounds.step, std::int64_t{1});
    if (isPowerOfTwo(bounds.step)) {
        bounds.stepShift = std::countr_zero(static_cast<std::uint64_t>(bounds.step));
    }
    // A degree limit cuts the range at the last exponent of the lattice below it.
    bounds.high = bounds.low + (bounds.high - bounds.low) / bounds.step * bounds.step;
    bounds.plain =
        bounds.plain && (bounds.productStride == 0 || bounds.productStride == bounds.step);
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

// How many of the dense component's first slots lie at or below maxDegree once the
// product shifts them by `shift`.
std::size_t slotsWithin(const PackedPolynomial& x, std::int64_t shift, std::int64_t maxDegree) {
    std::size_t size = x.dense.size();
    if (maxDegree == noDegreeLimit || x.stride == 0) {
        return size;
    }
    std::int64_t room = (maxDegree - shift - x.lowExponent) / x.stride + 1;
    return static_cast<std::size_t>(std::min(room, static_cast<std::int64_t>(size)));
}

struct ProductChange {
    std::int64_t sumChange = 0;     // in the number of the sum's Terms
    std::int64_t productTerms = 0;  // Terms the product created
};

// The product with a one-term coefficient c·t^e of finite c: every contribution has
// its own exponent, so each becomes a Term of the product and goes straight into the
// sum. Absent exponents of a dense component give 0·c = ±0, which changes nothing.
ProductChange addSingleTermProduct(double* sum, const RowBounds& bounds, const PackedPolynomial& x,
                                   std::int32_t exponent, double coefficient,
                                   std::int64_t maxDegree) {
    ProductChange change;
    if (x.isDense()) {
        double* target = sum + bounds.slotOf(std::int64_t{x.lowExponent} + exponent);
        const double* source = x.dense.data();
        std::size_t size = x.dense.size();
        std::size_t used = slotsWithin(x, exponent, maxDegree);
        change.productTerms =
            x.termCount - (used < size ? countNonzero(source + used, size - used) : 0);
        auto slotStep = static_cast<std::size_t>(x.stride / bounds.step);
        change.sumChange =
            slotStep <= 1 ? multiplyAddChecked(target, source, used, coefficient)
                          : multiplyAddCheckedStrided(target, slotStep, source, used, coefficient);
        return change;
    }
    for (Term* term = x.list; term != nullptr; term = term->next) {
        std::int64_t at = std::int64_t{term->exponent} + exponent;
        if (at > maxDegree) {
            break;
        }
        change.sumChange += addToSum(sum, bounds.slotOf(at), term->coefficient * coefficient);
        ++change.productTerms;
    }
    return change;
}

// The product of a dense component whose coefficients are all positive with a
// coefficient whose terms are all finite and at least 1: every contribution is
// positive (x·c >= x > 0, no underflow), so no Term of the product cancels, a slot
// of the product is nonzero exactly when it got a contribution, and the passes can
// run without tests. The product is formed in a window of its own, then added.
ProductChange addPositiveProduct(double* sum, const RowBounds& bounds, const PackedPolynomial& x,
                                 const KernelMatrix& matrix, const KernelEntry& entry,
                                 std::size_t windowSize) {
    std::size_t from = bounds.slotOf(std::int64_t{x.lowExponent} + entry.lowExponent);
    std::size_t to =
        std::min(bounds.slotOf(std::int64_t{x.highExponent} + entry.highExponent) + 1, windowSize);
    std::size_t length = to - from;
    double* product = zeroedSlots(scratchProduct(), length);
    auto slotStep = static_cast<std::size_t>(std::max(x.stride / bounds.step, std::int64_t{1}));
    const double* source = x.dense.data();
    std::size_t size = x.dense.size();
    for (std::size_t pass = entry.firstTerm; pass < entry.firstTerm + entry.termCount; ++pass) {
        std::size_t offset =
            bounds.slotOf(std::int64_t{x.lowExponent} + matrix.passExponents[pass]) - from;
        if (offset >= length) {
            continue;  // above the degree limit
        }
        std::size_t used = std::min(size, (length - 1 - offset) / slotStep + 1);
        multiplyAccumulate(product + offset, slotStep, source, used, matrix.passCoefficients[pass]);
    }
    ProductChange change;
    change.sumChange = addProductChecked(sum + from, product, length, &change.productTerms);
    return change;
}

// The general product, accumulated over the row's window, then added into the sum.
ProductChange addGeneralProduct(double* sum, const RowBounds& bounds, const PackedPolynomial& x,
                                const KernelMatrix& matrix, const KernelEntry& entry,
                                std::size_t windowSize) {
    ProductAccumulator& product = scratchProductAccumulator();
    std::size_t from = bounds.slotOf(std::int64_t{x.lowExponent} + entry.lowExponent);
    std::size_t to =
        std::min(bounds.slotOf(std::int64_t{x.highExponent} + entry.highExponent) + 1, windowSize);
    product.reserveSlots(to);
    product.createdTerms = 0;
    const std::int32_t* exponents = matrix.termExponents.data() + entry.firstTerm;
    const double* coefficients = matrix.termCoefficients.data() + entry.firstTerm;
    forEachTerm(x, [&](std::int32_t xExponent, double xCoefficient) {
        for (std::uint32_t index = 0; index < entry.termCount; ++index) {
            std::size_t at = bounds.slotOf(std::int64_t{xExponent} + exponents[index]);
            if (at < to) {  // else above the degree limit
                product.add(at, xCoefficient * coefficients[index]);
            }
        }
    });
    ProductChange change;
    for (std::size_t at = from; at < to; ++at) {
        if (product.present[at] != 0) {
            change.sumChange += addToSum(sum, at, product.coefficients[at]);
            product.present[at] = 0;
        }
    }
    change.productTerms = product.createdTerms;
    return change;
}

void computeDense(const KernelMatrix& matrix, std::span<const KernelEntry> entries,
                  const VectorSlot* current, bool firstEquation, const RowBounds& bounds,
                  std::int64_t maxDegree, PackedPolynomial& result) {
    auto size = static_cast<std::size_t>(bounds.slots());
    double* sum = zeroedSlots(scratchSum(), size);
    std::int64_t sumTerms = 0;
    if (firstEquation) {
        sum[bounds.slotOf(0)] = 1.0;
        sumTerms = 1;
    }
    std::int64_t formed = entries.empty() ? sumTerms : 0;  // a row without entries copies its start
    for (const KernelEntry& entry : entries) {
        const PackedPolynomial& x = current[entry.slot].polynomial;
        ProductChange change;  // a zero product: the sum is copied
        if (!reachesWindow(x, entry, maxDegree)) {
        } else if (entry.singleFinite) {
            change = addSingleTermProduct(sum, bounds, x, entry.lowExponent,
                                          matrix.termCoefficients[entry.firstTerm], maxDegree);
        } else if (x.positive && entry.atLeastOne) {
            change = addPositiveProduct(sum, bounds, x, matrix, entry, size);
        } else {
            change = addGeneralProduct(sum, bounds, x, matrix, entry, size);
        }
        sumTerms += change.sumChange;
        formed += change.productTerms + sumTerms;
    }
    memoryAccount() += termWeight * formed;
    storeDense(result, bounds.low, bounds.step, sum, size, sumTerms);
    std::fill(sum, sum + size, 0.0);
}

// The slots of the window that hold a Term, as disjoint spans in ascending order,
// for rows where no Term ever cancels: a sum then holds a Term wherever one of its
// parts has one, and the Terms are counted without looking at the slots.
struct SlotCover {
    struct Span {
        std::size_t from;
        std::size_t to;  // one past the last slot
    };
    std::vector<Span> spans;
    std::int64_t covered = 0;

    void clear() {
        spans.clear();
        covered = 0;
    }

    // Covers [from, to); returns the number of slots that were not covered before.
    std::int64_t add(std::size_t from, std::size_t to) {
        std::size_t first = 0;
        while (first < spans.size() && spans[first].to < from) {
            ++first;
        }
        std::size_t last = first;
        std::size_t already = 0;
        Span merged{from, to};
        while (last < spans.size() && spans[last].from <= to) {
            std::size_t overlapFrom = std::max(spans[last].from, from);
            std::size_t overlapTo = std::min(spans[last].to, to);
            already += overlapTo > overlapFrom ? overlapTo - overlapFrom : 0;
            merged.from = std::min(merged.from, spans[last].from);
            merged.to = std::max(merged.to, spans[last].to);
            ++last;
        }
        if (first == last) {
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(first), merged);
        } else {
            spans[first] = merged;
            spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(first + 1),
                        spans.begin() + static_cast<std::ptrdiff_t>(last));
        }
        auto added = static_cast<std::int64_t>(to - from - already);
        covered += added;
        return added;
    }
};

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
    const double* source = x.dense.data();
    std::size_t size = x.dense.size();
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

// A plain row (see notePlainness): no sum or product can cancel, overflow to NaN or
// underflow to zero, so the loops run without tests and the Terms are counted by
// their spans.
void computePlain(const KernelMatrix& matrix, std::span<const KernelEntry> entries,
                  const VectorSlot* current, bool firstEquation, const RowBounds& bounds,
                  std::int64_t maxDegree, PackedPolynomial& result) {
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
            multiplyAdd(sum + at, x.dense.data(), used, matrix.termCoefficients[entry.firstTerm]);
            cover.add(at, at + used);
            productTerms = static_cast<std::int64_t>(used);
        } else {
            productTerms = addPlainProduct(sum, cover, bounds, x, matrix, entry, size);
        }
        formed += productTerms + cover.covered;
    }
    memoryAccount() += termWeight * formed;
    storeDense(result, bounds.low, bounds.step, sum, size, cover.covered, true);
    std::fill(sum, sum + size, 0.0);
}

// The same row with the list arithmetic, for exponents too spread out for a window.
void computeWithLists(const KernelMatrix& matrix, std::span<const KernelEntry> entries,
                      const VectorSlot* current, Polynomial start, std::int64_t maxDegree,
                      PackedPolynomial& result) {
    Polynomial sum = start;
    if (entries.empty()) {
        sum = addPolynomials(start, nullptr, maxDegree);
    }
    for (const KernelEntry& entry : entries) {
        bool temporary = false;
        Polynomial x = componentAsList(current[entry.slot].polynomial, &temporary);
        Polynomial coefficient = coefficientAsList(matrix, entry);
        Polynomial product = multiplyPolynomials(x, coefficient, maxDegree);
        Polynomial newSum = addPolynomials(sum, product, maxDegree);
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

// The entry's terms in the order of the passes, behind those already laid out.
void appendPasses(KernelMatrix& matrix, const KernelEntry& entry) {
    std::size_t first = matrix.passExponents.size();
    for (std::size_t index = entry.firstTerm; index < entry.firstTerm + entry.termCount; ++index) {
        matrix.passExponents.push_back(matrix.termExponents[index]);
        matrix.passCoefficients.push_back(matrix.termCoefficients[index]);
    }
    // Stable insertion by descending exponent: list order stays among equal exponents.
    for (std::size_t index = first + 1; index < matrix.passExponents.size(); ++index) {
        for (std::size_t at = index;
             at > first && matrix.passExponents[at - 1] < matrix.passExponents[at]; --at) {
            std::swap(matrix.passExponents[at - 1], matrix.passExponents[at]);
            std::swap(matrix.passCoefficients[at - 1], matrix.passCoefficients[at]);
        }
    }
}

KernelEntry prepareEntry(KernelMatrix& matrix, const MatrixEntry& source) {
    KernelEntry prepared{};
    prepared.slot = static_cast<std::uint32_t>(source.column - 1);
    prepared.firstTerm = matrix.termExponents.size();
    prepared.atLeastOne = true;
    std::int64_t step = 0;
    for (Term* term = source.polynomial; term != nullptr; term = term->next) {
        step =
            greatestCommonDivisor(step, std::int64_t{term->exponent} - source.polynomial->exponent);
        matrix.termExponents.push_back(term->exponent);
        matrix.termCoefficients.push_back(term->coefficient);
        prepared.highExponent = term->exponent;
        prepared.atLeastOne =
            prepared.atLeastOne && std::isfinite(term->coefficient) && term->coefficient >= 1.0;
        ++prepared.termCount;
    }
    prepared.exponentStep = static_cast<std::uint32_t>(step);
    if (source.polynomial != nullptr) {
        prepared.lowExponent = source.polynomial->exponent;
    }
    prepared.singleFinite =
        prepared.termCount == 1 && std::isfinite(matrix.termCoefficients[prepared.firstTerm]);
    return prepared;
}

}  // namespace

KernelMatrix buildKernelMatrix() {
    KernelMatrix matrix;
    for (MatrixRow* row = rowList; row != nullptr; row = row->next) {
        matrix.rowStart.push_back(matrix.entries.size());
        for (MatrixEntry* entry = row->firstEntry; entry != nullptr; entry = entry->next) {
            matrix.entries.push_back(prepareEntry(matrix, *entry));
            appendPasses(matrix, matrix.entries.back());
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
                      Polynomial constantOne, std::int64_t maxDegree, PackedPolynomial& result) {
    std::span<const KernelEntry> entries(matrix.entries.data() + matrix.rowStart[row],
                                         matrix.rowStart[row + 1] - matrix.rowStart[row]);
    bool firstEquation = row == 0;
    RowBounds bounds = boundsOfRow(entries, current, firstEquation, maxDegree);
    if (!suitsDenseWindow(bounds)) {
        computeWithLists(matrix, entries, current, firstEquation ? constantOne : nullptr, maxDegree,
                         result);
    } else if (bounds.plain) {
        computePlain(matrix, entries, current, firstEquation, bounds, maxDegree, result);
    } else {
        computeDense(matrix, entries, current, firstEquation, bounds, maxDegree, result);
    }
}
