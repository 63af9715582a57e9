/*
 * Converts components between Term lists and dense arrays and picks the form to keep. Both store
 * functions clear the old value, find the lowest and highest exponents and the common stride, and
 * then let isCompact decide: dense slots come from the arena, while spread-out components stay or
 * become lists. The readers go through forEachTerm, so callers get ascending Terms whichever form
 * is held. Memory accounting follows the Terms, not the slots, so changing the form must leave the
 * account as it was.
 */
#include "iteration/packed.h"

#include <algorithm>

#include "runtime/accounting.h"
#include "runtime/run_state.h"
#include "iteration/dense_kernels.h"

void setConstantOne(PackedPolynomial& component, DenseArena& arena) {
    // Clearing also sets both exponents and the stride to 0, which is what the constant 1 needs.
    clearComponent(component);
    component.dense = takeSlots(arena, 1);
    component.dense[0] = 1.0;
    component.denseSize = 1;
    component.termCount = 1;
    component.positive = true;
}

void notePositive(PackedPolynomial& component) {
    // Testing for negatives is enough, since a 0.0 slot is a missing Term and not a coefficient.
    component.positive =
        component.isDense() && noneNegative(component.dense, component.denseSize);
}

void clearComponent(PackedPolynomial& component) {
    discardTerms(component.list);
    component.list = nullptr;
    component.dense = nullptr;
    component.denseSize = 0;
    component.termCount = 0;
    component.lowExponent = 0;
    component.highExponent = 0;
    component.stride = 0;
    component.positive = false;
}

void storeList(PackedPolynomial& component, DenseArena& arena, Polynomial list) {
    // The list passed in must not be the one the component already holds, for its Terms are given
    // up here before the list is walked.
    clearComponent(component);
    if (list == nullptr) {
        return;
    }
    std::int64_t count = 0;
    std::int64_t stride = 0;
    Term* last = list;
    for (Term* term = list; term != nullptr; term = term->next) {
        // Starting from 0 works because the divisor of 0 and d is d. Exponents 3, 7 and 13 have
        // offsets 0, 4 and 10, so the stride is 2 and (13 - 3) / 2 + 1 = 6 slots are needed. A
        // single Term leaves it at 0.
        stride = greatestCommonDivisor(stride, std::int64_t{term->exponent} - list->exponent);
        last = term;
        ++count;
    }
    component.termCount = count;
    component.lowExponent = list->exponent;
    component.highExponent = last->exponent;
    component.stride = stride;
    std::int64_t slots =
        stride == 0 ? 1 : (std::int64_t{last->exponent} - list->exponent) / stride + 1;
    if (!isCompact(slots, count)) {
        component.list = list;
        return;
    }
    component.denseSize = static_cast<std::size_t>(slots);
    component.dense = takeSlots(arena, component.denseSize);
    // Slots from the arena are uninitialised, and the loop below sets only those that have a Term.
    std::fill(component.dense, component.dense + component.denseSize, 0.0);
    for (Term* term = list; term != nullptr; term = term->next) {
        std::int64_t offset = std::int64_t{term->exponent} - list->exponent;
        component.dense[static_cast<std::size_t>(stride == 0 ? 0 : offset / stride)] =
            term->coefficient;
    }
    notePositive(component);
    discardTerms(list);
}

void storeDense(PackedPolynomial& component, DenseArena& arena, std::int64_t low,
                std::int64_t step, const double* coefficients, std::size_t size,
                std::int64_t termCount, bool knownPositive) {
    clearComponent(component);
    if (termCount == 0) {
        return;
    }
    std::size_t first = 0;
    // Neither this scan nor the one from the end checks bounds: they rely on termCount being above
    // zero only when a nonzero coefficient exists.
    while (coefficients[first] == 0.0) {
        ++first;
    }
    std::size_t last = size - 1;
    while (coefficients[last] == 0.0) {
        --last;
    }
    std::int64_t gap = 0;  // in slots, between the Terms
    // Stops once the gap is 1, as it cannot get smaller.
    for (std::size_t index = first + 1; index <= last && gap != 1; ++index) {
        if (coefficients[index] != 0.0) {
            gap = greatestCommonDivisor(gap, static_cast<std::int64_t>(index - first));
        }
    }
    component.termCount = termCount;
    component.lowExponent =
        static_cast<std::int32_t>(low + step * static_cast<std::int64_t>(first));
    component.highExponent =
        static_cast<std::int32_t>(low + step * static_cast<std::int64_t>(last));
    // For low 10, step 2 and coefficients 0, 5, 0, 0, 7, first is 1, last is 4 and the gap 3. The
    // exponents are then 12 and 18, the stride 6, and two slots hold the component.
    component.stride = gap * step;
    std::size_t slotStep = gap == 0 ? 1 : static_cast<std::size_t>(gap);
    std::size_t slots = (last - first) / slotStep + 1;
    // Three Terms may take up to 2 * 3 + 16 = 22 slots; with 23 they become a list.
    if (isCompact(static_cast<std::int64_t>(slots), termCount)) {
        component.dense = takeSlots(arena, slots);
        component.denseSize = slots;
        if (slotStep == 1) {
            std::copy(coefficients + first, coefficients + first + slots, component.dense);
        } else {
            for (std::size_t slot = 0; slot < slots; ++slot) {
                component.dense[slot] = coefficients[first + slot * slotStep];
            }
        }
        if (knownPositive) {
            component.positive = true;
        } else {
            notePositive(component);
        }
        return;
    }
    TermAppender list;
    for (std::size_t index = first; index <= last; ++index) {
        if (coefficients[index] != 0.0) {
            list.append(static_cast<std::int32_t>(low + step * static_cast<std::int64_t>(index)),
                        coefficients[index]);
        }
    }
    memoryAccount() -= termWeight * termCount;  // counted when the sum was formed
    component.list = list.first;
}

Polynomial componentAsList(const PackedPolynomial& component, bool* temporary) {
    *temporary = component.isDense();
    if (!component.isDense()) {
        // The component still owns this list, so the caller must not release it; *temporary is
        // false here.
        return component.list;
    }
    TermAppender list;
    forEachTerm(component, [&list](std::int32_t exponent, double coefficient) {
        list.append(exponent, coefficient);
    });
    return list.first;
}

std::vector<TermValue> componentTerms(const PackedPolynomial& component) {
    std::vector<TermValue> terms;
    forEachTerm(component, [&terms](std::int32_t exponent, double coefficient) {
        terms.push_back({exponent, coefficient});
    });
    return terms;
}
