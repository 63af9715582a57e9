// The shortest linear recurrence of a sequence modulo a prime (Berlekamp-Massey).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "runtime/team_threads.h"

// s[n] + c[1]·s[n-1] + ... + c[length]·s[n-length] = 0 for every n from length on.
// As a polynomial c(t) = 1 + c[1]·t + ..., it is the denominator of the sequence's
// generating function: s(t)·c(t) is a polynomial of degree below length.
struct LinearRecurrence {
    std::vector<std::uint64_t> connection;  // c[0] == 1, no trailing zero
    std::size_t length = 0;
};

// The shortest recurrence that the whole sequence satisfies. When a recurrence of
// length L with 2L <= sequence.size() exists, it is this one and it is unique. The
// stop request (null: never) ends the search early, with an unfinished recurrence.
LinearRecurrence shortestRecurrence(std::span<const std::uint64_t> sequence, std::uint64_t prime,
                                    const std::atomic<bool>* stop = nullptr);

// The shortest recurrence of `count` sequences, the k-th the one sequenceOf(k) returns
// (a vector of residues or a span of them) modulo primes[k], on up to `threads`
// threads; each is computed on one thread alone, so none depends on the count.
// sequenceOf is called from several threads at once.
template <class SequenceOf>
std::vector<LinearRecurrence> shortestRecurrences(std::span<const std::uint64_t> primes,
                                                  const SequenceOf& sequenceOf,
                                                  std::int32_t threads,
                                                  const std::atomic<bool>* stop = nullptr) {
    std::vector<LinearRecurrence> recurrences(primes.size());
    std::size_t parts =
        std::min<std::size_t>(static_cast<std::size_t>(threads < 1 ? 1 : threads), primes.size());
    runParts(parts, [&](std::size_t part) {
        for (std::size_t k = part; k < primes.size(); k += parts) {
            recurrences[k] = shortestRecurrence(sequenceOf(k), primes[k], stop);
        }
    });
    return recurrences;
}
