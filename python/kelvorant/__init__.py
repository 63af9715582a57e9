"""Exact series and closed forms of strip-tiling generating functions.

A ``.gf`` file holds a linear system x = e + A(t)·x; its first unknown x1 is the
generating function of the tilings, and its coefficient of t^n the number of
tilings of size n. This package runs the same core as the ``kelvorant`` program::

    >>> import kelvorant
    >>> system = kelvorant.System.read("examples/domino4.gf")
    >>> system.series(9)
    [1, 1, 5, 11, 36, 95, 281, 781, 2245, 6336]
    >>> system.rational()
    ([1, 0, -1], [1, -1, -5, -1, 1])
    >>> system.growth().rate
    '2.84053619409495253305113106652'
    >>> kelvorant.tiles(["##"], width=8, turn=True).series(8)[8]
    12988816

The counts of wide rectangles and squares come without a system, cell by cell,
and a strip's growth rate as a proven interval::

    >>> kelvorant.count(["#", "##"], 8, 8, turn=True)[8]
    179788343101980135
    >>> kelvorant.squares(["#", "##"], 4, turn=True)
    [1, 1, 7, 131, 10012]

Every call computes with exact integers (Python ints of any size), on ``threads``
threads (by default every processor the process may run on, as on the command
line; the results never depend on it), without holding the GIL; Ctrl-C stops a
long call with KeyboardInterrupt. Calls from several Python threads run at once,
each on its own system with its own results, the same as separate processes.
"""

import os
from typing import List, NamedTuple, Optional, Sequence, Tuple, Union

from . import _core
from ._errors import (
    GrowthError,
    KelvorantError,
    KelvorantWarning,
    NoClosedFormError,
    RunRefusedError,
    SystemFileError,
    TileSetError,
)

__version__: str = _core.version

__all__ = [
    "Entropy",
    "EntropyRow",
    "entropy",
    "Growth",
    "Iteration",
    "Placement",
    "PlacedTile",
    "System",
    "Tiling",
    "count",
    "growth_bounds",
    "placements",
    "sample",
    "squares",
    "table",
    "tiles",
    "GrowthError",
    "KelvorantError",
    "KelvorantWarning",
    "NoClosedFormError",
    "RunRefusedError",
    "SystemFileError",
    "TileSetError",
    "__version__",
]

PathLike = Union[str, "os.PathLike[str]"]

_LARGEST_ORDER = _core.largest_order


def _whole_number(value: object, what: str) -> int:
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"{what} must be an int, not {type(value).__name__}")
    return value


def _system_text(text: object) -> bytes:
    if isinstance(text, str):
        return text.encode()
    if isinstance(text, (bytes, bytearray, memoryview)):
        return bytes(text)
    raise TypeError(f"a system's text must be str or bytes, not {type(text).__name__}")


def _file_name(name: object) -> str:
    if isinstance(name, str) or hasattr(name, "__fspath__"):
        return str(os.fspath(name))
    raise TypeError(f"a system's name must be str, not {type(name).__name__}")


def _threads(threads: Optional[int]) -> Optional[int]:
    if threads is None:
        return None
    threads = _whole_number(threads, "threads")
    if not 1 <= threads <= _core.largest_threads:
        raise ValueError(
            f"threads must be a whole number from 1 to {_core.largest_threads}, not {threads}"
        )
    return threads


class Growth(NamedTuple):
    """The growth of a(n) = [t^n] x1 that the proven closed form P/Q implies, every
    digit certain (ball arithmetic).

    ``rate`` is the growth rate λ = 1/|t0|, t0 the roots of Q nearest to 0, to 30
    significant digits (``"0"`` for a polynomial x1); ``period`` the least p such
    that every one of those roots is 1/λ times a p-th root of unity, proven exactly
    (a(n) follows λ^n along each class of n modulo the period), or 0 when no period
    is proven (the report then says what the nearest roots are);
    ``pole_order`` their multiplicity (0 for a polynomial); ``constants`` the
    leading constants C_r with a(n) ~ C_r·λ^n for n = r modulo the period, one
    string per r, empty when the pole order is above 1. ``decimal.Decimal(rate)``
    gives a number to compute with.
    """

    rate: str
    period: int
    pole_order: int
    constants: Tuple[str, ...]


