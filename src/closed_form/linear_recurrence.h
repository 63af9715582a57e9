// The shortest linear recurrence of a sequence modulo a prime (Berlekamp-Massey).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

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
