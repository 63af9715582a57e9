/*
 * Adds scaled coefficient arrays slot by slot, in checked and unchecked forms. The checked loops
 * turn a zero or NaN result into 0.0 and return how the number of nonzero slots changed, so a
 * caller can keep a Term count without scanning again. The unchecked ones leave that to callers
 * who know that nothing cancels. Products of several terms are first accumulated in a separate
 * buffer, which the addProduct loops add to the sum and clear.
 */
#include "iteration/dense_kernels.h"

#include <cmath>

#include "runtime/cloned_kernel.h"

namespace {

// |value| > 0 is false exactly for +0.0, -0.0 and NaN: the zero test of the arithmetic.
inline bool keeps(double value) {
    // Infinities pass this test and stay in the sum as coefficients.
    return std::fabs(value) > 0.0;
}

// Gives +1 when a Term appears in an empty slot, -1 when one vanishes and 0 otherwise. A slot
// going from 2.0 to 0.0 gives 0 - 1 = -1.
inline std::int64_t termChange(bool kept, double before) {
    return static_cast<std::int64_t>(kept) - static_cast<std::int64_t>(before != 0.0);
}

KELVORANT_CLONED_KERNEL std::int64_t multiplyAddCheckedLoop(double* __restrict sum,
                                                            const double* __restrict x,
                                                            std::size_t n, double c) {
    std::int64_t change = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Read before the store below, because the count needs the old value as well as the new
        // one.
        double before = sum[i];
        double after = before + x[i] * c;
        bool kept = keeps(after);
        // A dropped result is written as +0.0, so neither -0.0 nor NaN stays in the array.
        // Choosing a value instead of branching gives every slot the same operations, which suits
        // vector code.
        sum[i] = kept ? after : 0.0;
        change += termChange(kept, before);
    }
    return change;
}

// The sum has a finer exponent step than x: with step 2 and n = 3, slots 0, 2 and 4 change and
// those between keep their values. The sum must therefore reach slot (n - 1) * step.
KELVORANT_CLONED_KERNEL std::int64_t multiplyAddCheckedStridedLoop(double* __restrict sum,
                                                                   std::size_t step,
                                                                   const double* __restrict x,
                                                                   std::size_t n, double c) {
    std::int64_t change = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double before = sum[i * step];
        double after = before + x[i] * c;
        bool kept = keeps(after);
        sum[i * step] = kept ? after : 0.0;
        change += termChange(kept, before);
    }
    return change;
}

// A result that cancels or becomes NaN is stored as it is and goes uncounted, so the caller must
// rule both out or count the Terms itself.
KELVORANT_CLONED_KERNEL void multiplyAddLoop(double* __restrict sum, const double* __restrict x,
                                             std::size_t n, double c) {
    for (std::size_t i = 0; i < n; ++i) {
        sum[i] = sum[i] + x[i] * c;
    }
}

// x and y may be overlapping parts of one array, as when addTwoTermProduct passes a component and
// its shifted self. Both are only read; sum must overlap neither.
KELVORANT_CLONED_KERNEL void multiplyAddPairLoop(double* __restrict sum, const double* x, double c,
                                                 const double* y, double d, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        // The parentheses matter for rounding. With sum 1 and two contributions of 2^-53, the
        // grouped form gives 1 + 2^-52, while adding them one at a time gives 1.
        sum[i] = sum[i] + (x[i] * c + y[i] * d);
    }
}

KELVORANT_CLONED_KERNEL void addProductLoop(double* __restrict sum, double* __restrict product,
                                            std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        sum[i] = sum[i] + product[i];
        // Leaves these slots zero, so the next product can accumulate into the buffer without a
        // separate clearing pass.
        product[i] = 0.0;
    }
}

KELVORANT_CLONED_KERNEL void multiplyAccumulateLoop(double* __restrict product, std::size_t step,
                                                    const double* __restrict x, std::size_t n,
                                                    double c) {
    // Adjacent slots get a loop of their own, which vectorises more easily than one with a
    // variable step; the arithmetic is the same.
    if (step == 1) {
        for (std::size_t i = 0; i < n; ++i) {
            product[i] = x[i] * c + product[i];
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        product[i * step] = x[i] * c + product[i * step];
    }
}

// Two counts are kept because a product Term exists even if the sum then cancels it: sum 3.0 and
// product -3.0 add 1 to *productTerms and -1 to the returned change.
KELVORANT_CLONED_KERNEL std::int64_t addProductCheckedLoop(double* __restrict sum,
                                                           double* __restrict product,
                                                           std::size_t n,
                                                           std::int64_t* productTerms) {
    std::int64_t change = 0;
    std::int64_t formed = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double before = sum[i];
        double term = product[i];
        double after = before + term;
        bool kept = keeps(after);
        sum[i] = kept ? after : 0.0;
        product[i] = 0.0;
        formed += static_cast<std::int64_t>(term != 0.0);
        change += termChange(kept, before);
    }
    *productTerms += formed;
    return change;
}

KELVORANT_CLONED_KERNEL std::int64_t countNonzeroLoop(const double* values, std::size_t n) {
    std::int64_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        count += static_cast<std::int64_t>(values[i] != 0.0);
    }
    return count;
}

KELVORANT_CLONED_KERNEL bool noneNegativeLoop(const double* values, std::size_t n) {
    bool negative = false;
    for (std::size_t i = 0; i < n; ++i) {
        // Written as a negated >= so that a NaN, for which every ordered comparison is false,
        // counts as negative. Both zeros pass. There is no early exit, which keeps the loop simple
        // to vectorise.
        negative |= !(values[i] >= 0.0);
    }
    return !negative;
}

}  // namespace

// The loops are called through these (a call to a function with clones must see its
// clones, which only this file does).

std::int64_t multiplyAddChecked(double* sum, const double* x, std::size_t n, double c) {
    return multiplyAddCheckedLoop(sum, x, n, c);
}

std::int64_t multiplyAddCheckedStrided(double* sum, std::size_t step, const double* x,
                                       std::size_t n, double c) {
    return multiplyAddCheckedStridedLoop(sum, step, x, n, c);
}

void multiplyAdd(double* sum, const double* x, std::size_t n, double c) {
    multiplyAddLoop(sum, x, n, c);
}

void multiplyAddPair(double* sum, const double* x, double c, const double* y, double d,
                     std::size_t n) {
    multiplyAddPairLoop(sum, x, c, y, d, n);
}

void addProduct(double* sum, double* product, std::size_t n) {
    addProductLoop(sum, product, n);
}

void multiplyAccumulate(double* product, std::size_t step, const double* x, std::size_t n,
                        double c) {
    multiplyAccumulateLoop(product, step, x, n, c);
}

std::int64_t addProductChecked(double* sum, double* product, std::size_t n,
                               std::int64_t* productTerms) {
    return addProductCheckedLoop(sum, product, n, productTerms);
}

std::int64_t countNonzero(const double* values, std::size_t n) {
    return countNonzeroLoop(values, n);
}

// An empty array gives true, which is why notePositive asks isDense first.
bool noneNegative(const double* values, std::size_t n) {
    return noneNegativeLoop(values, n);
}