class Iteration(NamedTuple):
    """What the double iteration of the program's own run gives (``kelvorant FILE
    ITERATIONS NAME``, or the dialogue): ``series[n]`` is the coefficient of t^n in
    x1 for n = 0 up to the highest exponent (0.0 where the report prints no term),
    bit for bit the double the report prints with ``%e``; ``terms`` the report's
    terms as (exponent, coefficient) pairs, in its order (negative exponents
    included, which ``series`` leaves out); ``memory`` the report's figure "Used
    Memory for data structures[byte]"."""

    series: List[float]
    memory: int
    terms: Tuple[Tuple[int, float], ...]


class System:
    """A system x = e + A(t)·x, as read from a ``.gf`` file.

    Make one with :meth:`System.read` (a file) or :meth:`System.from_text`.
    The system is kept as its text and read afresh by each call, so a System
    holds no state of the core between calls.
    """

    __slots__ = ("_text", "_name", "_unknowns", "_records", "_closed_form")

    def __init__(self, text: Union[bytes, str], name: str = "<system>") -> None:
        """Reads the system from the text of a ``.gf`` file; ``name`` stands for
        the file in messages. Raises SystemFileError for a malformed text; the
        reader's notices (a polynomial without terms, a large system) are issued
        as KelvorantWarning. A text that is neither str nor bytes raises TypeError."""
        self._text = _system_text(text)
        self._name = _file_name(name)
        unknowns, records, notices = _core.inspect(self._text, self._name)
        self._unknowns: int = unknowns
        self._records: int = records
        self._closed_form: Optional[Tuple[List[int], List[int]]] = None
        _warn_notices(notices, self._name)

    @classmethod
    def read(cls, path: PathLike) -> "System":
        """Reads the ``.gf`` file at ``path`` with the program's reader.

        A malformed file raises SystemFileError (a ValueError) whose message
        names the file and the line, as the command line does, for instance
        ``bad.gf: line 3: not a valid system file: the column 3 lies outside
        1..2``; its ``line`` attribute holds the line. A file that cannot be
        opened raises the usual OSError (FileNotFoundError, ...)."""
        name = os.fspath(path)
        with open(name, "rb") as stream:
            text = stream.read()
        return cls(text, name)

    @classmethod
    def from_text(cls, text: Union[bytes, str], name: str = "<system>") -> "System":
        """The system of a ``.gf`` file's text; see :meth:`read`."""
        return cls(text, name)

    @property
    def unknowns(self) -> int:
        """The number of unknowns N of the system."""
        return self._unknowns

    @property
    def records(self) -> int:
        """The number of records (row, column, polynomial) of A(t)."""
        return self._records

    @property
    def name(self) -> str:
        """The file name the messages give."""
        return self._name

    @property
    def text(self) -> bytes:
        """The ``.gf`` text of the system."""
        return self._text

    def write(self, path: PathLike) -> None:
        """Writes the ``.gf`` text to ``path``, as kelvorant-tiles writes its files."""
        _core.write_file(os.fspath(path), self._text)

    def series(self, order: int, *, threads: Optional[int] = None) -> List[int]:
        """The exact coefficients of x1 for t^0 … t^order, a list of order + 1
        ints, zeros included.

        The same as ``kelvorant --exact --order ORDER FILE auto``: just enough
        iterations for every one of these terms to be final. A(t) must have every
        exponent 1 or more; otherwise RunRefusedError (a ValueError) is raised
        with the command line's message, as it is for a run the exact mode cannot
        hold. An order or thread count that is not an int raises TypeError, one
        out of its range ValueError; Ctrl-C raises KeyboardInterrupt."""
        order = _whole_number(order, "order")
        if not 0 <= order <= _LARGEST_ORDER:
            raise ValueError(f"order must be a whole number from 0 to {_LARGEST_ORDER}, not {order}")
        return _core.series(self._text, self._name, order, _threads(threads))

    def iterate(self, iterations: int, threads: Optional[int] = None) -> Iteration:
        """The program's own run on this system, ``iterations`` fixed-point
        iterations x <- e + A(t)·x in double precision, as ``kelvorant --threads
        THREADS FILE ITERATIONS NAME`` (and the dialogue) computes them: see
        :class:`Iteration`. The same for every thread count.

            >>> kelvorant.System.read("examples/small.gf").iterate(2).series
            [1.0, 1.0, 1.0, 1.0, 1.0]

        An iteration count or thread count that is not an int raises TypeError,
        one out of its range ValueError; Ctrl-C raises KeyboardInterrupt (after
        the iteration under way)."""
        iterations = _whole_number(iterations, "iterations")
        if not 0 <= iterations <= 2**31 - 1:
            raise ValueError(
                f"iterations must be a whole number from 0 to {2**31 - 1}, not {iterations}"
            )
        terms, memory = _core.iterate(self._text, self._name, iterations, _threads(threads))
        series = [0.0] * (max((e for e, _ in terms if e >= 0), default=-1) + 1)
        for exponent, coefficient in terms:  # distinct exponents: each a sum's term
            if exponent >= 0:
                series[exponent] = coefficient
        return Iteration(series, memory, tuple((e, c) for e, c in terms))

    def rational(self, *, threads: Optional[int] = None) -> Tuple[List[int], List[int]]:
        """The proven closed form x1 = P(t)/Q(t) in lowest terms, as two lists of
        ints (P, Q) in ascending powers of t, Q[0] = 1.

        The same as ``kelvorant --rational FILE auto``, and it raises what the
        command line refuses or reports, with the command line's message:
        RunRefusedError (a ValueError) for a system the closed form does not
        take (an exponent below 1 in A(t)) or whose closed form is out of reach
        (more than an hour's work, found before it starts or during the search);
        NoClosedFormError (an ArithmeticError) when no fraction of the proven
        degrees fits, which a valid system never gives. A thread count that is
        not an int raises TypeError, one out of 1..1024 ValueError; Ctrl-C raises
        KeyboardInterrupt."""
        threads = _threads(threads)
        if self._closed_form is None:
            self._closed_form = _core.rational(self._text, self._name, threads)
        numerator, denominator = self._closed_form
        return list(numerator), list(denominator)

    def growth(self, *, threads: Optional[int] = None) -> Growth:
        """The growth figures of the proven closed form (see :class:`Growth`), as
        the ``--rational`` report gives them, for instance for the width-4 domino
        strip ``Growth(rate='2.84053619409495253305113106652', period=1,
        pole_order=1, constants=('0.527474329166618040218681968581',))``.

        Computes :meth:`rational` first (once per System). Raises GrowthError
        when the roots of Q nearest to 0 cannot be told apart in modulus."""
        numerator, denominator = self.rational(threads=threads)
        rate, period, pole_order, constants = _core.growth(numerator, denominator, self._name)
        return Growth(rate, period, pole_order, tuple(constants))

    def __repr__(self) -> str:
        return (
            f"<kelvorant.System {self._name!r}: {self._unknowns} unknowns, "
            f"{self._records} records>"
        )


