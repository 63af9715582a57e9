#include "iteration/row_window.h"

#include <bit>

#include "iteration/solution_vector.h"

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

namespace {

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

// A product is plain when the component is dense without a gap and positive, and
// every term of the coefficient is finite and at least 1; a row is plain when all its
// products are and all its components of several Terms step through its window slot
// by slot.
void notePlainness(RowBounds& bounds, const PackedPolynomial& x, const KernelEntry& entry) {
    bounds.plain = bounds.plain && x.positive && entry.atLeastOne &&
                   x.termCount == static_cast<std::int64_t>(x.denseSize);
    if (x.termCount > 1) {
        if (bounds.productStride == 0) {
            bounds.productStride = x.stride;
        } else if (bounds.productStride != x.stride) {
            bounds.plain = false;
        }
    }
}

}  // namespace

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
