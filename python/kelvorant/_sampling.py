"""Sampling: one tiling of a strip drawn with probability proportional to its
weight, as text, as tiles and as an SVG picture."""

import os
from typing import NamedTuple, Optional, Sequence, Tuple

from . import _core
from ._arguments import PathLike, _whole_number_within
from ._tile_sets import Cell, Pictures, _tile_set_error, _tile_source


class PlacedTile(NamedTuple):
    """One tile of a sampled tiling: its ``cells`` (row across the strip from 0,
    column along it from 0), the index of the ``tile`` it comes from in the set
    (the picture, or the tile of the file, from 0; it gives the tile's colour in
    the SVG), and the index of its ``placement`` in :func:`placements`."""

    cells: Tuple[Cell, ...]
    tile: int
    placement: int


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
    width = _whole_number_within(width, "width", 1, _core.largest_width)
    length = _whole_number_within(length, "length", 1, _core.longest_sample)
    seed = _whole_number_within(seed, "seed", 0, 2**64 - 1)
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