def tiles(
    pictures: Union[Sequence[Union[str, Sequence[str]]], PathLike],
    width: int,
    turn: bool = False,
    mirror: bool = False,
    cylinder: bool = False,
    weights: Optional[Sequence[int]] = None,
) -> System:
    """The system of the tilings of the strip of the given width by a set of tiles,
    from the tile-set generator (as ``kelvorant-tiles`` writes it).

    ``pictures`` is a list of tiles, each a picture of ``#`` (a cell) and ``.``
    (no cell), one row across the strip per line: a string with its rows on lines
    of their own (``"##"``, ``"#.\\n##"``) or a list of row strings (``["#.",
    "##"]``). Or it is the path of a tile file, in the format of
    ``kelvorant-tiles`` (pictures separated by blank lines, ``weight K`` lines,
    ``;`` comments). ``turn`` adds each tile's quarter turns, ``mirror`` its
    reflections, ``cylinder`` glues the last row to the first; ``weights`` gives
    each picture an integer weight (not with a path: the file has its own).

        >>> kelvorant.tiles(["##"], width=8, turn=True).series(8)[8]
        12988816

    A fault of the tile set (a row other than ``#`` and ``.``, no picture, a
    tile too wide, as many weights as pictures missing) raises TileSetError (a
    ValueError) naming the picture, or the file and its line; a width or a row
    or weight of the wrong type raises TypeError, a width outside 1..64 or
    weights beside a tile file ValueError."""
    width = _whole_number(width, "width")
    text, source, picture_lines = _tile_source(pictures, weights)
    ok, result, line = _core.tile_system(text, width, bool(turn), bool(mirror), bool(cylinder))
    if not ok:
        raise _tile_set_error(str(result), int(line), source, picture_lines)
    return System(result, f"<tiles of {source}, width {width}>")


