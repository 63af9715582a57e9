/* The plain broken-profile count of the monomer-dimer tilings of the W x n
 * rectangles, as a careful user writes it by hand: one thread, a dense array of
 * 2^W masks, one prime at a time (the largest primes below 2^62), pushing each
 * mask's value to the masks it leads to at each cell.
 *
 * usage: cells_peer W N PRIMES    prints "p n a(n) mod p" for n = 0..N, each prime */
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

int main(int argc, char** argv) {
    if (argc != 4) { fprintf(stderr, "usage: cells_peer W N PRIMES\n"); return 2; }
    const int w = atoi(argv[1]), n = atoi(argv[2]), primes = atoi(argv[3]);
    const size_t masks = (size_t)1 << w;
    uint64_t* cur = malloc(masks * sizeof *cur);
    uint64_t* nxt = malloc(masks * sizeof *nxt);
    if (!cur || !nxt) { fprintf(stderr, "out of memory\n"); return 1; }
    uint64_t p = ((uint64_t)1 << 62) - 1;
    for (int k = 0; k < primes; ++k, --p) {
        while (!is_prime(p)) --p;
        for (size_t m = 0; m < masks; ++m) cur[m] = 0;
        cur[0] = 1;
        printf("%llu 0 1\n", (unsigned long long)p);
        for (int column = 1; column <= n; ++column) {
            for (int row = 0; row < w; ++row) {
                const size_t bit = (size_t)1 << row, below = bit << 1;
                for (size_t m = 0; m < masks; ++m) nxt[m] = 0;
                for (size_t m = 0; m < masks; ++m) {
                    const uint64_t v = cur[m];
                    if (v == 0) continue;
                    if (m & bit) {  /* covered from the column before */
                        nxt[m & ~bit] = add_mod(nxt[m & ~bit], v, p);
                        continue;
                    }
                    nxt[m] = add_mod(nxt[m], v, p);              /* a monomer */
                    nxt[m | bit] = add_mod(nxt[m | bit], v, p);  /* a dimer along */
                    if (row + 1 < w && !(m & below))              /* a dimer across */
                        nxt[m | below] = add_mod(nxt[m | below], v, p);
                }
                uint64_t* t = cur; cur = nxt; nxt = t;
            }
            printf("%llu %d %llu\n", (unsigned long long)p, column, (unsigned long long)cur[0]);
        }
    }
    free(cur);
    free(nxt);
    return 0;
}
