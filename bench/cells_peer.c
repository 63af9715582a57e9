/* The plain broken-profile count of the monomer-dimer tilings of the W x n
 * rectangles, as a careful user writes it by hand: one thread, a dense array of
 * 2^W masks, one prime at a time (the largest primes below 2^62), pushing each
 * mask's value to the masks it leads to at each cell.
 *
 * usage: cells_peer W N PRIMES    prints "p n a(n) mod p" for n = 0..N, each prime */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "peer_primes.h"

int main(int argc, char** argv) {
    if (argc != 4) { fprintf(stderr, "usage: cells_peer W N PRIMES\n"); return 2; }
    const int w = atoi(argv[1]), n = atoi(argv[2]), primes = atoi(argv[3]);
    const size_t masks = (size_t)1 << w;
    uint64_t *cur = NULL, *nxt = NULL;
    if (!two_rows(masks, &cur, &nxt)) return 1;
    uint64_t p = (uint64_t)1 << 62;
    for (int k = 0; k < primes; ++k) {
        p = start_run(p, cur, masks);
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
