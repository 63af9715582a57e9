"""Reading a ".gf" system for the Python comparison scripts.

A valid file is assumed, as written by kelvorant-domino or kelvorant-random-rows:
the kind character, the w factor and the number of unknowns N, then records
"row column token", the token holding groups "(e,c)", one per term c*t^e.
"""

import re

_GROUP = re.compile(r"\(([-+]?\d*)[^,(]*,([-+]?\d*)")


def _leading_int(text):
    return int(text) if text not in ("", "+", "-") else 0


def parse_token(token):
    """The terms (exponent, coefficient) of a polynomial token, in file order."""
    return [(_leading_int(e), _leading_int(c)) for e, c in _GROUP.findall(token)]


def read_system(path):
    """Returns (kind, w_factor, unknowns, records), records being a list of
    (row, column, terms) with 0-based row and column, in file order."""
    with open(path, "r", encoding="latin-1") as stream:
        text = stream.read()
    kind = text[0]
    fields = text[1:].split()
    w_factor, unknowns = int(fields[0]), int(fields[1])
    terms_of = {}
    records = []
    for i in range(2, len(fields) - 2, 3):
        token = fields[i + 2]
        terms = terms_of.get(token)
        if terms is None:
            terms = terms_of[token] = parse_token(token)
        records.append((int(fields[i]) - 1, int(fields[i + 1]) - 1, terms))
    return kind, w_factor, unknowns, records


def print_terms(terms):
    """Prints (exponent, coefficient) pairs as "exponent coefficient" lines,
    the floor's output format (iterate_ref.c)."""
    print("\n".join(f"{e} {c}" for e, c in terms))
