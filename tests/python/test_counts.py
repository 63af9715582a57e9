"""kelvorant.count, squares, table and growth_bounds: the counts and the growth
interval of kelvorant-tiles --count, --squares, --table and --growth, as Python ints
and decimal strings, against the command line, the published tables, Kasteleyn's
product and the closed form's growth rate."""

import subprocess
import sys
import textwrap
from decimal import Decimal, getcontext

import pytest

import kelvorant
from conftest import SOURCE, TILES

TILE_EXAMPLES = SOURCE / "examples" / "tiles"
MONOMER_DIMERS = ["#", "##"]  # with turn=True


def command_line(*arguments):
    """The standard output of kelvorant-tiles with the arguments, which must succeed."""
    done = subprocess.run([str(TILES), *map(str, arguments)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return done.stdout


def bfile_values(text):
    """The values of the lines "k value", k = 0, 1, ... or 1, 2, ... in order."""
    pairs = [line.split() for line in text.splitlines()]
    first = int(pairs[0][0]) if pairs else 0
    assert [int(k) for k, _ in pairs] == list(range(first, first + len(pairs))), text
    return [int(value) for _, value in pairs]


FLAGS = [(), ("--turn",), ("--mirror", "--cylinder"), ("--turn", "--cylinder")]


@pytest.mark.parametrize("name", ["monomer-dimers.txt", "l-trominoes.txt", "weighted-mixed.txt",
                                  "squares-and-monomers.txt"])
@pytest.mark.parametrize("options", FLAGS)
def test_count_is_what_kelvorant_tiles_count_prints(name, options):
    flags = {option[2:]: True for option in options}
    path = TILE_EXAMPLES / name
    expected = bfile_values(command_line(*options, "--count", 9, path, 4))
    assert kelvorant.count(path, 4, 9, **flags) == expected


@pytest.mark.parametrize("name, options", [("monomer-dimers.txt", ()), ("l-trominoes.txt", ("--turn",)),
                                           ("weighted-mixed.txt", ("--cylinder",))])
def test_squares_and_table_are_what_kelvorant_tiles_prints(name, options):
    flags = {option[2:]: True for option in options}
    path = TILE_EXAMPLES / name
    assert kelvorant.squares(path, 7, **flags) == bfile_values(
        command_line(*options, "--squares", 7, path))
    table = kelvorant.table(path, 4, 6, **flags)
    # --table prints T(m, n) for 1 <= m <= 4, 1 <= n <= 6 by antidiagonals.
    antidiagonals = [table[m][d - m] for d in range(2, 11) for m in range(1, d)
                     if m <= 4 and d - m <= 6]
    assert antidiagonals == bfile_values(command_line(*options, "--table", 4, 6, path))
    assert len(table) == 5 and all(len(row) == 7 for row in table)
    assert table[0] == [1] * 7 and [row[0] for row in table] == [1] * 5


# The first published terms of the squares' tilings: by monomers and dimers, and by
# 1×1 and 2×2 squares.
MONOMER_DIMER_SQUARES = [1, 1, 7, 131, 10012, 2810694, 2989126727, 11945257052321,
                         179788343101980135]
SMALL_SQUARES = [1, 1, 2, 5, 35, 314, 6427, 202841, 12727570, 1355115601, 269718819131]


@pytest.mark.parametrize("tiles, turn, expected", [
    (MONOMER_DIMERS, True, MONOMER_DIMER_SQUARES),
    (TILE_EXAMPLES / "monomer-dimers.txt", False, MONOMER_DIMER_SQUARES),
    (TILE_EXAMPLES / "squares-and-monomers.txt", False, SMALL_SQUARES),
])
def test_squares_reproduce_the_published_tables(tiles, turn, expected):
    assert kelvorant.squares(tiles, len(expected) - 1, turn=turn) == expected


def _pi():
    """π to the context's precision (the decimal module's recipe)."""
    getcontext().prec += 2
    three = Decimal(3)
    last, t, s, n, na, d, da = 0, three, 3, 1, 0, 0, 24
    while s != last:
        last = s
        n, na = n + na, na + 8
        d, da = d + da, da + 32
        t = (t * n) / d
        s += t
    getcontext().prec -= 2
    return +s


def _cos(x):
    getcontext().prec += 2
    i, last, s, fact, num, sign = 0, 0, 1, 1, 1, 1
    while s != last:
        last = s
        i += 2
        fact *= i * (i - 1)
        num *= x * x
        sign *= -1
        s += num / fact * sign
    getcontext().prec -= 2
    return +s


def kasteleyn_count(m, n):
    """The domino tilings of the m × n rectangle: the product over j <= ceil(m/2),
    k <= ceil(n/2) of 4cos²(πj/(m+1)) + 4cos²(πk/(n+1)), rounded."""
    getcontext().prec = 60
    pi = _pi()
    product = Decimal(1)
    for j in range(1, (m + 1) // 2 + 1):
        for k in range(1, (n + 1) // 2 + 1):
            product *= 4 * _cos(pi * j / (m + 1)) ** 2 + 4 * _cos(pi * k / (n + 1)) ** 2
    return int(product.to_integral_value())


def kasteleyn_growth(width):
    """The growth rate of the domino tilings of the width × n rectangles: the product
    over j <= width/2 of a + sqrt(1 + a²), a = cos(πj/(width+1)), to 50 digits."""
    getcontext().prec = 60
    pi = _pi()
    product = Decimal(1)
    for j in range(1, width // 2 + 1):
        a = _cos(pi * j / (width + 1))
        product *= a + (1 + a * a).sqrt()
    return product


def test_domino_counts_are_kasteleyns_product():
    table = kelvorant.table(["##"], 10, 12, turn=True)
    for m in range(1, 11):
        for n in range(1, 13):
            assert table[m][n] == kasteleyn_count(m, n), (m, n)
    assert kelvorant.count(["##"], 8, 8, turn=True)[8] == 12988816
    assert kelvorant.squares(["##"], 16, turn=True)[16] == kasteleyn_count(16, 16)


@pytest.mark.parametrize("width", [2, 4, 6, 8, 10, 12])
def test_domino_growth_bounds_contain_kasteleyns_rate(width):
    low, high = kelvorant.growth_bounds(["##"], width, turn=True)
    assert Decimal(low) <= kasteleyn_growth(width) <= Decimal(high)
    assert len(low) == len(high) and low[:13] == high[:13], (low, high)  # 12 digits certain


@pytest.mark.parametrize("tiles, width, flags", [
    (["##"], 4, {"turn": True}),
    (MONOMER_DIMERS, 3, {"turn": True}),
    (MONOMER_DIMERS, 4, {"turn": True, "cylinder": True}),
    (["#", "##", "#.\n##"], 3, {"turn": True}),
    (TILE_EXAMPLES / "squares-and-monomers.txt", 5, {}),
])
def test_growth_bounds_contain_the_closed_forms_rate_and_are_what_growth_prints(
        tiles, width, flags):
    low, high = kelvorant.growth_bounds(tiles, width, **flags)
    rate = kelvorant.tiles(tiles, width, **flags).growth().rate
    assert Decimal(low) <= Decimal(rate) <= Decimal(high)
    if not isinstance(tiles, list):
        options = [f"--{flag}" for flag in flags]
        printed = command_line(*options, "--growth", tiles, width).splitlines()[0]
        assert printed == f"Growth rate: {low} .. {high}"


def test_threads_never_change_a_count_or_an_interval():
    counts = [kelvorant.count(MONOMER_DIMERS, 9, 30, turn=True, threads=t) for t in (1, 3, 8, None)]
    assert all(c == counts[0] for c in counts)
    tables = [kelvorant.table(MONOMER_DIMERS, 6, 9, turn=True, threads=t) for t in (1, 5)]
    assert tables[0] == tables[1]
    bounds = [kelvorant.growth_bounds(MONOMER_DIMERS, 9, turn=True, threads=t) for t in (1, 4, 16)]
    assert all(b == bounds[0] for b in bounds)


def test_a_set_that_tiles_no_rectangle_of_a_length_gives_zero():
    assert kelvorant.count(["###"], 2, 7, turn=True) == [1, 0, 0, 1, 0, 0, 1, 0]
    assert kelvorant.count(["##"], 3, 5, turn=True) == [1, 0, 3, 0, 11, 0]
    assert kelvorant.count(["#"], 1, 6, weights=[-2]) == [(-2) ** n for n in range(7)]


def test_counts_are_exact_past_any_machine_word():
    count = kelvorant.count(MONOMER_DIMERS, 12, 40, turn=True)
    assert count[40] > 2**400
    assert count == kelvorant.tiles(MONOMER_DIMERS, 12, turn=True).series(40)


# A refusal at the frontier limit names the argument that sets it.
REFUSED_AT_1000 = ("width 12: more than 1000 frontiers; max_states sets the limit (by default "
                   "what the memory holds)")


@pytest.mark.parametrize("call, error, message, path, line", [
    (lambda: kelvorant.count(["#x"], 3, 4), kelvorant.TileSetError,
     "picture 1: '#x' is not a row of '#' and '.'", None, None),
    (lambda: kelvorant.squares([], 4), kelvorant.TileSetError,
     "tiles() needs at least one picture", None, None),
    (lambda: kelvorant.count(MONOMER_DIMERS, 12, 5, turn=True, max_states=1000),
     kelvorant.RunRefusedError, REFUSED_AT_1000, None, None),
    (lambda: kelvorant.table(MONOMER_DIMERS, 12, 12, turn=True, max_states=1000),
     kelvorant.RunRefusedError, REFUSED_AT_1000, None, None),
    (lambda: kelvorant.growth_bounds(MONOMER_DIMERS, 12, turn=True, max_states=1000),
     kelvorant.RunRefusedError, REFUSED_AT_1000, None, None),
    (lambda: kelvorant.growth_bounds(["##", "#"], 3, turn=True, weights=[1, -1]),
     kelvorant.TileSetError,
     "a certified growth rate needs every weight positive, and a tile has weight -1",
     None, None),
    (lambda: kelvorant.growth_bounds(["#\n#"], 3), kelvorant.TileSetError,
     "width 3: the strip has no tiling of positive length, so no growth rate", None, None),
])
def test_each_fault_raises_its_class_with_its_message(call, error, message, path, line):
    with pytest.raises(error) as raised:
        call()
    assert type(raised.value) is error
    assert str(raised.value) == message
    assert (raised.value.path, raised.value.line) == (path, line)


BAD_FILE = "##\n\nweight 0\n#x\n"
MONOMER_DIMER_FILE = "#\n\n##\n"


@pytest.mark.parametrize("tile_text, arguments, call, error, line", [
    (BAD_FILE, ("--count", 4, "tiles.txt", 3), lambda p: kelvorant.count(p, 3, 4),
     kelvorant.TileSetError, 4),
    (BAD_FILE, ("--growth", "tiles.txt", 3), lambda p: kelvorant.growth_bounds(p, 3),
     kelvorant.TileSetError, 4),
    ("weight -1\n##\n\n#\n", ("--turn", "--growth", "tiles.txt", 3),
     lambda p: kelvorant.growth_bounds(p, 3, turn=True), kelvorant.TileSetError, None),
    (MONOMER_DIMER_FILE, ("--turn", "--max-states", 50, "--count", 9, "tiles.txt", 9),
     lambda p: kelvorant.count(p, 9, 9, turn=True, max_states=50), kelvorant.RunRefusedError, None),
    (MONOMER_DIMER_FILE, ("--turn", "--max-states", 50, "--squares", 9, "tiles.txt"),
     lambda p: kelvorant.squares(p, 9, turn=True, max_states=50), kelvorant.RunRefusedError, None),
    (MONOMER_DIMER_FILE, ("--turn", "--max-states", 50, "--growth", "tiles.txt", 9),
     lambda p: kelvorant.growth_bounds(p, 9, turn=True, max_states=50), kelvorant.RunRefusedError,
     None),
])
def test_a_tile_files_fault_is_the_command_lines_message(tile_text, arguments, call, error, line,
                                                         tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    (tmp_path / "tiles.txt").write_text(tile_text)
    done = subprocess.run([str(TILES), *map(str, arguments)], capture_output=True, text=True)
    assert done.returncode == 1
    with pytest.raises(error) as raised:
        call("tiles.txt")
    # Each names the limit's setting its own way: --max-states, max_states.
    named = str(raised.value).replace("; max_states sets", "; --max-states sets")
    assert done.stderr == f"kelvorant-tiles: {named}\n"
    assert (raised.value.path, raised.value.line) == ("tiles.txt", line)


@pytest.mark.parametrize("call, error, text", [
    (lambda: kelvorant.count(["##"], 0, 4), ValueError, "width must be a whole number from 1 to 64"),
    (lambda: kelvorant.count(["##"], 65, 4), ValueError, "width"),
    (lambda: kelvorant.count(["##"], 3, -1), ValueError, "length must be a whole number from 0"),
    (lambda: kelvorant.count(["##"], 3, 1000001), ValueError, "length"),
    (lambda: kelvorant.squares(["##"], 65), ValueError, "n must be a whole number from 0 to 64"),
    (lambda: kelvorant.table(["##"], 65, 3), ValueError, "m must be a whole number from 0 to 64"),
    (lambda: kelvorant.table(["##"], 3, -2), ValueError, "n must be"),
    (lambda: kelvorant.growth_bounds(["##"], 0), ValueError, "width"),
    (lambda: kelvorant.count(["##"], 3, 4, threads=0), ValueError, "threads"),
    (lambda: kelvorant.count(["##"], 3, 4, max_states=0), ValueError, "max_states"),
    (lambda: kelvorant.count(["##"], "3", 4), TypeError, "width must be an int"),
    (lambda: kelvorant.squares(["##"], 4.0), TypeError, "n must be an int"),
    (lambda: kelvorant.growth_bounds(["##"], 3, threads=2.0), TypeError, "threads"),
    (lambda: kelvorant.squares(["##"], 4, start=5), ValueError, "start must be a whole number from 0 to 4"),
    (lambda: kelvorant.count(["##"], 3, 4, start=-1), ValueError, "start must be a whole number from 0 to 4"),
    (lambda: kelvorant.squares(["##"], 4, start=1.0), TypeError, "start must be an int"),
    (lambda: kelvorant.squares(["##"], 4, max_memory=1000), ValueError, "max_memory must be"),
    (lambda: kelvorant.squares(["##"], 4, start=2, by_tile=0), ValueError, "start does not go with by_tile"),
    (lambda: kelvorant.table(["##"], 3, 4, max_memory="1G"), TypeError, "max_memory must be an int"),
])
def test_arguments_out_of_range_or_of_the_wrong_type(call, error, text):
    with pytest.raises(error, match=text):
        call()


def test_the_empty_table_and_the_empty_squares():
    assert kelvorant.table(["##"], 0, 0, turn=True) == [[1]]
    assert kelvorant.table(["##"], 2, 0, turn=True) == [[1], [1], [1]]
    assert kelvorant.squares(["##"], 0, turn=True) == [1]
    assert kelvorant.count(["##"], 5, 0, turn=True) == [1]


# In a process of its own, under a limit on its address space of 300 MB past what it
# uses: the monomer-dimers of width 24 are refused before anything is computed, and
# 64 threads, most of which cannot start, give the counts of one thread.
LIMITED_SCRIPT = textwrap.dedent(
    """
    import resource
    import kelvorant

    with open("/proc/self/statm") as statm:
        used = int(statm.read().split()[0]) * resource.getpagesize()
    limit = used + (300 << 20)
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    for call in (lambda: kelvorant.count(["#", "##"], 24, 24, turn=True),
                 lambda: kelvorant.growth_bounds(["#", "##"], 24, turn=True)):
        try:
            call()
            print("computed")
        except kelvorant.RunRefusedError as error:
            print(error)
    print(kelvorant.count(["#", "##"], 12, 14, turn=True, threads=64))
    """
)


def test_a_count_past_the_memory_is_refused_and_threads_that_cannot_start_change_nothing():
    done = subprocess.run([sys.executable, "-c", LIMITED_SCRIPT], capture_output=True, text=True,
                          timeout=300)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert len(lines) == 3, done.stdout
    for line in lines[:2]:
        assert line.startswith("width 24: ") and " frontiers" in line, line
    assert lines[2] == repr(kelvorant.count(["#", "##"], 12, 14, turn=True, threads=1))


@pytest.mark.parametrize("turn", [False, True])
def test_start_keeps_the_tail_of_the_whole_list(turn):
    whole = kelvorant.squares(["#", "##"], 6, turn=turn)
    strip = kelvorant.count(["#", "##"], 3, 6, turn=turn)
    for start in range(7):
        assert kelvorant.squares(["#", "##"], 6, turn=turn, start=start) == whole[start:]
        assert kelvorant.count(["#", "##"], 3, 6, turn=turn, start=start) == strip[start:]


def test_max_memory_changes_no_count_and_refuses_too_little():
    whole = kelvorant.count(["#", "##"], 12, 30, turn=True)
    assert kelvorant.count(["#", "##"], 12, 30, turn=True, max_memory=2**30) == whole
    with pytest.raises(kelvorant.RunRefusedError):
        kelvorant.count(["#", "##"], 20, 20, turn=True, max_memory=2**20 * 2)
