/* The plain broken-profile count of the monomer-dimer coverings of a board, as a
 * careful user writes it by hand for the bench: the board's bounding box of width W
 * swept row by row, cell by cell, one thread, a dense array of 2^W profiles, one
 * prime at a time (the largest primes below 2^62); a cell off the board is one no
 * tile may cover.
 *
 * usage: boards_peer BOARD PRIMES    prints "p count mod p" for each prime */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "peer_primes.h"

enum { most = 64 };
static char cell[most][most + 2];
static int rows, width;

static int on_board(int r, int c) {
    return r >= 0 && r < rows && c >= 0 && c < width && cell[r][c] == '#';
}

static int read_board(const char* path) {
    FILE* in = fopen(path, "r");
    char line[4096];
    if (!in) return 0;
    while (fgets(line, sizeof line, in) && rows < most) {
        if (line[0] == ';') continue;
        size_t n = strcspn(line, "\r\n");
        if (n > most) n = most;
        memcpy(cell[rows], line, n);
        if ((int)n > width) width = (int)n;
        ++rows;
    }
    fclose(in);
    return width > 0;
}

int main(int argc, char** argv) {
    if (argc != 3 || !read_board(argv[1])) {
        fprintf(stderr, "usage: boards_peer BOARD PRIMES\n");
        return 2;
    }
    const int primes = atoi(argv[2]);
    const size_t masks = (size_t)1 << width;
    uint64_t *cur = NULL, *nxt = NULL;
    if (!two_rows(masks, &cur, &nxt)) return 1;
    uint64_t p = (uint64_t)1 << 62;
    for (int k = 0; k < primes; ++k) {
        p = start_run(p, cur, masks);
        /* bit c of a profile: the cell of column c in the next row is covered (c before
         * the current column) or the cell of the current row (c from it on) is. */
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < width; ++c) {
                const size_t bit = (size_t)1 << c, right = bit << 1;
                for (size_t m = 0; m < masks; ++m) nxt[m] = 0;
                for (size_t m = 0; m < masks; ++m) {
                    const uint64_t v = cur[m];
                    if (v == 0) continue;
                    if (!on_board(r, c) || (m & bit)) {  /* off the board, or covered */
                        if (on_board(r, c) || !(m & bit))
                            nxt[m & ~bit] = add_mod(nxt[m & ~bit], v, p);
                        continue;
                    }
                    nxt[m] = add_mod(nxt[m], v, p);  /* a monomer */
                    if (on_board(r + 1, c))          /* a dimer down */
                        nxt[m | bit] = add_mod(nxt[m | bit], v, p);
                    if (on_board(r, c + 1) && !(m & right)) { /* a dimer to the right */
                        nxt[m | right] = add_mod(nxt[m | right], v, p);
                    }
                }
                uint64_t* t = cur; cur = nxt; nxt = t;
            }
        }
        printf("%llu %llu\n", (unsigned long long)p, (unsigned long long)cur[0]);
    }
    free(cur);
    free(nxt);
    return 0;
}
