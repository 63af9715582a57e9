"""The module's series and closed forms against the command line's of the same build."""

import decimal

import pytest

import kelvorant
from conftest import (
    EXAMPLES,
    closed_form_of_text,
    report_series_line,
    run_program,
    series_of_text,
)


def command_line_series(path, order, tmp_path):
    status, output, errors = run_program("--exact", "--order", order, path, "auto", "r", cwd=tmp_path)
    assert status == 0, errors
    return series_of_text(report_series_line(output), order)


def command_line_closed_form(path, tmp_path):
    status, output, errors = run_program("--rational", path, "auto", "r", cwd=tmp_path)
    assert status == 0, errors
    return closed_form_of_text(report_series_line(output))


@pytest.mark.parametrize("name", ["domino4.gf", "small.gf"])
@pytest.mark.parametrize("order", [0, 1, 12, 40])
def test_series_of_the_examples_is_the_command_lines(name, order, tmp_path):
    path = EXAMPLES / name
    series = kelvorant.System.read(path).series(order)
    assert series == command_line_series(path, order, tmp_path)
    assert len(series) == order + 1
    assert all(type(c) is int for c in series)


def test_domino4_series_and_closed_form_as_counted():
    system = kelvorant.System.read(EXAMPLES / "domino4.gf")
    assert system.series(12) == [1, 1, 5, 11, 36, 95, 281, 781, 2245, 6336, 18061, 51205, 145601]
    assert system.rational() == ([1, 0, -1], [1, -1, -5, -1, 1])


@pytest.mark.parametrize("name", ["domino4.gf", "small.gf"])
def test_closed_form_of_the_examples_is_the_command_lines(name, tmp_path):
    path = EXAMPLES / name
    numerator, denominator = kelvorant.System.read(path).rational()
    assert (numerator, denominator) == command_line_closed_form(path, tmp_path)
    assert denominator[0] == 1


@pytest.mark.parametrize("width, order", [(2, 30), (3, 30), (5, 60), (10, 300)])
def test_domino_strips_with_zero_terms_and_big_counts(width, order, domino_system, tmp_path):
    # Odd widths have no tiling of odd length: the zeros stand in the list.
    path = domino_system(width)
    series = kelvorant.System.read(path).series(order)
    assert series == command_line_series(path, order, tmp_path)
    if width % 2 == 1:
        assert all(c == 0 for c in series[1::2])
    if width == 10:
        assert series[300] > 2**200  # Python ints of any size


def test_closed_form_expands_to_the_series(domino_system):
    system = kelvorant.System.read(domino_system(6))
    numerator, denominator = system.rational()
    order = 60
    series = system.series(order)
    # Q·x1 = P, term by term up to the order.
    for n in range(order + 1):
        product = sum(denominator[k] * series[n - k] for k in range(min(n, len(denominator) - 1) + 1))
        assert product == (numerator[n] if n < len(numerator) else 0)


def test_every_thread_count_gives_the_same_series(domino_system):
    system = kelvorant.System.read(domino_system(9))
    one = system.series(150, threads=1)
    assert system.series(150, threads=3) == one
    assert system.series(150, threads=8) == one
    assert system.series(150) == one
    assert system.rational(threads=1) == system.rational(threads=4)


def test_system_shape_and_text():
    system = kelvorant.System.read(EXAMPLES / "small.gf")
    assert (system.unknowns, system.records) == (2, 3)
    assert system.text == (EXAMPLES / "small.gf").read_bytes()
    same = kelvorant.System.from_text(system.text.decode(), "other.gf")
    assert same.series(20) == system.series(20)
    assert "small.gf" in repr(system)


def test_version_is_the_programs(tmp_path):
    status, output, _ = run_program("--version", cwd=tmp_path)
    assert status == 0
    assert output == f"kelvorant {kelvorant.__version__}\n"


def command_line_growth(path, tmp_path):
    """(rate, period, constants) of the --rational report's growth lines."""
    status, output, errors = run_program("--rational", path, "auto", "r", cwd=tmp_path)
    assert status == 0, errors
    lines = {}
    for line in output.splitlines():
        key, _, value = line.partition(": ")
        lines[key] = value
    constants = lines.get("Leading constant") or lines.get("Leading constants", "")
    values = tuple(part.split(" (n = ")[0] for part in constants.split(", ")) if constants else ()
    return lines["Growth rate"], int(lines["Period"]), values


@pytest.mark.parametrize("width", [2, 3, 4, 7])
def test_growth_is_the_command_lines(width, domino_system, tmp_path):
    path = domino_system(width)
    growth = kelvorant.System.read(path).growth()
    assert (growth.rate, growth.period, growth.constants) == command_line_growth(path, tmp_path)
    assert growth.pole_order == 1
    assert len(growth.constants) == growth.period


def test_growth_of_the_width_4_strip_and_of_a_polynomial():
    growth = kelvorant.System.read(EXAMPLES / "domino4.gf").growth()
    assert growth == kelvorant.Growth(
        "2.84053619409495253305113106652", 1, 1, ("0.527474329166618040218681968581",))
    assert abs(decimal.Decimal(growth.rate) ** 4 - decimal.Decimal(growth.rate) ** 3
               - 5 * decimal.Decimal(growth.rate) ** 2 - decimal.Decimal(growth.rate) + 1) < 1e-20
    nilpotent = kelvorant.System.from_text("t 4 2\n1 2 (1,3)\n2 2 (2,-2)\n", "nil.gf")
    assert nilpotent.rational() == ([1], [1])
    assert nilpotent.growth() == kelvorant.Growth("0", 0, 0, ())
