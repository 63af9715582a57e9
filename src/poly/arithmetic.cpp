#include "poly/arithmetic.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <unordered_map>

#include "runtime/accounting.h"
#include "runtime/run_state.h"

ProductAccumulator& scratchProductAccumulator() {
    thread_local ProductAccumulator accumulator;
    return accumulator;
}

namespace {

// Receives the sum's terms in non-decreasing exponent order and links each where
// insertTerm would: at the end, or, for an exponent equal to the last one, in front
// of the run of Terms with that exponent.
struct MergeEmitter {
    std::int64_t maxDegree;
    Polynomial first = nullptr;
    Term* last = nullptr;
    Term* beforeLastRun = nullptr;  // null when the last run starts the list
    bool unordered = false;         // an argument was not sorted: insert the slow way

    void emit(std::int32_t exponent, double coefficient) {
        unordered = unordered || (last != nullptr && exponent < last->exponent);
        if (unordered) {
            first = insertTerm(&first, exponent, coefficient);
            return;
        }
        Term* term = newTerm(exponent, coefficient);
        if (last == nullptr) {
            first = last = term;
        } else if (exponent > last->exponent) {
            beforeLastRun = last;
            last->next = term;
            last = term;
        } else {
            Term*& runStart = beforeLastRun == nullptr ? first : beforeLastRun->next;
            term->next = runStart;
            runStart = term;
        }
    }

    void emitNonzero(std::int32_t exponent, double coefficient) {
        if (!isZeroCoefficient(coefficient) && exponent <= maxDegree) {
            emit(exponent, coefficient);
        }
    }
};

// The slots 0..count-1 in order. (A plain counting range: clang 14 cannot compile
// the standard library's iota view of libstdc++ 12, and the fuzz build uses clang.)
struct SlotSequence {
    std::size_t count;

    struct Iterator {
        std::size_t slot;
        std::size_t operator*() const { return slot; }
        Iterator& operator++() {
            ++slot;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return slot != other.slot; }
    };
    Iterator begin() const { return {0}; }
    Iterator end() const { return {count}; }
};

struct ExponentBounds {
    std::int64_t low;
    std::int64_t high;
    std::int64_t terms;
};

ExponentBounds boundsOf(Polynomial polynomial) {
    ExponentBounds bounds{polynomial->exponent, polynomial->exponent, 0};
    for (; polynomial != nullptr; polynomial = polynomial->next) {
        bounds.high = polynomial->exponent;
        ++bounds.terms;
    }
    return bounds;
}

// Builds the result from the accumulator's present slots, taken in exponent order,
// and clears them. Removed Terms stay counted.
template <typename SlotsInExponentOrder, typename ExponentOfSlot>
Polynomial collectProduct(ProductAccumulator& accumulator, const SlotsInExponentOrder& slots,
                          ExponentOfSlot exponentOfSlot) {
    TermAppender result;
    std::int64_t kept = 0;
    for (std::size_t slot : slots) {
        if (accumulator.present[slot] != 0) {
            result.append(exponentOfSlot(slot), accumulator.coefficients[slot]);
            accumulator.present[slot] = 0;
            ++kept;
        }
    }
    memoryAccount() += termWeight * (accumulator.createdTerms - kept);
    return result.first;
}

Polynomial multiplyDense(Polynomial first, Polynomial second, std::int64_t low, std::size_t slots) {
    ProductAccumulator& accumulator = scratchProductAccumulator();
    accumulator.reserveSlots(slots);
    accumulator.createdTerms = 0;
    for (Term* a = first; a != nullptr; a = a->next) {
        for (Term* b = second; b != nullptr; b = b->next) {
            auto slot = static_cast<std::size_t>(std::int64_t{a->exponent} + b->exponent - low);
            if (slot >= slots) {
                continue;  // above the degree limit
            }
            accumulator.add(slot, a->coefficient * b->coefficient);
        }
    }
    return collectProduct(accumulator, SlotSequence{slots}, [low](std::size_t slot) {
        return static_cast<std::int32_t>(low + static_cast<std::int64_t>(slot));
    });
}

// For exponents too spread out for one slot per exponent: slots are handed out in
// order of first appearance and put in exponent order at the end.
Polynomial multiplySparse(Polynomial first, Polynomial second, std::int64_t maxDegree) {
    std::unordered_map<std::int32_t, std::size_t> slotOfExponent;
    std::vector<std::int32_t> exponentOfSlot;
    ProductAccumulator accumulator;
    for (Term* a = first; a != nullptr; a = a->next) {
        for (Term* b = second; b != nullptr; b = b->next) {
            if (std::int64_t{a->exponent} + b->exponent > maxDegree) {
                continue;
            }
            std::int32_t exponent = wrappedExponentSum(a->exponent, b->exponent);
            auto [place, isNew] = slotOfExponent.try_emplace(exponent, exponentOfSlot.size());
            if (isNew) {
                exponentOfSlot.push_back(exponent);
                accumulator.reserveSlots(exponentOfSlot.size());
            }
            accumulator.add(place->second, a->coefficient * b->coefficient);
        }
    }
    std::vector<std::size_t> slotsInOrder(exponentOfSlot.size());
    std::iota(slotsInOrder.begin(), slotsInOrder.end(), std::size_t{0});
    std::sort(slotsInOrder.begin(), slotsInOrder.end(),
              [&](std::size_t x, std::size_t y) { return exponentOfSlot[x] < exponentOfSlot[y]; });
    return collectProduct(accumulator, slotsInOrder,
                          [&](std::size_t slot) { return exponentOfSlot[slot]; });
}

}  // namespace

Polynomial addPolynomials(Polynomial first, Polynomial second, std::int64_t maxDegree) {
    MergeEmitter result{maxDegree};
    while (first != nullptr && second != nullptr) {
        if (first->exponent < second->exponent) {
            result.emitNonzero(first->exponent, first->coefficient);
            first = first->next;
        } else if (first->exponent == second->exponent) {
            result.emitNonzero(first->exponent, first->coefficient + second->coefficient);
            first = first->next;
            second = second->next;
        } else {
            result.emitNonzero(second->exponent, second->coefficient);
            second = second->next;
        }
    }
    for (; first != nullptr; first = first->next) {
        result.emitNonzero(first->exponent, first->coefficient);
    }
    for (; second != nullptr; second = second->next) {
        result.emitNonzero(second->exponent, second->coefficient);
    }
    return result.first;
}

Polynomial multiplyPolynomials(Polynomial first, Polynomial second, std::int64_t maxDegree) {
    if (first == nullptr || second == nullptr) {
        return nullptr;
    }
    ExponentBounds a = boundsOf(first);
    ExponentBounds b = boundsOf(second);
    std::int64_t low = a.low + b.low;
    std::int64_t high = std::min(a.high + b.high, maxDegree);
    if (low > high) {
        return nullptr;  // every contribution lies above the degree limit
    }
    std::int64_t span = high - low + 1;
    bool noWrap = low >= std::numeric_limits<std::int32_t>::min() &&
                  high <= std::numeric_limits<std::int32_t>::max();
    if (noWrap && span <= 4 * a.terms * b.terms + 64) {
        return multiplyDense(first, second, low, static_cast<std::size_t>(span));
    }
    return multiplySparse(first, second, maxDegree);
}
