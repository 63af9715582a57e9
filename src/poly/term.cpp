#include "poly/term.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <numeric>
#include <vector>

#include "runtime/accounting.h"
#include "runtime/run_state.h"

namespace {

// Terms come from chunks that belong to the process and are never returned, so a
// Term may be given back on another thread than the one that took it. Each thread
// hands out the rest of its own chunk and keeps its own free list, linked through
// `next`; only taking a new chunk locks.
constexpr std::size_t termsPerChunk = 4096;
std::mutex chunksLock;
std::vector<std::unique_ptr<Term[]>> termChunks;
thread_local Term* freeTerms = nullptr;
thread_local Term* threadChunk = nullptr;
thread_local std::size_t unusedInThreadChunk = 0;
thread_local std::int64_t* threadMemoryAccount = nullptr;

Term* allocateTerm() {
    if (freeTerms != nullptr) {
        Term* term = freeTerms;
        freeTerms = term->next;
        return term;
    }
    if (unusedInThreadChunk == 0) {
        auto chunk = std::make_unique_for_overwrite<Term[]>(termsPerChunk);
        threadChunk = chunk.get();
        std::lock_guard<std::mutex> hold(chunksLock);
        termChunks.push_back(std::move(chunk));
        unusedInThreadChunk = termsPerChunk;
    }
    return &threadChunk[termsPerChunk - unusedInThreadChunk--];
}

}  // namespace

std::int64_t& memoryAccount() {
    return threadMemoryAccount != nullptr ? *threadMemoryAccount : usedMemory;
}

void setThreadMemoryAccount(std::int64_t* counter) {
    threadMemoryAccount = counter;
}

Term* newTerm(std::int32_t exponent, double coefficient) {
    Term* term = allocateTerm();
    memoryAccount() += termWeight;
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

void appendToChain(TermChain& chain, Polynomial list) {
    if (list == nullptr) {
        return;
    }
    (chain.first == nullptr ? chain.first : chain.last->next) = list;
    Term* last = list;
    while (last->next != nullptr) {
        last = last->next;
    }
    chain.last = last;
}

void discardChain(const TermChain& chain) {
    if (chain.first != nullptr) {
        chain.last->next = freeTerms;
        freeTerms = chain.first;
    }
}

void releaseTerms(Polynomial polynomial) {
    memoryAccount() -= termWeight * giveBackTerms(polynomial);
}