Pictures = Union[Sequence[Union[str, Sequence[str]]], PathLike]
Cell = Tuple[int, int]


def _tile_source(
    pictures: Pictures, weights: Optional[Sequence[int]]
) -> Tuple[str, str, List[Tuple[int, int]]]:
    """The tile file's text of the pictures or the path, the name of its source in
    messages, and each picture's first and last line in the text."""
    if isinstance(pictures, (str, bytes)) or hasattr(pictures, "__fspath__"):
        if weights is not None:
            raise ValueError("weights go with pictures; a tile file gives its own weights")
        source = os.fspath(pictures)
        if isinstance(source, bytes):
            source = os.fsdecode(source)
        with open(source, "rb") as stream:
            text = stream.read().decode("utf-8", errors="replace")
        return text, source, []
    text, picture_lines = _tile_text(list(pictures), weights)
    return text, "<pictures>", picture_lines


class PlacedTile(NamedTuple):
    """One tile of a sampled tiling: its ``cells`` (row across the strip from 0,
    column along it from 0), the index of the ``tile`` it comes from in the set
    (the picture, or the tile of the file, from 0; it gives the tile's colour in
    the SVG), and the index of its ``placement`` in :func:`placements`."""

    cells: Tuple[Cell, ...]
    tile: int
    placement: int


class Placement(NamedTuple):
    """One placement of a tile set: its ``cells`` (row, column), moved so that
    the least row and column are 0, sorted column by column; its ``weight``, the
    sum over the tiles that give this shape; and the index of the first ``tile``
    giving it."""

    cells: Tuple[Cell, ...]
    weight: int
    tile: int


class Tiling:
    """A tiling of the width × length strip, as ``kelvorant-tiles --sample``
    draws it: ``letters`` is the text picture it prints (one line per row of the
    strip, each tile's cells carrying its letter), ``tiles`` (or ``placements``)
    the tiles in the order of their first cells, column by column, row by row;
    :meth:`svg` the SVG picture of ``--svg``, which a notebook shows."""

    __slots__ = ("_width", "_length", "_letters", "_svg", "_tiles")

    def __init__(self, width: int, length: int, letters: str, svg: str,
                 tiles: Sequence[PlacedTile]) -> None:
        self._width = width
        self._length = length
        self._letters = letters
        self._svg = svg
        self._tiles = tuple(tiles)

    @property
    def width(self) -> int:
        """The rows of the strip."""
        return self._width

    @property
    def length(self) -> int:
        """The columns of the strip."""
        return self._length

    @property
    def letters(self) -> str:
        """The text picture, every line ending with a line feed."""
        return self._letters

    @property
    def placements(self) -> Tuple[PlacedTile, ...]:
        """Each tile's cells, its tile in the set and its placement."""
        return self._tiles

    @property
    def tiles(self) -> Tuple[PlacedTile, ...]:
        """The same as :attr:`placements`."""
        return self._tiles

    def svg(self) -> str:
        """The SVG picture, a whole document, byte for byte what ``--svg`` writes."""
        return self._svg

    def write_svg(self, path: PathLike) -> None:
        """Writes the SVG picture to ``path``, as kelvorant-tiles writes ``--svg``."""
        _core.write_file(os.fspath(path), self._svg.encode())

    def _repr_svg_(self) -> str:
        return self._svg

    def __str__(self) -> str:
        return self._letters

    def __repr__(self) -> str:
        return f"<kelvorant.Tiling {self._width} x {self._length}: {len(self._tiles)} tiles>"


