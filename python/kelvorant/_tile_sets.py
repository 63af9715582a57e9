"""Tile sets: the pictures or the tile file given to every tile call, their
placements, the system of a strip, and the faults the core reports of them."""

import os
from typing import List, NamedTuple, Optional, Sequence, Tuple, Union

from . import _core
from ._arguments import PathLike, _whole_number, _whole_number_within
from ._errors import RunRefusedError, TileSetError
from ._series import System

Pictures = Union[Sequence[Union[str, Sequence[str]]], PathLike]
Cell = Tuple[int, int]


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
    width = _whole_number_within(width, "width", 1, _core.largest_width)
    text, source, picture_lines = _tile_source(pictures, weights)
    ok, result, line = _core.tile_system(text, width, bool(turn), bool(mirror), bool(cylinder))
    if not ok:
        raise _tile_set_error(str(result), int(line), source, picture_lines)
    return System(result, f"<tiles of {source}, width {width}>")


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


class Placement(NamedTuple):
    """One placement of a tile set: its ``cells`` (row, column), moved so that
    the least row and column are 0, sorted column by column; its ``weight``, the
    sum over the tiles that give this shape; and the index of the first ``tile``
    giving it."""

    cells: Tuple[Cell, ...]
    weight: int
    tile: int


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
    circumference = (
        0 if width is None else _whole_number_within(width, "width", 1, _core.largest_width)
    )
    text, source, picture_lines = _tile_source(tiles, weights)
    ok, result, line = _core.placements(
        text, bool(turn), bool(mirror), bool(cylinder), circumference
    )
    if not ok:
        raise _tile_set_error(str(result), int(line), source, picture_lines)
    return [Placement(tuple(cells), weight, tile) for cells, weight, tile in result]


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
