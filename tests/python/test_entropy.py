"""kelvorant.entropy(): the table, the proven lower bound and the estimate that
kelvorant-tiles --entropy prints, as data; the same for every thread count; its
errors; Ctrl-C during it."""

import math
import os
import re
import signal
import subprocess
import sys
import textwrap
import time

import pytest

import kelvorant
from conftest import SOURCE, TILES

TILE_EXAMPLES = SOURCE / "examples" / "tiles"
DOMINO_ENTROPY = 0.29156090403081878013  # G/pi


def command_line(*arguments, cwd):
    done = subprocess.run(
        [str(TILES), *map(str, arguments)], capture_output=True, text=True, cwd=cwd
    )
    return done.returncode, done.stdout, done.stderr


@pytest.mark.parametrize(
    "name, max_width", [("dominoes.txt", 7), ("monomer-dimers.txt", 6), ("squares-and-monomers.txt", 8)]
)
def test_entropy_is_what_the_command_line_prints(name, max_width, tmp_path, monkeypatch):
    (tmp_path / name).write_bytes((TILE_EXAMPLES / name).read_bytes())
    status, output, errors = command_line(
        "--entropy", max_width, "--svg", "figure.svg", name, cwd=tmp_path
    )
    assert status == 0, errors
    monkeypatch.chdir(tmp_path)
    e = kelvorant.entropy(name, max_width, threads=2)
    assert f"Entropy lower bound: {e.lower_bound}\n" in output
    estimate = re.search(r"\nEntropy estimate: (\S+) \+- (\S+)\n", output)
    assert estimate is not None
    assert abs(float(estimate.group(1)) - e.estimate) <= float(estimate.group(2)) / 10
    printed = re.findall(r"Growth rate: (\S+) \.\. (\S+) \((strip|cylinder)", output)
    ours = [(*row.strip, "strip") for row in e.rows if row.strip is not None]
    ours += [(*row.cylinder, "cylinder") for row in e.rows if row.cylinder is not None]
    assert printed == ours
    assert (tmp_path / "figure.svg").read_text() == e.svg


def test_the_bound_stays_below_the_domino_entropy_and_threads_change_nothing():
    one = kelvorant.entropy(["##"], 10, threads=1, turn=True)
    three = kelvorant.entropy(["##"], 10, threads=3, turn=True)
    assert one == three
    assert one.symmetric
    assert float(one.lower_bound) <= DOMINO_ENTROPY
    assert one.lower_bound_from[1] != 0  # the Calkin–Wilf bound, past the strips'
    assert abs(one.estimate - DOMINO_ENTROPY) <= one.estimate_error
    for row in one.rows:
        low, high = row.strip
        assert float(low) <= float(high)
        assert math.log(float(low)) / row.width <= DOMINO_ENTROPY + 1e-15


def test_a_set_without_a_symmetric_transfer_takes_the_strips_bound():
    e = kelvorant.entropy(["#.\n##"], 6, turn=True)
    assert not e.symmetric
    assert "second row" in e.symmetry_reason
    assert e.lower_bound_from[1] == 0


@pytest.mark.parametrize(
    "arguments, error, text",
    [
        ((["#"], 0), ValueError, "max_width"),
        ((["#"], 65), ValueError, "max_width"),
        ((["#"], "3"), TypeError, "max_width"),
        ((["#"], 3, 0), ValueError, "threads"),
        ((["##\n##"], 1), kelvorant.TileSetError, "no strip of width 1 to 1"),
        ((["#", "##"], 3, None, False, False, [1, -2]), kelvorant.TileSetError, "every weight positive"),
        ((["#x"], 3), kelvorant.TileSetError, "picture 1"),
    ],
)
def test_entropy_errors(arguments, error, text):
    with pytest.raises(error, match=text):
        kelvorant.entropy(*arguments)