def sample(
    tiles: Pictures,
    width: int,
    length: int,
    seed: int = 1,
    turn: bool = False,
    mirror: bool = False,
    cylinder: bool = False,
    weights: Optional[Sequence[int]] = None,
) -> Tiling:
    """One tiling of the width × length strip by the tiles, drawn with probability
    proportional to its weight: the tiling that ``kelvorant-tiles --sample LENGTH
    --seed SEED`` draws with the same flags (the same seed, the same tiling).

    ``tiles``, ``turn``, ``mirror``, ``cylinder`` and ``weights`` are as in
    :func:`tiles`; ``seed`` is 0 to 2^64 - 1, ``length`` 1 to 1000000.

        >>> print(kelvorant.sample(["##"], 2, 4, turn=True, seed=3).letters, end="")
        abcd
        abcd

    Raises TileSetError for a fault of the tile set, a weight that is not
    positive (sampling needs every weight positive) or a strip with no tiling;
    TypeError and ValueError for arguments of the wrong type or range; Ctrl-C
    raises KeyboardInterrupt."""
    width = _whole_number(width, "width")
    length = _whole_number(length, "length")
    seed = _whole_number(seed, "seed")
    if not 0 <= seed < 2**64:
        raise ValueError(f"seed must be a whole number from 0 to {2**64 - 1}, not {seed}")
    text, source, picture_lines = _tile_source(tiles, weights)
    ok, letters, svg, placed = _core.sample(
        text, width, length, seed, bool(turn), bool(mirror), bool(cylinder)
    )
    if not ok:
        raise _tile_set_error(str(letters), int(svg), source, picture_lines)
    return Tiling(
        width,
        length,
        letters,
        svg,
        [PlacedTile(tuple(cells), tile, placement) for cells, tile, placement in placed],
    )


def placements(
    tiles: Pictures,
    turn: bool = False,
    mirror: bool = False,
    weights: Optional[Sequence[int]] = None,
    cylinder: bool = False,
    width: Optional[int] = None,
) -> List[Placement]:
    """The placements of the tiles, what ``kelvorant-tiles --list`` prints, as
    data: the distinct cell shapes the tiles give under the orientations, in the
    order of their first appearance, each with its summed weight. ``tiles``,
    ``turn``, ``mirror`` and ``weights`` are as in :func:`tiles`. With
    ``cylinder=True`` and ``width`` the circumference (1 to 64), the placements
    of that cylinder, what ``kelvorant-tiles --list --cylinder TILES WIDTH``
    prints: each set of cells once, however many orientations land on it.

        >>> len(kelvorant.placements(["#.\\n##"], turn=True))
        4
        >>> len(kelvorant.placements(["#.\\n##"], turn=True, cylinder=True, width=2))
        2

    A fault of the tile set raises TileSetError; ``cylinder=True`` without a
    ``width``, a ``width`` without ``cylinder=True`` or a width outside 1..64
    raises ValueError."""
    if cylinder and width is None:
        raise ValueError("cylinder=True needs the width: the circumference of the cylinder")
    if not cylinder and width is not None:
        raise ValueError("width is the circumference of a cylinder: give it with cylinder=True")
    circumference = 0 if width is None else _whole_number(width, "width")
    text, source, picture_lines = _tile_source(tiles, weights)
    ok, result, line = _core.placements(
        text, bool(turn), bool(mirror), bool(cylinder), circumference
    )
    if not ok:
        raise _tile_set_error(str(result), int(line), source, picture_lines)
    return [Placement(tuple(cells), weight, tile) for cells, weight, tile in result]


def _max_states(max_states: Optional[int]) -> int:
    """The frontier limit for the core, 0 for none."""
    if max_states is None:
        return 0
    max_states = _whole_number(max_states, "max_states")
    if not 1 <= max_states < 2**64:
        raise ValueError(f"max_states must be a whole number from 1 to {2**64 - 1}, not {max_states}")
    return max_states


def _max_memory(max_memory: Optional[int]) -> int:
    """The memory a count may use for the core, in bytes; 0 for the default."""
    if max_memory is None:
        return 0
    max_memory = _whole_number(max_memory, "max_memory")
    if not 2**20 <= max_memory < 2**64:
        raise ValueError(f"max_memory must be a whole number of bytes from {2**20} to {2**64 - 1}, not {max_memory}")
    return max_memory


def _tile_call_result(
    result: Tuple[str, object, int], source: str, picture_lines: List[Tuple[int, int]]
) -> object:
    """The value of a count or growth call of the core, or its fault raised:
    TileSetError for the tile set, RunRefusedError for a run past the limits."""
    kind, value, line = result
    if kind == "tiles":
        raise _tile_set_error(str(value), int(line), source, picture_lines)
    if kind == "refused":
        if source == "<pictures>":
            raise RunRefusedError(str(value), None, None)
        raise RunRefusedError(f"{source}: {value}", source, None)
    return value


