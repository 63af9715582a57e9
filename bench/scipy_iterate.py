#!/usr/bin/python3
"""scipy_iterate: the fixed-point iteration x <- e + A(t) x, K times from x = e,
written the way a numpy/scipy user would write it instead of running kelvorant.

A(t) = sum over e of t^e A_e, one sparse matrix A_e (CSR) per exponent that
occurs; x is a dense array with one row per unknown and one column per degree,
covering only the degrees that can be nonzero (from the lowest to the highest
nonzero column), so each product A_e @ x multiplies only those columns. No
truncation: the degree range grows with the iterations.

usage: scipy_iterate.py FILE.gf K
  stdout: the terms of x1, one "exponent coefficient" line each, ascending
  stderr: the sizes and "iteration time [seconds]: S" (the iterations alone)
"""

import os
import sys
import time

import numpy as np
import scipy.sparse

from gf_system import print_terms, read_system


def exponent_matrices(unknowns, records):
    """[(e, A_e)] in ascending e, A_e holding the coefficients of t^e."""
    triples = {}
    for row, column, terms in records:
        for e, c in terms:
            if c != 0:
                rows, columns, values = triples.setdefault(e, ([], [], []))
                rows.append(row)
                columns.append(column)
                values.append(float(c))
    return [(e, scipy.sparse.csr_matrix((v, (r, c)), shape=(unknowns, unknowns)))
            for e, (r, c, v) in sorted(triples.items())]


def trimmed(y, lo):
    """y without its leading and trailing all-zero degree columns."""
    present = np.flatnonzero(y.any(axis=0))
    if present.size == 0:
        return y[:, :0].copy(), 0
    return np.ascontiguousarray(y[:, present[0]:present[-1] + 1]), lo + int(present[0])


def iterate(unknowns, matrices, iterations):
    """x after the iterations: (array, lo), column j holding the coefficients of t^(lo + j)."""
    x = np.zeros((unknowns, 1))
    x[0, 0] = 1.0
    lo = 0
    exponents = [e for e, _ in matrices]
    for _ in range(iterations):
        width = x.shape[1]
        if width == 0 or not matrices:
            new_lo, new_hi = 0, 0
        else:
            new_lo = min(0, lo + exponents[0])
            new_hi = max(0, lo + width - 1 + exponents[-1])
        y = np.zeros((unknowns, new_hi - new_lo + 1))
        y[0, -new_lo] = 1.0
        if width:
            for e, a in matrices:
                offset = lo + e - new_lo
                y[:, offset:offset + width] += a @ x
        x, lo = trimmed(y, new_lo)
    return x, lo


def keep_freed_arrays_in_the_heap():
    """Restarts the script with glibc's malloc told to keep big blocks in its
    heap. By default every array of more than a few megabytes (each product
    A_e @ x, each new x) is a fresh mapping from the system, whose pages fault
    in one by one when first written: on the width-13 strip that doubles the
    iteration time."""
    if "MALLOC_MMAP_THRESHOLD_" not in os.environ:
        os.environ["MALLOC_MMAP_THRESHOLD_"] = str(1 << 30)
        os.environ["MALLOC_TRIM_THRESHOLD_"] = str(1 << 31)
        os.execv(sys.executable, [sys.executable] + sys.argv)


def main():
    keep_freed_arrays_in_the_heap()
    if len(sys.argv) != 3:
        sys.exit("usage: scipy_iterate.py FILE.gf K")
    _, _, unknowns, records = read_system(sys.argv[1])
    iterations = int(sys.argv[2])
    unknowns = max(unknowns, 1)
    matrices = exponent_matrices(unknowns, records)
    start = time.perf_counter()
    with np.errstate(over="ignore"):  # coefficients past 1.8e308 become inf, as in kelvorant
        x, lo = iterate(unknowns, matrices, iterations)
    seconds = time.perf_counter() - start
    x1 = x[0]
    print_terms((lo + j, repr(float(x1[j]))) for j in np.flatnonzero(x1))
    print(f"unknowns {unknowns} records {len(records)} iterations {iterations}\n"
          f"iteration time [seconds]: {seconds:.3f}", file=sys.stderr)


if __name__ == "__main__":
    main()
