// The form in which the iteration holds the components of its solution vectors.
//
// A component is always a sum of the arithmetic (or the constant 1), so its
// exponents are distinct and none of its coefficients is zero or NaN. That lets a
// compact component be held as a dense array in which 0.0 marks an exponent without
// a Term; a spread-out one is held as a Term list. Either way it accounts for
// termCount Terms in usedMemory.
//
// The dense array steps through the exponents by `stride`, the greatest common
// divisor of the differences of the component's exponents (0 for a single Term):
// the components of many tiling systems hold only even exponents, for instance.
#pragma once

#include <cstdint>
#include <vector>

#include "iteration/dense_arena.h"
#include "poly/term.h"

struct PackedPolynomial {
    std::int64_t termCount = 0;
    std::int32_t lowExponent = 0;   // exponent of dense[0], or of the list's first Term
    std::int32_t highExponent = 0;  // exponent of the last Term
    std::int64_t stride = 0;        // dense[i] is the coefficient of t^(lowExponent + i*stride)
    double* dense = nullptr;        // denseSize coefficients, in a DenseArena
    std::size_t denseSize = 0;      // 0 when not dense
    Polynomial list = nullptr;      // used when not dense and termCount > 0
    bool positive = false;          // dense, and every coefficient greater than zero

    bool isZero() const { return termCount == 0; }
    bool isDense() const { return denseSize != 0; }
    bool operator==(const PackedPolynomial& other) const = default;
};

// Sets the component to the constant polynomial 1 (the caller accounts for its Term).
void setConstantOne(PackedPolynomial& component, DenseArena& arena);

// Makes the component the zero polynomial; Terms of a list form are given back to
// the allocator without changing usedMemory (the caller accounts for them), the
// slots of a dense form stay in their arena.
void clearComponent(PackedPolynomial& component);

// Sets component.positive from the dense coefficients.
void notePositive(PackedPolynomial& component);

// Stores the list, which holds distinct exponents and no zero or NaN coefficient, as
// the component: densely in the arena when compact (the list's Terms are then given
// back without changing usedMemory, for the component now stands for them), otherwise
// as is.
void storeList(PackedPolynomial& component, DenseArena& arena, Polynomial list);

// Stores the dense coefficients of exponents low, low+step, low+2*step, ... (0.0 = no
// Term), of which termCount are nonzero, as the component, trimmed, as a list when they
// are spread out, the dense form in the arena. The Terms are already accounted for.
// knownPositive: the caller knows that every nonzero coefficient is positive.
void storeDense(PackedPolynomial& component, DenseArena& arena, std::int64_t low,
                std::int64_t step, const double* coefficients, std::size_t size,
                std::int64_t termCount, bool knownPositive = false);

// The component as a Term list, for the list arithmetic. For a dense component a new
// list is made and *temporary is set, which the caller gives back with releaseTerms.
Polynomial componentAsList(const PackedPolynomial& component, bool* temporary);

// Calls visit(exponent, coefficient) for each Term of the component, in ascending
// exponent order.
template <typename Visit>
void forEachTerm(const PackedPolynomial& component, Visit visit) {
    if (!component.isDense()) {
        for (Term* term = component.list; term != nullptr; term = term->next) {
            visit(term->exponent, term->coefficient);
        }
        return;
    }
    for (std::size_t slot = 0; slot < component.denseSize; ++slot) {
        if (component.dense[slot] != 0.0) {
            visit(static_cast<std::int32_t>(component.lowExponent +
                                            component.stride * static_cast<std::int64_t>(slot)),
                  component.dense[slot]);
        }
    }
}

// The component's Terms as (exponent, coefficient), in ascending exponent order.
std::vector<TermValue> componentTerms(const PackedPolynomial& component);

inline std::int64_t greatestCommonDivisor(std::int64_t a, std::int64_t b) {
    a = a < 0 ? -a : a;
    b = b < 0 ? -b : b;
    while (b != 0) {
        std::int64_t rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

// Whether a component of termCount Terms over the given number of dense slots is held densely.
inline bool isCompact(std::int64_t slots, std::int64_t termCount) {
    return slots <= 2 * termCount + 16;
}