def _counts(
    tiles: Pictures,
    shape: str,
    width: int,
    length: int,
    threads: Optional[int],
    turn: bool,
    mirror: bool,
    cylinder: bool,
    weights: Optional[Sequence[int]],
    max_states: Optional[int],
    start: int = 0,
    max_memory: Optional[int] = None,
) -> object:
    text, source, picture_lines = _tile_source(tiles, weights)
    result = _core.counts(
        text, shape, width, length, bool(turn), bool(mirror), bool(cylinder), _threads(threads),
        _max_states(max_states), _whole_number(start, "start"), _max_memory(max_memory),
    )
    return _tile_call_result(result, source, picture_lines)


def count(
    tiles: Pictures,
    width: int,
    length: int,
    threads: Optional[int] = None,
    turn: bool = False,
    mirror: bool = False,
    cylinder: bool = False,
    weights: Optional[Sequence[int]] = None,
    max_states: Optional[int] = None,
    start: int = 0,
    max_memory: Optional[int] = None,
) -> List[int]:
    """The exact weighted counts a(0), ..., a(length) of the tilings of the width ×
    n rectangles (``cylinder``: cylinders of circumference ``width``), a list of
    length + 1 Python ints: what ``kelvorant-tiles --count LENGTH TILES WIDTH``
    prints. They are computed cell by cell, with no system, modulo as many word
    primes as a proven bound on |a(n)| needs and combined exactly.

    ``tiles``, ``turn``, ``mirror``, ``cylinder`` and ``weights`` are as in
    :func:`tiles`; ``width`` is 1 to 64, ``length`` 0 to 1000000; ``threads`` as
    elsewhere (the counts never depend on it); ``max_states``, as ``--max-states``,
    refuses a count past that many frontiers (by default, what the memory holds);
    ``start``, as ``--from``, 0 to ``length``, keeps a(start), ..., a(length) only
    (the list then has length - start + 1 ints), like Python's own range(start, stop);
    ``max_memory``, as ``--max-memory``, the bytes the count may use (by default
    three quarters of what the process may use): as many primes go through one
    sweep as that holds.

        >>> kelvorant.count(["#", "##"], 2, 5, turn=True)
        [1, 2, 7, 22, 71, 228]
        >>> kelvorant.count(["#", "##"], 2, 5, turn=True, start=4)
        [71, 228]

    Raises TileSetError for a fault of the tile set; RunRefusedError, naming the
    frontiers and the memory, for a count that would not fit in the memory this
    process may use (refused before anything is computed); TypeError and
    ValueError for arguments of the wrong type or range; Ctrl-C raises
    KeyboardInterrupt."""
    width = _whole_number(width, "width")
    length = _whole_number(length, "length")
    return _counts(
        tiles, "strip", width, length, threads, turn, mirror, cylinder, weights, max_states, start,
        max_memory,
    )


def squares(
    tiles: Pictures,
    n: int,
    threads: Optional[int] = None,
    turn: bool = False,
    mirror: bool = False,
    cylinder: bool = False,
    weights: Optional[Sequence[int]] = None,
    max_states: Optional[int] = None,
    start: int = 0,
    max_memory: Optional[int] = None,
) -> List[int]:
    """The exact weighted counts a(0), ..., a(n) of the tilings of the k × k
    squares for k = 0..n (n from 0 to 64), a list of n + 1 Python ints: what
    ``kelvorant-tiles --squares N TILES`` prints. Arguments, errors and threads
    are as in :func:`count`; with ``start`` (``--from``) only a(start), ..., a(n),
    and the squares narrower than ``start`` are not swept.

        >>> kelvorant.squares(["#", "##"], 5, turn=True)
        [1, 1, 7, 131, 10012, 2810694]
        >>> kelvorant.squares(["#", "##"], 5, turn=True, start=3)
        [131, 10012, 2810694]"""
    n = _whole_number(n, "n")
    return _counts(
        tiles, "squares", 0, n, threads, turn, mirror, cylinder, weights, max_states, start,
        max_memory,
    )


