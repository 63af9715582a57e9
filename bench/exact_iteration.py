#!/usr/bin/env python3
"""The exact iteration in plain Python integers, to compare kelvorant --exact with.

usage: exact_iteration.py FILE.gf ORDER [ITERATIONS]

Reads the system (the kind character, the w factor, the number of unknowns, then
"row column (e,c)(e,c)..." records), starts from x = e and runs x <- e + A(t) x with
every component a dense list of the coefficients of t^0 .. t^ORDER (so exponents must
be whole numbers from 0 up), ITERATIONS times (by default ORDER / m, m the smallest
exponent of A, the count after which t^0 .. t^ORDER are final). Prints the time of
the iteration and x1's coefficient of t^ORDER.
"""
import re
import sys
import time


def read_system(path):
    text = open(path).read()
    fields = text[1:].split()
    unknowns = max(1, int(fields[1]))
    rows = [[] for _ in range(unknowns)]
    for at in range(2, len(fields) - 2, 3):
        row, column, token = int(fields[at]), int(fields[at + 1]), fields[at + 2]
        terms = {}
        for exponent, coefficient in re.findall(r"\((-?\d+),(-?\d+)", token):
            terms[int(exponent)] = terms.get(int(exponent), 0) + int(coefficient)
        rows[row - 1].append((column - 1, [(e, c) for e, c in sorted(terms.items()) if c]))
    return rows


def iterate(rows, order, iterations):
    size = order + 1
    x = [[0] * size for _ in rows]
    x[0][0] = 1
    for _ in range(iterations):
        following = []
        for index, entries in enumerate(rows):
            total = [0] * size
            if index == 0:
                total[0] = 1
            for column, terms in entries:
                source = x[column]
                for exponent, coefficient in terms:
                    for n in range(size - exponent):
                        if source[n]:
                            total[n + exponent] += coefficient * source[n]
            following.append(total)
        x = following
    return x[0]


def main():
    rows = read_system(sys.argv[1])
    order = int(sys.argv[2])
    smallest = min(e for entries in rows for _, terms in entries for e, _ in terms)
    if smallest < 0:
        sys.exit("exponents below 0 do not fit the dense lists")
    iterations = int(sys.argv[3]) if len(sys.argv) > 3 else order // max(smallest, 1)
    start = time.perf_counter()
    x1 = iterate(rows, order, iterations)
    seconds = time.perf_counter() - start
    print(f"python iterations {iterations} order {order} seconds {seconds:.3f}")
    print(f"t^{order}: {x1[order]}")


if __name__ == "__main__":
    main()
