#!/usr/bin/env python3
"""Checks a closed form against the exact series: the fraction P/Q of a --rational
report (RATIONAL.se), expanded to 2*max(deg P, deg Q) + 10 terms, against the series
of an --exact --order report (EXACT.se) of at least that many terms.

usage: check_closed_form.py RATIONAL.se EXACT.se
Prints 'ok: N terms agree' and exits 0, or names the first difference and exits 1."""
import re
import sys

sys.set_int_max_str_digits(0) if hasattr(sys, "set_int_max_str_digits") else None


def polynomial(text):
    text = text.strip()
    if text.startswith("(") and text.endswith(")"):
        text = text[1:-1]
    coefficients = {}
    for sign, magnitude, power in re.findall(r"([+-]?)(\d+\*?)?(t(?:\^\d+)?)?", text):
        if not magnitude and not power:
            continue
        value = int(magnitude.rstrip("*")) if magnitude else 1
        exponent = 0 if not power else (1 if power == "t" else int(power[2:]))
        coefficients[exponent] = coefficients.get(exponent, 0) + (-value if sign == "-" else value)
    degree = max(coefficients) if coefficients else 0
    return [coefficients.get(i, 0) for i in range(degree + 1)]


def report_line(path):
    lines = open(path).read().splitlines()
    start = lines.index("The series expansion of the generating function is:")
    return next(line for line in lines[start + 1:] if line.strip())


def main():
    fraction = report_line(sys.argv[1])
    numerator, _, denominator = fraction.partition(")/(") if ")/(" in fraction else (
        fraction.partition("/") if "/" in fraction else (fraction, "", "1"))
    p = polynomial(numerator + (")" if ")/(" in fraction else ""))
    q = polynomial(("(" if ")/(" in fraction else "") + denominator)
    count = 2 * max(len(p) - 1, len(q) - 1) + 10
    series = [0] * count
    for coefficient, exponent in re.findall(r"([+-]?\d+)\*t\^(\d+)", report_line(sys.argv[2])):
        if int(exponent) < count:
            series[int(exponent)] = int(coefficient)
    expanded = []
    for n in range(count):
        value = (p[n] if n < len(p) else 0) - sum(q[i] * expanded[n - i]
                                                  for i in range(1, min(n, len(q) - 1) + 1))
        expanded.append(value)  # q[0] == 1
    for n in range(count):
        if expanded[n] != series[n]:
            print(f"differ at t^{n}")
            return 1
    print(f"ok: {count} terms agree (deg P = {len(p) - 1}, deg Q = {len(q) - 1})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