def table(
    tiles: Pictures,
    m: int,
    n: int,
    threads: Optional[int] = None,
    turn: bool = False,
    mirror: bool = False,
    cylinder: bool = False,
    weights: Optional[Sequence[int]] = None,
    max_states: Optional[int] = None,
    max_memory: Optional[int] = None,
) -> List[List[int]]:
    """The array T of the exact weighted counts of the tilings of the i × j
    rectangles, as a list of m + 1 rows of n + 1 Python ints: ``T[i][j]`` for
    0 <= i <= m (m to 64) and 0 <= j <= n (n to 1000000), the row and the column
    0 being the empty rectangles (1). ``kelvorant-tiles --table M N TILES`` prints
    the same T(i, j) for i, j >= 1, by antidiagonals. Each width is swept once for
    all the lengths it needs; where the placements are closed under the quarter
    turn (and not on a cylinder, where ``i`` is the circumference), T(i, j) =
    T(j, i) lets the narrower side be the width. Arguments, errors and threads are
    as in :func:`count`.

        >>> kelvorant.table(["##"], 3, 4, turn=True)
        [[1, 1, 1, 1, 1], [1, 0, 1, 0, 1], [1, 1, 2, 3, 5], [1, 0, 3, 0, 11]]"""
    m = _whole_number(m, "m")
    n = _whole_number(n, "n")
    return _counts(
        tiles, "table", m, n, threads, turn, mirror, cylinder, weights, max_states, 0, max_memory
    )


def growth_bounds(
    tiles: Pictures,
    width: int,
    cylinder: bool = False,
    threads: Optional[int] = None,
    turn: bool = False,
    mirror: bool = False,
    weights: Optional[Sequence[int]] = None,
    max_states: Optional[int] = None,
) -> Tuple[str, str]:
    """The growth rate λ of the tilings of the width × n rectangles (``cylinder``:
    cylinders) as n grows, a(n) ~ C·λ^n, as a proven interval ``(low, high)`` of
    two decimal strings of 17 significant digits with low <= λ <= high: the
    strings ``kelvorant-tiles --growth TILES WIDTH`` prints after ``Growth rate:``.
    The digits they share are certain.

    It needs no system and no closed form: a power iteration on the column
    operator of the cell-by-cell transfer gives a positive vector v, and the
    Collatz–Wielandt bounds min (Tv)_s/v_s <= λ <= max (Tv)_s/v_s, with T·v
    rounded down for the one and up for the other, prove the interval.
    ``tiles``, ``turn``, ``mirror`` and ``weights`` are as in :func:`tiles`,
    ``width`` 1 to 64, ``threads`` and ``max_states`` as in :func:`count` (the
    interval never depends on the threads).

        >>> kelvorant.growth_bounds(["##"], 4, turn=True)
        ('2.8405361940949522', '2.8405361940949532')

    Raises TileSetError for a fault of the tile set, a weight that is not
    positive or a strip with no tiling of positive length; RunRefusedError when
    the frontiers pass what the memory holds; TypeError and ValueError for
    arguments of the wrong type or range; Ctrl-C raises KeyboardInterrupt."""
    width = _whole_number(width, "width")
    text, source, picture_lines = _tile_source(tiles, weights)
    result = _core.growth_bounds(
        text, width, bool(turn), bool(mirror), bool(cylinder), _threads(threads),
        _max_states(max_states),
    )
    low, high = _tile_call_result(result, source, picture_lines)  # type: ignore[misc]
    return str(low), str(high)


# The entropy per cell (kelvorant-tiles --entropy). ---------------------------------


class EntropyRow(NamedTuple):
    """One width W of :func:`entropy`'s table: the growth rate λ_W of the strip and
    of the cylinder of circumference W as ``(low, high)`` decimal strings with
    low <= λ_W <= high (None: no tiling, or no cylinder computed at this W), and the
    figures log(λ_W)/W and log(λ_W/λ_(W-1)) of each (floats, None where absent)."""

    width: int
    strip: Optional[Tuple[str, str]]
    cylinder: Optional[Tuple[str, str]]
    strip_per_cell: Optional[float]
    strip_step: Optional[float]
    cylinder_per_cell: Optional[float]
    cylinder_step: Optional[float]


class Entropy(NamedTuple):
    """What ``kelvorant-tiles --entropy`` prints, as data.

    ``lower_bound`` is proven, h >= lower_bound (a decimal string rounded down, as
    the ``Entropy lower bound:`` line); ``lower_bound_from`` is (W, W', p): the bound
    is log(λ_W)/W when W' is 0, else (log λ_W - log λ_W')/p (Calkin–Wilf, taken
    only when ``symmetric``). ``estimate`` +- ``estimate_error`` is an
    extrapolation of the cylinders, not a bound (None when there are fewer than
    three cylinders); ``estimate_from`` is (method, first, last circumference),
    method "geometric" or "power". ``svg`` is the picture of ``--svg``."""

    rows: Tuple[EntropyRow, ...]
    lower_bound: str
    lower_bound_from: Tuple[int, int, int]
    estimate: Optional[float]
    estimate_error: Optional[float]
    estimate_from: Optional[Tuple[str, int, int]]
    symmetric: bool
    symmetry_reason: str
    svg: str


