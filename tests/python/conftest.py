"""What the tests of the Python package share: the command line and the domino-strip
generator of the same build (named by CTest in the environment), and readers of the
command line's series and closed-form text."""

import os
import re
import subprocess
from pathlib import Path

import pytest

SOURCE = Path(__file__).resolve().parents[2]
BUILD = SOURCE / "build" / "release"


def _tool(variable, default):
    return Path(os.environ.get(variable, str(BUILD / default)))


# Where the build puts the programs, below its folder.
PROGRAM_IN_BUILD = "src/programs/kelvorant/kelvorant"
DOMINO_IN_BUILD = "bench/kelvorant-domino"
TILES_IN_BUILD = "src/programs/tiles/kelvorant-tiles"

PROGRAM = _tool("KELVORANT_EXECUTABLE", PROGRAM_IN_BUILD)
DOMINO = _tool("KELVORANT_DOMINO_GENERATOR", DOMINO_IN_BUILD)
TILES = _tool("KELVORANT_TILES_GENERATOR", TILES_IN_BUILD)
EXAMPLES = SOURCE / "examples"


def run_program(*arguments, cwd):
    """Runs the command line; returns (status, standard output, standard error)."""
    done = subprocess.run(
        [str(PROGRAM), *map(str, arguments)],
        cwd=cwd,
        stdin=subprocess.DEVNULL,
        capture_output=True,
        text=True,
    )
    return done.returncode, done.stdout, done.stderr


def report_series_line(output):
    """The series line of a console report: the line after the heading."""
    lines = output.splitlines()
    heading = lines.index("The series expansion of the generating function is:")
    return lines[heading + 2]


_TERM = re.compile(r"([+-]?\d+)\*t\^(\d+)(?:\*w\^-?\d+)?")


def series_of_text(text, order):
    """The coefficients 0..order of an exact series text such as 1*t^0*w^0+5*t^2*w^2."""
    coefficients = [0] * (order + 1)
    position = 0
    for match in _TERM.finditer(text):
        assert match.start() == position, f"unexpected text at {position} of {text!r}"
        position = match.end()
        exponent = int(match.group(2))
        if exponent <= order:
            coefficients[exponent] = int(match.group(1))
    assert position == len(text), f"unexpected text at {position} of {text!r}"
    return coefficients


_MONOMIAL = re.compile(r"([+-]?)(\d*)(\*?t(?:\^(\d+))?)?")


def polynomial_of_text(text):
    """Ascending coefficients of a polynomial text such as 1-t-5*t^2+t^4."""
    coefficients = {}
    position = 0
    while position < len(text):
        match = _MONOMIAL.match(text, position)
        assert match and match.end() > position, f"unexpected text at {position} of {text!r}"
        sign, digits, power, exponent = match.groups()
        value = int(digits) if digits else 1
        degree = 0 if not power else int(exponent) if exponent else 1
        coefficients[degree] = -value if sign == "-" else value
        position = match.end()
    return [coefficients.get(d, 0) for d in range(max(coefficients) + 1)]


def closed_form_of_text(text):
    """(P, Q) of a closed form's text such as (1-t^2)/(1-t-5*t^2-t^3+t^4) or 1."""
    numerator, _, denominator = text.partition("/")
    return polynomial_of_text(numerator.strip("()")), polynomial_of_text(denominator.strip("()") or "1")


@pytest.fixture
def domino_system(tmp_path):
    """Writes the domino strip of the given width with the build's generator."""

    def make(width):
        path = tmp_path / f"domino{width}.gf"
        subprocess.run([str(DOMINO), str(width), str(path)], check=True, capture_output=True)
        return path

    return make
