#!/usr/bin/python3
"""compare_series: checks that two runs printed the same x1.

Each file is either a list of "exponent coefficient" lines (the floor
iterate_ref.c, scipy_iterate.py, exact_iterate.py) or a kelvorant console log,
whose series line follows "The series expansion of the generating function
is:" (coefficients "%e" with seven digits, or decimal integers with --exact).

usage: compare_series.py [--rel TOLERANCE] [--exact] EXPECTED ACTUAL
  Prints "ok (N terms)" when both hold the same exponents and every pair of
  coefficients agrees (exactly with --exact; otherwise within the relative
  tolerance, default 1e-6, infinities equal when of the same sign), else what
  differs first; exit status 0 when they agree, 1 when not, 2 when a file
  holds no series.
"""

import argparse
import math
import re
import sys

SERIES_HEADER = "The series expansion of the generating function is:"
KELVORANT_TERM = re.compile(
    r"([-+]?(?:inf|nan|\d+(?:\.\d*)?(?:e[-+]?\d+)?))\*t\^(-?\d+)(?:\*w\^-?\d+)?")


def kelvorant_series(lines, number):
    for i, line in enumerate(lines):
        if line.strip() == SERIES_HEADER:
            following = [text.strip() for text in lines[i + 1:] if text.strip()]
            if not following:
                return None
            if following[0] == "0":
                return {}
            return {int(e): number(c) for c, e in KELVORANT_TERM.findall(following[0])}
    return None


def read_series(path, number):
    """{exponent: coefficient}, or None when the file holds no series."""
    try:
        with open(path, encoding="latin-1") as stream:
            lines = stream.read().splitlines()
    except OSError:
        return None
    found = kelvorant_series(lines, number)
    if found is not None:
        return found
    series = {}
    for line in lines:
        fields = line.split()
        if len(fields) != 2:
            return None
        series[int(fields[0])] = number(fields[1])
    return series


def agree(a, b, tolerance):
    if isinstance(a, int) and isinstance(b, int):
        return a == b
    if math.isnan(a) or math.isnan(b):
        return math.isnan(a) and math.isnan(b)
    if math.isinf(a) or math.isinf(b):
        return a == b
    return abs(a - b) <= tolerance * max(abs(a), abs(b))


def first_difference(expected, actual, tolerance):
    for e in sorted(set(expected) | set(actual)):
        if e not in expected or e not in actual:
            return f"t^{e} only in {'actual' if e in actual else 'expected'}"
        if not agree(expected[e], actual[e], tolerance):
            return f"t^{e}: {expected[e]} against {actual[e]}"
    return None


def main():
    parser = argparse.ArgumentParser(description="Checks that two runs printed the same x1.")
    parser.add_argument("--rel", type=float, default=1e-6)
    parser.add_argument("--exact", action="store_true")
    parser.add_argument("expected")
    parser.add_argument("actual")
    args = parser.parse_args()
    if hasattr(sys, "set_int_max_str_digits"):
        sys.set_int_max_str_digits(0)
    number = int if args.exact else float
    expected = read_series(args.expected, number)
    actual = read_series(args.actual, number)
    if expected is None or actual is None:
        print("n/a")
        return 2
    difference = first_difference(expected, actual, args.rel)
    if difference:
        print(f"differs at {difference}")
        return 1
    print(f"ok ({len(expected)} terms)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
