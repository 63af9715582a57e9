#!/usr/bin/python3
"""exact_iterate: the fixed-point iteration x <- e + A(t) x over the integers,
truncated at an order N, in plain Python: what a user would write to get exact
counts without kelvorant --exact.

Every component is a dense list of N + 1 Python integers, the coefficients of
t^0 .. t^N; terms of higher degree are dropped in every intermediate. Exponents
must be non-negative. With ITERATIONS "auto", the run takes just enough
iterations for t^0 .. t^N to be final: with m the smallest exponent of A(t)
(m >= 1), the terms below (K + 1) m no longer change after K iterations, so
K = floor(N / m).

usage: exact_iterate.py FILE.gf ITERATIONS|auto N
  stdout: the nonzero terms of x1, one "exponent coefficient" line each
  stderr: the sizes and "iteration time [seconds]: S" (the iterations alone)
"""

import sys
import time

from gf_system import print_terms, read_system


def rows_of(unknowns, records, order):
    """Per row, its entries (column, [(e, c)]) with terms above the order and
    zero coefficients left out."""
    rows = [[] for _ in range(unknowns)]
    for row, column, terms in records:
        kept = [(e, c) for e, c in terms if e <= order and c != 0]
        if kept:
            rows[row].append((column, kept))
    return rows


def smallest_exponent(records):
    exponents = [e for _, _, terms in records for e, c in terms if c != 0]
    return min(exponents) if exponents else None


def next_component(first_row, entries, x, top, order):
    """e_i + sum over the row's entries of x_column * A_entry, truncated."""
    acc = [0] * (order + 1)
    if first_row:
        acc[0] = 1
    for column, terms in entries:
        xc = x[column]
        highest = top[column]
        if highest < 0:
            continue
        for e, c in terms:
            end = min(highest + e, order) + 1
            acc[e:end] = [a + c * b for a, b in zip(acc[e:end], xc)]
    return acc


def highest_degree(coefficients):
    for d in range(len(coefficients) - 1, -1, -1):
        if coefficients[d]:
            return d
    return -1


def iterate(unknowns, rows, iterations, order):
    x = [[0] * (order + 1) for _ in range(unknowns)]
    x[0][0] = 1
    top = [-1] * unknowns  # highest nonzero degree of each component, -1 for zero
    top[0] = 0
    for _ in range(iterations):
        x = [next_component(i == 0, rows[i], x, top, order) for i in range(unknowns)]
        top = [highest_degree(component) for component in x]
    return x[0]


def main():
    if hasattr(sys, "set_int_max_str_digits"):
        sys.set_int_max_str_digits(0)  # counts of thousands of digits print in full
    if len(sys.argv) != 4:
        sys.exit("usage: exact_iterate.py FILE.gf ITERATIONS|auto N")
    _, _, unknowns, records = read_system(sys.argv[1])
    order = int(sys.argv[3])
    m = smallest_exponent(records)
    if m is not None and m < 0:
        sys.exit("exact_iterate.py: a coefficient has a negative exponent")
    if sys.argv[2] == "auto":
        if m is None or m <= 0:
            sys.exit("exact_iterate.py: 'auto' needs every exponent of A(t) to be positive")
        iterations = order // m
    else:
        iterations = int(sys.argv[2])
    unknowns = max(unknowns, 1)
    rows = rows_of(unknowns, records, order)
    start = time.perf_counter()
    x1 = iterate(unknowns, rows, iterations, order)
    seconds = time.perf_counter() - start
    print_terms((d, c) for d, c in enumerate(x1) if c)
    print(f"unknowns {unknowns} records {len(records)} iterations {iterations} order {order}\n"
          f"iteration time [seconds]: {seconds:.3f}", file=sys.stderr)


if __name__ == "__main__":
    main()