# Computes the entropy of dominoes to a width it would take hours to reach, until
# SIGINT comes (between two widths); then checks that the module still works.
INTERRUPTED_ENTROPY = textwrap.dedent(
    """
    import kelvorant

    print("ready", flush=True)
    try:
        kelvorant.entropy(["##"], 40, turn=True, threads=1)
        print("finished", flush=True)
    except KeyboardInterrupt:
        print("interrupted", flush=True)
    print("after", kelvorant.entropy(["#"], 3).lower_bound, flush=True)
    """
)


def test_ctrl_c_during_the_entropy_raises_keyboard_interrupt():
    child = subprocess.Popen(
        [sys.executable, "-c", INTERRUPTED_ENTROPY],
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
        env=os.environ,
    )
    assert child.stdout.readline() == "ready\n"
    time.sleep(0.5)
    child.send_signal(signal.SIGINT)
    output, errors = child.communicate(timeout=600)
    assert child.returncode == 0, (child.returncode, errors)
    # Monomers alone: one tiling of each strip, h = 0 exactly.
    assert output.splitlines() == ["interrupted", "after 0"], errors


def both_ways(tmp_path, pictures, max_width, cylinders):
    """The output of --entropy MAXWIDTH --entropy-cylinders K on the pictures, and
    what entropy() gives for them."""
    (tmp_path / "tiles.txt").write_text("\n\n".join(pictures) + "\n")
    status, output, errors = command_line(
        "--entropy", max_width, "--entropy-cylinders", cylinders, "tiles.txt", cwd=tmp_path
    )
    assert status == 0, errors
    return output, kelvorant.entropy(pictures, max_width, cylinders=cylinders)


def test_both_bounds_and_the_interval_are_what_the_command_line_prints(tmp_path):
    output, e = both_ways(tmp_path, ["##", "#\n#"], 8, 10)
    assert f"Entropy upper bound: {e.upper_bound}\n" in output
    assert e.upper_bound_circumference == 10
    assert f"of the cylinder of circumference {e.upper_bound_circumference} " in output
    low, high = e.interval
    digits = "digit" if e.certain_digits == 1 else "digits"
    assert f"Entropy: [{low}, {high}] ({e.certain_digits} certain {digits})\n" in output
    assert low == e.lower_bound and high == e.upper_bound
    assert float(low) <= DOMINO_ENTROPY <= float(high)
    assert e.upper_bound_absence == ""


@pytest.mark.parametrize(
    "tiles, max_width, turn, reason",
    [
        (["#.\n##"], 6, True, "not known to be symmetric"),
        (["##", "#\n#"], 3, False, "circumference 4 or more was computed"),
    ],
)
def test_where_a_condition_fails_there_is_no_upper_bound(tiles, max_width, turn, reason):
    e = kelvorant.entropy(tiles, max_width, turn=turn)
    assert e.upper_bound is None and e.interval is None and e.certain_digits is None
    assert e.upper_bound_circumference is None
    assert reason in e.upper_bound_absence


def test_the_estimate_of_a_set_of_entropy_zero_covers_zero():
    for tiles in (["##\n##"], ["#\n#"]):
        e = kelvorant.entropy(tiles, 10)
        assert abs(e.estimate) <= e.estimate_error
        assert e.estimate_from[0] == "power in 1/W"


@pytest.mark.parametrize(
    "cylinders, error", [(0, ValueError), (65, ValueError), ("8", TypeError), (2**70, ValueError)]
)
def test_the_cylinders_argument_is_checked(cylinders, error):
    with pytest.raises(error, match="cylinders"):
        kelvorant.entropy(["#"], 3, cylinders=cylinders)


def test_the_cylinders_lower_bound_is_named_where_a_monomer_is_placed(tmp_path):
    output, e = both_ways(tmp_path, ["##\n##", "#"], 8, 14)
    assert e.lower_bound_from_cylinders
    top, below, divisor = e.lower_bound_from
    assert f"Lower bound from: (log λ_{top} - log λ_{below})/{divisor} of the cylinders" in output
    assert f"Entropy lower bound: {e.lower_bound}\n" in output
    assert not kelvorant.entropy(["##", "#\n#"], 8, cylinders=14).lower_bound_from_cylinders
