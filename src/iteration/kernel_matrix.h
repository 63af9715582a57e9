// The matrix as the double iteration lays it out: its entries, with the terms of their
// coefficients in list order and in the order of a dense product's passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// An entry of the matrix, prepared for the iteration.
struct KernelEntry {
    std::uint32_t slot;        // position of the column
    std::uint32_t termCount;   // of the coefficient
    std::size_t firstTerm;     // in KernelMatrix's term arrays
    std::int32_t lowExponent;  // of the coefficient
    std::int32_t highExponent;
    std::uint32_t exponentStep;  // gcd of the coefficient's exponent differences
    bool singleFinite;           // one term with a finite coefficient
    bool atLeastOne;             // every coefficient finite and >= 1.0
};

// Allocates the elements without setting them: the layout's threads write every one,
// so each page is first touched by the thread that fills it, and only once.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <typename U>
    UnsetAllocator(const UnsetAllocator<U>& /*other*/) noexcept {}
    template <typename U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Arguments>
    void construct(U* place, Arguments&&... arguments) {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
};

template <typename T>
using LayoutArray = std::vector<T, UnsetAllocator<T>>;

// The matrix laid out for the iteration in an UnknownOrder: row r is the equation of
// the unknown at position r, an entry's slot the position of its column; each row's
// entries keep their ascending column order of the file. The coefficients' terms in
// list order.
struct KernelMatrix {
    std::vector<std::size_t> rowStart;  // entries of row r: [rowStart[r], rowStart[r+1])
    std::size_t firstEquationRow = 0;   // the row of unknown 1
    LayoutArray<KernelEntry> entries;
    LayoutArray<std::int32_t> termExponents;
    LayoutArray<double> termCoefficients;
    // The same terms in the order of the passes of a product over a dense component:
    // descending exponent, equal exponents in list order. Adding the passes in this
    // order hands each exponent its contributions in the order of the product's loops
    // (the component's terms outside, ascending, the coefficient's inside).
    LayoutArray<std::int32_t> passExponents;
    LayoutArray<double> passCoefficients;
};
