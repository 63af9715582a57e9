"""Boards of any shape, and counts split by the number of one tile: the calls of
``kelvorant-tiles --region`` and ``--by-tile``."""

import re
from typing import AbstractSet, Iterable, List, Optional, Tuple, Union

from . import _core
from ._errors import BoardError, RunRefusedError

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


def region_counts(
    text: str,
    board: Board,
    turn: bool,
    mirror: bool,
    by_tile: Optional[int],
    threads: Optional[int],
    method: Optional[str],
    tile_error,
) -> Union[int, List[int]]:
    if method not in (None, "sweep", "determinant"):
        raise ValueError(f"method must be 'sweep', 'determinant' or None, not {method!r}")
    if by_tile is not None and (isinstance(by_tile, bool) or not isinstance(by_tile, int)):
        raise TypeError(f"by_tile must be an int, not {type(by_tile).__name__}")
    result = _core.region_counts(
        text, _board_text(board), bool(turn), bool(mirror), by_tile, threads, method or ""
    )
    counts = _region_result(*result, tile_error)
    return _trimmed(counts) if by_tile is not None else counts[0]


def split_result(result: Tuple[str, object, int], tile_error) -> List[List[int]]:
    """The values of a split count of the core, each n's without its zeros at the end."""
    return [_trimmed(split) for split in _region_result(*result, tile_error)]
