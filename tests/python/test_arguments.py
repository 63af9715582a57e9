"""Every integer argument is checked by the package before the core is called: an
int of any size out of its range raises the ValueError that names the argument, the
range and the value; a value that is not an int raises the package's TypeError."""

import pytest

import kelvorant
from conftest import EXAMPLES

DOMINO = ["##"]
LARGEST_WIDTH = kelvorant._core.largest_width
COUNT_WIDTH = kelvorant._core.largest_count_width
COUNT_LENGTH = kelvorant._core.largest_count_length
THREADS = kelvorant._core.largest_threads
SAMPLE_LENGTH = kelvorant._core.longest_sample


def _system():
    return kelvorant.System.read(EXAMPLES / "domino4.gf")


# (the case, the argument's name, its least and largest value, a call with it).
ARGUMENTS = [
    ("count", "width", 1, COUNT_WIDTH, lambda v: kelvorant.count(DOMINO, v, 3)),
    ("count", "length", 0, COUNT_LENGTH, lambda v: kelvorant.count(DOMINO, 2, v)),
    ("squares", "n", 0, COUNT_WIDTH, lambda v: kelvorant.squares(DOMINO, v)),
    ("table", "m", 0, COUNT_WIDTH, lambda v: kelvorant.table(DOMINO, v, 3)),
    ("table", "n", 0, COUNT_LENGTH, lambda v: kelvorant.table(DOMINO, 3, v)),
    ("growth_bounds", "width", 1, COUNT_WIDTH, lambda v: kelvorant.growth_bounds(DOMINO, v)),
    ("entropy", "max_width", 1, LARGEST_WIDTH, lambda v: kelvorant.entropy(DOMINO, v)),
    ("tiles", "width", 1, LARGEST_WIDTH, lambda v: kelvorant.tiles(DOMINO, v)),
    ("sample", "width", 1, LARGEST_WIDTH, lambda v: kelvorant.sample(DOMINO, v, 4)),
    ("sample", "length", 1, SAMPLE_LENGTH, lambda v: kelvorant.sample(DOMINO, 2, v)),
    ("sample", "seed", 0, 2**64 - 1, lambda v: kelvorant.sample(DOMINO, 2, 4, seed=v)),
    ("placements", "width", 1, LARGEST_WIDTH,
     lambda v: kelvorant.placements(DOMINO, cylinder=True, width=v)),
    ("count", "threads", 1, THREADS, lambda v: kelvorant.count(DOMINO, 2, 3, threads=v)),
    ("squares", "threads", 1, THREADS, lambda v: kelvorant.squares(DOMINO, 3, threads=v)),
    ("growth_bounds", "threads", 1, THREADS,
     lambda v: kelvorant.growth_bounds(DOMINO, 2, threads=v)),
    ("entropy", "threads", 1, THREADS, lambda v: kelvorant.entropy(DOMINO, 3, threads=v)),
    ("series", "threads", 1, THREADS, lambda v: _system().series(3, threads=v)),
    ("count", "max_states", 1, 2**64 - 1,
     lambda v: kelvorant.count(DOMINO, 2, 3, max_states=v)),
    ("growth_bounds", "max_states", 1, 2**64 - 1,
     lambda v: kelvorant.growth_bounds(DOMINO, 2, max_states=v)),
    ("series", "order", 0, kelvorant._core.largest_order, lambda v: _system().series(v)),
    ("iterate", "iterations", 0, 2**31 - 1, lambda v: _system().iterate(v)),
]
IDS = [f"{case}-{name}" for case, name, _, _, _ in ARGUMENTS]
# Arguments for which None asks for the default.
NONE_IS_DEFAULT = {"threads", "max_states", "placements-width"}
ROWS = "case, name, least, largest, call"

# The core's calls that an argument checked by the package never reaches.
CORE_CALLS = ["counts", "growth_bounds", "entropy", "tile_system", "sample", "placements",
              "series", "iterate"]


@pytest.fixture
def core_untouched(monkeypatch):
    def refuse(*arguments, **keywords):
        raise AssertionError("the core was called with an argument out of range")

    for call in CORE_CALLS:
        monkeypatch.setattr(kelvorant._core, call, refuse)


def _out_of_range(least, largest):
    """Values just past the range and far past it, past every machine integer too."""
    return [least - 1, largest + 1, 2**63, 2**64, 2**70, -(2**63) - 1, -(2**70)]


@pytest.mark.parametrize(ROWS, ARGUMENTS, ids=IDS)
def test_an_int_of_any_size_out_of_range_names_the_argument_its_range_and_value(
    case, name, least, largest, call, core_untouched
):
    for value in _out_of_range(least, largest):
        if least <= value <= largest:
            continue
        with pytest.raises(ValueError) as raised:
            call(value)
        assert str(raised.value) == (
            f"{name} must be a whole number from {least} to {largest}, not {value}"
        )


@pytest.mark.parametrize(ROWS, ARGUMENTS, ids=IDS)
@pytest.mark.parametrize("value", [2.0, "2", True, None, [2]], ids=repr)
def test_a_value_that_is_not_an_int_raises_the_packages_type_error(
    case, name, least, largest, call, value, core_untouched
):
    if value is None and NONE_IS_DEFAULT & {name, f"{case}-{name}"}:
        return
    with pytest.raises(TypeError) as raised:
        call(value)
    assert str(raised.value) == f"{name} must be an int, not {type(value).__name__}"


@pytest.mark.parametrize(ROWS, ARGUMENTS, ids=IDS)
def test_the_ends_of_each_range_pass_the_check(case, name, least, largest, call):
    # The largest end only where the call stays small with it.
    for value in [least, largest] if name in ("seed", "max_states") else [least]:
        try:
            call(value)
        except kelvorant.KelvorantError:
            pass  # the tile set's own fault, past the check (no tiling of that strip)
