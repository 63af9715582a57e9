"""System.iterate(): the program's own run, the double iteration, from Python: the
terms the report prints and its memory figure, on the examples and on random systems,
the same bits on every thread count."""

import random
import re
import struct

import pytest

import kelvorant
from conftest import EXAMPLES, report_series_line, run_program

_PRINTED_TERM = re.compile(r"([+-]?(?:[0-9.]+e[+-][0-9]+|inf|nan))\*t\^(-?\d+)(?:\*w\^-?\d+)?")


def printed_coefficient(value):
    """A double as the report prints it: "%.6e" with three exponent digits."""
    if value != value:
        return "nan"
    if value in (float("inf"), float("-inf")):
        return "inf" if value > 0 else "-inf"
    mantissa, exponent = f"{value:.6e}".split("e")
    return f"{mantissa}e{exponent[0]}{int(exponent[1:]):03d}"


def program_run(path, iterations, tmp_path, threads=1):
    """The printed terms (coefficient text, exponent) and the .se memory figure."""
    status, output, errors = run_program("--threads", threads, path, iterations, "run",
                                         cwd=tmp_path)
    assert status == 0, errors
    line = report_series_line(output)
    terms = [(match.group(1).lstrip("+"), int(match.group(2)))
             for match in _PRINTED_TERM.finditer(line)]
    assert "".join(m.group(0) for m in _PRINTED_TERM.finditer(line)) == line or line == "0"
    report = (tmp_path / "run.se").read_text()
    memory = int(re.search(r"Used Memory for data structures\[byte\]: (\d+)", report).group(1))
    return terms, memory


def bits(terms):
    return [(exponent, struct.pack("<d", coefficient)) for exponent, coefficient in terms]


def expect_the_programs(system, path, iterations, tmp_path):
    printed, memory = program_run(path, iterations, tmp_path)
    result = system.iterate(iterations)
    assert [(printed_coefficient(c), e) for e, c in result.terms] == printed
    assert result.memory == memory
    for exponent, coefficient in result.terms:
        if exponent >= 0:
            assert struct.pack("<d", result.series[exponent]) == struct.pack("<d", coefficient)
    assert len(result.series) == 1 + max([e for e, _ in result.terms if e >= 0], default=-1)
    return result


@pytest.mark.parametrize("name, iterations", [("small.gf", 0), ("small.gf", 2), ("small.gf", 7),
                                              ("domino4.gf", 9), ("domino4.gf", 40)])
def test_the_examples_give_the_programs_series_and_memory(name, iterations, tmp_path):
    expect_the_programs(kelvorant.System.read(EXAMPLES / name), EXAMPLES / name, iterations,
                        tmp_path)


def test_domino4_counts_as_floats():
    result = kelvorant.System.read(EXAMPLES / "domino4.gf").iterate(9)
    assert result.series == [1.0, 1.0, 5.0, 11.0, 36.0, 95.0, 281.0, 781.0, 2245.0, 6336.0]
    assert result.memory == 22568


def random_system_text(seed):
    """A dense-ish random system: any signs, zero and repeated exponents, a w factor."""
    generator = random.Random(seed)
    unknowns = generator.randint(1, 14)
    kind = generator.choice(["d 0", "t 4", "t 2"])
    lines = [f"{kind} {unknowns}"]
    for row in range(1, unknowns + 1):
        for column in range(1, unknowns + 1):
            if generator.random() < 0.4:
                terms = "".join(f"({generator.randint(0, 3)},{generator.randint(-3, 4)})"
                                for _ in range(generator.randint(1, 3)))
                lines.append(f"{row} {column} {terms}")
    return "\n".join(lines) + "\n"


@pytest.mark.parametrize("seed", range(8))
def test_random_systems_give_the_programs_series_and_memory(seed, tmp_path):
    path = tmp_path / "random.gf"
    path.write_text(random_system_text(seed))
    system = kelvorant.System.read(path)
    result = expect_the_programs(system, path, 3 + seed, tmp_path)
    assert bits(system.iterate(3 + seed, threads=3).terms) == bits(result.terms)


def test_every_thread_count_gives_the_same_bits_and_memory(domino_system, tmp_path):
    path = domino_system(8)
    system = kelvorant.System.read(path)
    one = expect_the_programs(system, path, 30, tmp_path)
    for threads in (2, 5, 16):
        other = system.iterate(30, threads=threads)
        assert bits(other.terms) == bits(one.terms)
        assert other.memory == one.memory


@pytest.mark.parametrize(
    "iterations, threads, error",
    [(-1, None, ValueError), (2**31, None, ValueError), (2.0, None, TypeError),
     (True, None, TypeError), (3, 0, ValueError), (3, "2", TypeError)],
)
def test_arguments_out_of_range_or_of_the_wrong_type(iterations, threads, error):
    with pytest.raises(error):
        kelvorant.System.read(EXAMPLES / "small.gf").iterate(iterations, threads=threads)
