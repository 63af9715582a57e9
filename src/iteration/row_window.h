// The dense window of a row of the iteration: the exponents that the row's sum can
// reach, found in one walk over the row's entries, and the scratch of this thread in
// which rows and products are formed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "iteration/packed.h"
#include "iteration/kernel_matrix.h"
#include "poly/arithmetic.h"

struct VectorSlot;

// How many entries ahead the walks over a row ask for the component they will read:
// the components of a row lie anywhere in the vector, and on several threads many
// of them were written by another core in the iteration before.
inline constexpr std::size_t prefetchDistance = 16;

// The walk over a row's products asks this many entries ahead for all of the
// component's coefficients: short streams that the hardware would fetch late.
inline constexpr std::size_t dataPrefetchDistance = 4;

inline void prefetchCoefficients(const PackedPolynomial& x) {
    const double* data = x.dense;
    std::size_t size = x.denseSize;
    for (std::size_t at = 0; at < size; at += 8) {  // 8 doubles to a 64-byte line
        __builtin_prefetch(data + at);
    }
}

// Dense windows of this thread: the row's running sum (sum[i] is the coefficient of
// t^(low+i*step), 0.0 where the sum has no Term) and a product. Both are kept all
// zero between uses.
std::vector<double>& scratchSum();
std::vector<double>& scratchProduct();

// The first `size` slots of the window, growing it when needed.
double* zeroedSlots(std::vector<double>& window, std::size_t size);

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
inline bool reachesWindow(const PackedPolynomial& x, const KernelEntry& entry,
                          std::int64_t maxDegree) {
    return !x.isZero() && entry.termCount != 0 &&
           std::int64_t{x.lowExponent} + entry.lowExponent <= maxDegree;
}

// One walk over the entries: the exponent range of the row (up to maxDegree), its
// step and whether the row is plain.
RowBounds boundsOfRow(std::span<const KernelEntry> entries, const VectorSlot* current,
                      bool firstEquation, std::int64_t maxDegree);

// Whether the row's exponents are compact enough for a dense window.
bool suitsDenseWindow(const RowBounds& bounds);

// How many of the dense component's first slots lie at or below maxDegree once the
// product shifts them by `shift`.
inline std::size_t slotsWithin(const PackedPolynomial& x, std::int64_t shift,
                               std::int64_t maxDegree) {
    std::size_t size = x.denseSize;
    if (maxDegree == noDegreeLimit || x.stride == 0) {
        return size;
    }
    std::int64_t room = (maxDegree - shift - x.lowExponent) / x.stride + 1;
    return static_cast<std::size_t>(std::min(room, static_cast<std::int64_t>(size)));
}
