#include "poly/term.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include "driver/accounting.h"
#include "driver/run_state.h"

namespace {

// Terms come from chunks that are never returned; given-back Terms are kept on a
// free list linked through `next`.
constexpr std::size_t termsPerChunk = 4096;
std::vector<std::unique_ptr<Term[]>> termChunks;
Term* freeTerms = nullptr;
std::size_t unusedInLastChunk = 0;

Term* allocateTerm() {
    if (freeTerms != nullptr) {
        Term* term = freeTerms;
        freeTerms = term->next;
        return term;
    }
    if (unusedInLastChunk == 0) {
        termChunks.push_back(std::make_unique_for_overwrite<Term[]>(termsPerChunk));
        unusedInLastChunk = termsPerChunk;
    }
    return &termChunks.back()[termsPerChunk - unusedInLastChunk--];
}

}  // namespace

Term* newTerm(std::int32_t exponent, double coefficient) {
    Term* term = allocateTerm();
    usedMemory += termWeight;
    term->exponent = exponent;
    term->coefficient = coefficient;
    term->next = nullptr;
    return term;
}

Polynomial insertTerm(const Polynomial* list, std::int32_t exponent, double coefficient) {
    Term* term = newTerm(exponent, coefficient);
    Term* first = *list;
    Term* before = nullptr;
    Term* current = first;
    while (current != nullptr && current->exponent < exponent) {
        before = current;
        current = current->next;
    }
    term->next = current;
    if (before == nullptr) {
        return term;
    }
    before->next = term;
    return first;
}

Polynomial buildPolynomial(std::span<const TermValue> termsInInsertionOrder) {
    // Ascending exponent; among equal exponents the later insertion first.
    std::vector<std::size_t> order(termsInInsertionOrder.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        std::int32_t ea = termsInInsertionOrder[a].exponent;
        std::int32_t eb = termsInInsertionOrder[b].exponent;
        return ea != eb ? ea < eb : a > b;
    });
    Polynomial first = nullptr;
    Term* last = nullptr;
    for (std::size_t index : order) {
        const TermValue& value = termsInInsertionOrder[index];
        Term* term = newTerm(value.exponent, value.coefficient);
        (last == nullptr ? first : last->next) = term;
        last = term;
    }
    return first;
}

namespace {

// Puts the list's Terms on the free list; returns how many there were.
std::int64_t giveBackTerms(Polynomial polynomial) {
    std::int64_t count = 0;
    while (polynomial != nullptr) {
        Term* next = polynomial->next;
        polynomial->next = freeTerms;
        freeTerms = polynomial;
        polynomial = next;
        ++count;
    }
    return count;
}

}  // namespace

void discardTerms(Polynomial polynomial) {
    giveBackTerms(polynomial);
}

void releaseTerms(Polynomial polynomial) {
    usedMemory -= termWeight * giveBackTerms(polynomial);
}
