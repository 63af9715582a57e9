"""The exact counts of the tilings of rectangles and squares, cell by cell."""

from typing import List, Optional, Sequence

from . import _core, _regions
from ._arguments import _max_memory, _max_states, _threads, _whole_number, _whole_number_within
from ._tile_sets import Pictures, _tile_call_result, _tile_set_error, _tile_source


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
    by_tile: Optional[int] = None,
    start: int = 0,
    max_memory: Optional[int] = None,
) -> object:
    text, source, picture_lines = _tile_source(tiles, weights)
    if by_tile is not None:
        by_tile = _whole_number(by_tile, "by_tile")
    result = _core.counts(
        text, shape, width, length, bool(turn), bool(mirror), bool(cylinder), _threads(threads),
        _max_states(max_states), by_tile, _whole_number(start, "start"), _max_memory(max_memory),
    )
    if by_tile is not None:
        return _regions.split_result(
            result, lambda problem, line: _tile_set_error(problem, line, source, picture_lines)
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
    by_tile: Optional[int] = None,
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
    KeyboardInterrupt.

    With ``by_tile`` (a tile's index from 0), each a(n) split by the number k of
    that tile's copies: a list per n of a(n, 0), a(n, 1), ... up to the last
    nonzero, what ``--by-tile`` prints as ``n k a(n,k)``."""
    width = _whole_number_within(width, "width", 1, _core.largest_count_width)
    length = _whole_number_within(length, "length", 0, _core.largest_count_length)
    return _counts(
        tiles, "strip", width, length, threads, turn, mirror, cylinder, weights, max_states,
        by_tile, start, max_memory,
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
    by_tile: Optional[int] = None,
    start: int = 0,
    max_memory: Optional[int] = None,
) -> List[int]:
    """The exact weighted counts a(0), ..., a(n) of the tilings of the k × k
    squares for k = 0..n (n from 0 to 64), a list of n + 1 Python ints: what
    ``kelvorant-tiles --squares N TILES`` prints. Arguments, errors, threads,
    ``by_tile``, ``start`` and ``max_memory`` are as in :func:`count`; the squares
    narrower than ``start`` are not swept.

        >>> kelvorant.squares(["#", "##"], 5, turn=True)
        [1, 1, 7, 131, 10012, 2810694]
        >>> kelvorant.squares(["#", "##"], 5, turn=True, start=3)
        [131, 10012, 2810694]"""
    n = _whole_number_within(n, "n", 0, _core.largest_count_width)
    return _counts(
        tiles, "squares", 0, n, threads, turn, mirror, cylinder, weights, max_states, by_tile,
        start, max_memory,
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
    m = _whole_number_within(m, "m", 0, _core.largest_count_width)
    n = _whole_number_within(n, "n", 0, _core.largest_count_length)
    return _counts(
        tiles, "table", m, n, threads, turn, mirror, cylinder, weights, max_states, None, 0,
        max_memory,
    )