def entropy(
    tiles: Pictures,
    max_width: int,
    threads: Optional[int] = None,
    turn: bool = False,
    mirror: bool = False,
    weights: Optional[Sequence[int]] = None,
) -> Entropy:
    """The entropy per cell h = lim log(λ_W)/W of the tile set, from the certified
    growth rates of its strips of widths 1 to ``max_width`` (1 to 64) and of its
    cylinders: the table, the proven lower bound and the estimate, as
    ``kelvorant-tiles --entropy MAXWIDTH`` gives them (the same figures for every
    number of ``threads``).

        >>> e = kelvorant.entropy(["##"], 8, turn=True)
        >>> float(e.lower_bound) <= 0.29156090403081878  # G/pi, the domino entropy
        True

    ``tiles``, ``turn``, ``mirror`` and ``weights`` are as in :func:`tiles`. A fault
    of the tile set, a weight that is not positive or no strip with a tiling raises
    TileSetError; a width past the memory RunRefusedError; Ctrl-C raises
    KeyboardInterrupt within a column of the growth rate being computed."""
    max_width = _whole_number(max_width, "max_width")
    threads = _threads(threads)
    text, source, picture_lines = _tile_source(tiles, weights)
    result = _core.entropy(text, max_width, bool(turn), bool(mirror), threads,
                           f"Entropy per cell of {source}")
    if not result[0]:
        _, problem, line, kind = result
        if kind == "refused":
            raise RunRefusedError(f"{source}: {problem}", None, None)
        raise _tile_set_error(str(problem), int(line), source, picture_lines)
    _, rows, bound, estimate, symmetry, svg = result
    return Entropy(
        tuple(EntropyRow(*row) for row in rows),
        bound[0],
        (bound[1], bound[2], bound[3]),
        estimate[0] if estimate is not None else None,
        estimate[1] if estimate is not None else None,
        (estimate[2], estimate[3], estimate[4]) if estimate is not None else None,
        bool(symmetry[0]),
        symmetry[1],
        svg,
    )


# ------------------------------------------------------------------------------


def _tile_text(
    pictures: List[Union[str, Sequence[str]]], weights: Optional[Sequence[int]]
) -> Tuple[str, List[Tuple[int, int]]]:
    """The tile file of the pictures, and each picture's first and last line in it."""
    if not pictures:
        raise TileSetError("tiles() needs at least one picture")
    if weights is not None:
        weights = [_whole_number(w, "a weight") for w in weights]
        if len(weights) != len(pictures):
            raise TileSetError(f"{len(weights)} weights for {len(pictures)} pictures")
    lines: List[str] = []
    spans: List[Tuple[int, int]] = []
    for index, picture in enumerate(pictures):
        rows = picture.strip("\n").split("\n") if isinstance(picture, str) else list(picture)
        for row in rows:
            if not isinstance(row, str):
                raise TypeError(f"picture {index + 1}: a row must be a str, not {type(row).__name__}")
            if not row.strip() or row.strip(" \t#.") != "":
                raise TileSetError(f"picture {index + 1}: {row!r} is not a row of '#' and '.'")
        first = len(lines) + 1
        if weights is not None:
            lines.append(f"weight {weights[index]}")
        lines.extend(rows)
        spans.append((first, len(lines)))
        lines.append("")
    return "\n".join(lines), spans


def _tile_set_error(
    problem: str, line: int, source: str, picture_lines: List[Tuple[int, int]]
) -> "TileSetError":
    if source != "<pictures>":
        where = f": line {line}: " if line > 0 else ": "
        return TileSetError(source + where + problem, source, line or None)
    for index, (first, last) in enumerate(picture_lines):
        if first <= line <= last:
            return TileSetError(f"picture {index + 1}: {problem}", None, None)
    return TileSetError(problem, None, None)


def _warn_notices(notices: str, name: str) -> None:
    if not notices.strip():
        return
    import warnings

    for notice in notices.splitlines():
        if notice.strip():
            warnings.warn(f"{name}: {notice.strip()}", KelvorantWarning, stacklevel=3)
