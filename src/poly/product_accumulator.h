// Accumulates the contributions of a product over a window of slots, one slot per
// exponent, exactly as the term-list product treats them: the first contribution to
// a slot creates its Term whatever its value; each later one is added to it as
// contribution + coefficient; a Term whose coefficient becomes zero (or NaN) is
// removed, and a later contribution creates it anew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The zero test of the arithmetic: neither less than nor greater than 0.0, which
// holds for +0.0, -0.0 and NaN.
inline bool isZeroCoefficient(double coefficient) {
    return !(coefficient < 0.0 || coefficient > 0.0);
}

struct ProductAccumulator {
    std::vector<double> coefficients;
    std::vector<std::uint8_t> present;
    // Terms created so far, removed ones included: each costs a Term in usedMemory.
    std::int64_t createdTerms = 0;

    // Makes slots 0..size-1 available. Users leave every slot they used empty again
    // (present 0) when they are done.
    void reserveSlots(std::size_t size) {
        if (present.size() < size) {
            coefficients.resize(size, 0.0);
            present.resize(size, 0);
        }
    }

    void add(std::size_t slot, double contribution) {
        if (present[slot] == 0) {
            present[slot] = 1;
            coefficients[slot] = contribution;
            ++createdTerms;
            return;
        }
        double sum = contribution + coefficients[slot];
        if (isZeroCoefficient(sum)) {
            present[slot] = 0;
        } else {
            coefficients[slot] = sum;
        }
    }
};

// Scratch accumulator of the product routines, one per thread.
ProductAccumulator& scratchProductAccumulator();
