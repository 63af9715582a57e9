// Polynomials in t as singly linked lists of Terms.
//
// Invariant of every list: along `next`, exponents never decrease (signed order).
// Equal exponents are not merged; among equal exponents the Term inserted last
// stands first. Zero coefficients are stored like any other. Each Term belongs to
// exactly one list and counts termWeight bytes in usedMemory while it is held.
#pragma once

#include <cstdint>
#include <span>

struct Term {
    std::int32_t exponent;
    double coefficient;
    Term* next;
};

// The link to the first Term; null is the zero polynomial.
using Polynomial = Term*;

// One term's values, for building lists in bulk.
struct TermValue {
    std::int32_t exponent;
    double coefficient;
};

// Links a new Term (exponent, coefficient) into *list immediately in front of the
// first Term whose exponent is not smaller, and returns the list's first Term after
// the insertion; the caller stores it back into *list. Adds one Term to usedMemory.
Polynomial insertTerm(const Polynomial* list, std::int32_t exponent, double coefficient);

// Returns the list that inserting the terms one by one, in the given order, into
// the zero polynomial with insertTerm would give, with the same accounting, in
// O(n log n) time.
Polynomial buildPolynomial(std::span<const TermValue> termsInInsertionOrder);

// The counter that the creation and release of Terms on this thread changes:
// usedMemory, unless the thread has been given an account of its own (a computation
// thread of the iteration, whose account is added into usedMemory after each
// iteration).
std::int64_t& memoryAccount();

// Gives the calling thread its own account; null gives it back usedMemory.
void setThreadMemoryAccount(std::int64_t* counter);

// A new, unlinked Term, counted in usedMemory (memoryAccount on this thread). Safe to
// call on several threads at once, like the release functions below.
Term* newTerm(std::int32_t exponent, double coefficient);

// Gives back every Term of the list and subtracts their weight from usedMemory.
void releaseTerms(Polynomial polynomial);

// Gives back every Term of the list to the allocator but leaves usedMemory as it
// is: for Terms that the accounting keeps counted after they are no longer needed.
void discardTerms(Polynomial polynomial);

// Terms linked first to last along `next`, given back together.
struct TermChain {
    Term* first = nullptr;
    Term* last = nullptr;
};

// Links the list's Terms behind the chain's last.
void appendToChain(TermChain& chain, Polynomial list);

// Gives back every Term of the chain to the calling thread's allocator, leaving
// usedMemory as it is (as discardTerms).
void discardChain(const TermChain& chain);

// Builds a list front to back, each Term linked behind the last (so terms given in
// ascending exponent order make a valid list).
struct TermAppender {
    Polynomial first = nullptr;
    Term* last = nullptr;

    void append(std::int32_t exponent, double coefficient) {
        Term* term = newTerm(exponent, coefficient);
        if (last == nullptr) {
            first = term;
        } else {
            last->next = term;
        }
        last = term;
    }
};
