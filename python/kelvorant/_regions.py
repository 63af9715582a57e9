"""Boards of any shape, and counts split by the number of one tile: the calls of
``kelvorant-tiles --region`` and ``--by-tile``."""

import re
from typing import AbstractSet, Iterable, List, Optional, Sequence, Tuple, Union

from . import _core
from ._arguments import _threads
from ._errors import BoardError, RunRefusedError
from ._tile_sets import Pictures, _tile_set_error, _tile_source

Board = Union[str, AbstractSet[Tuple[int, int]], Iterable[Tuple[int, int]]]


def _board_text(board: Board) -> str:
    """The picture of the board: the string itself, or '#' on the given cells."""
    if isinstance(board, str):
        return board
    if isinstance(board, (bytes, bytearray)) or hasattr(board, "__fspath__"):
        raise TypeError("a board is a picture (str) or a set of (row, column) cells")
    cells = set()
    for cell in board:
        if (
            not isinstance(cell, tuple)
            or len(cell) != 2
            or not all(isinstance(v, int) and not isinstance(v, bool) for v in cell)
        ):
            raise TypeError(f"a board's cell is a (row, column) pair of ints, not {cell!r}")
        cells.add(cell)
    if not cells:
        raise BoardError("the board has no cell")
    top = min(r for r, _ in cells)
    left = min(c for _, c in cells)
    rows = max(r for r, _ in cells) - top + 1
    columns = max(c for _, c in cells) - left + 1
    if rows > 4096 or columns > 4096:
        raise BoardError(
            f"the board spans {rows} rows and {columns} columns, more than the 4096 a side may have"
        )
    lines = [["."] * columns for _ in range(rows)]
    for r, c in cells:
        lines[r - top][c - left] = "#"
    return "".join("".join(line) + "\n" for line in lines)


def _trimmed(split: List[int]) -> List[int]:
    """The split without its zeros past the last nonzero (one 0 left when all are)."""
    last = max((k for k, value in enumerate(split) if value != 0), default=0)
    return list(split[: last + 1])


def _region_result(kind: str, value: object, line: int, tile_error) -> object:
    if kind == "tiles":
        raise tile_error(str(value), int(line))
    if kind == "board":
        raise BoardError(str(value), None, int(line) if line else None)
    if kind == "usage":
        # The command line's words, in the call's: by_tile counts its tiles from 0.
        problem = re.sub(
            r"^--by-tile (\d+):", lambda m: f"by_tile {int(m.group(1)) - 1}:", str(value)
        )
        raise ValueError(problem.replace("--method determinant", "method 'determinant'"))
    if kind == "refused":
        raise RunRefusedError(str(value), None, None)
    return value


def count_region(
    tiles: Pictures,
    board: Board,
    turn: bool = False,
    mirror: bool = False,
    by_tile: Optional[int] = None,
    threads: Optional[int] = None,
    method: Optional[str] = None,
    weights: Optional[Sequence[int]] = None,
) -> Union[int, List[int]]:
    """The exact weighted number of tilings of the board, a Python int: what
    ``kelvorant-tiles --region BOARD TILES`` prints. ``board`` is a picture (a
    string of lines, '#' a cell to cover, '.' or a blank none: any shape, holes,
    several pieces) or a set of (row, column) cells.

    With ``by_tile`` (a tile's index from 0, in the order of the pictures or of
    the file), the count split by the number k of that tile's copies (its turns
    and mirrors included): a list of ints indexed by k, up to the last nonzero,
    which sums to the plain count. ``method`` is None (the Kasteleyn determinant
    for dominoes alone of weights never negative, else the sweep cell by cell),
    ``"sweep"`` or ``"determinant"``. ``tiles``, ``turn``, ``mirror``,
    ``weights`` and ``threads`` are as in :func:`count`.

        >>> kelvorant.count_region(["##"], "####\\n####\\n####\\n", turn=True)
        11
        >>> kelvorant.count_region(["#", "##"], {(0, 0), (0, 1), (1, 0), (1, 1)}, turn=True, by_tile=0)
        [2, 0, 4, 0, 1]

    Raises BoardError for a fault of the board's picture; TileSetError for one of
    the tile set; ValueError for a ``by_tile`` the set has not, or ``method``
    ``"determinant"`` with other tiles than dominoes; RunRefusedError past the
    memory; Ctrl-C raises KeyboardInterrupt."""
    if method not in (None, "sweep", "determinant"):
        raise ValueError(f"method must be 'sweep', 'determinant' or None, not {method!r}")
    if by_tile is not None and (isinstance(by_tile, bool) or not isinstance(by_tile, int)):
        raise TypeError(f"by_tile must be an int, not {type(by_tile).__name__}")
    text, source, picture_lines = _tile_source(tiles, weights)
    result = _core.region_counts(
        text, _board_text(board), bool(turn), bool(mirror), by_tile, _threads(threads),
        method or "",
    )
    counts = _region_result(
        *result, lambda problem, line: _tile_set_error(problem, line, source, picture_lines)
    )
    return _trimmed(counts) if by_tile is not None else counts[0]


def split_result(result: Tuple[str, object, int], tile_error) -> List[List[int]]:
    """The values of a split count of the core, each n's without its zeros at the end."""
    return [_trimmed(split) for split in _region_result(*result, tile_error)]
