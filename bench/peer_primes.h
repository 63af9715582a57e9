/* The word primes of the plain peers (cells_peer.c, boards_peer.c): a residue's
 * arithmetic and the Miller-Rabin test with the first twelve primes as bases. */
#ifndef KELVORANT_BENCH_PEER_PRIMES_H
#define KELVORANT_BENCH_PEER_PRIMES_H

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

typedef unsigned __int128 wide;

static uint64_t power_mod(uint64_t b, uint64_t e, uint64_t m) {
    uint64_t r = 1;
    for (; e; e >>= 1, b = (uint64_t)((wide)b * b % m))
        if (e & 1) r = (uint64_t)((wide)r * b % m);
    return r;
}

static int is_prime(uint64_t n) {
    static const uint64_t bases[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
    uint64_t d = n - 1;
    int s = 0;
    while (!(d & 1)) { d >>= 1; ++s; }
    for (int i = 0; i < 12; ++i) {
        uint64_t x = power_mod(bases[i] % n, d, n);
        if (x == 0 || x == 1 || x == n - 1) continue;
        int composite = 1;
        for (int j = 1; j < s && composite; ++j) {
            x = (uint64_t)((wide)x * x % n);
            if (x == n - 1) composite = 0;
        }
        if (composite) return 0;
    }
    return 1;
}

static inline uint64_t add_mod(uint64_t a, uint64_t b, uint64_t p) {
    uint64_t s = a + b;
    return s >= p ? s - p : s;
}

/* The next prime at or below p (the first of a run: 2^62 - 1). */
static uint64_t prime_at_most(uint64_t p) {
    while (!is_prime(p)) --p;
    return p;
}

/* The next run of a peer: the largest prime below `after` (2^62 for the first), and
 * the row set to the empty profile alone. */
static uint64_t start_run(uint64_t after, uint64_t* row, size_t count) {
    for (size_t m = 0; m < count; ++m) row[m] = 0;
    row[0] = 1;
    return prime_at_most(after - 1);
}

/* Two arrays of `count` residues, or a message and 0. */
static int two_rows(size_t count, uint64_t** first, uint64_t** second) {
    *first = malloc(count * sizeof **first);
    *second = malloc(count * sizeof **second);
    if (!*first || !*second) {
        fprintf(stderr, "out of memory\n");
        return 0;
    }
    return 1;
}

#endif
