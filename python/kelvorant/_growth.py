"""The growth rate of a tile set's strips as a proven interval."""

from typing import Optional, Sequence, Tuple

from . import _core
from ._arguments import _max_states, _threads, _whole_number_within
from ._tile_sets import Pictures, _tile_call_result, _tile_source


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
        ('2.8405361940949522', '2.8405361940949528')

    Raises TileSetError for a fault of the tile set, a weight that is not
    positive or a strip with no tiling of positive length; RunRefusedError when
    the frontiers pass what the memory holds; TypeError and ValueError for
    arguments of the wrong type or range; Ctrl-C raises KeyboardInterrupt."""
    width = _whole_number_within(width, "width", 1, _core.largest_count_width)
    text, source, picture_lines = _tile_source(tiles, weights)
    result = _core.growth_bounds(
        text, width, bool(turn), bool(mirror), bool(cylinder), _threads(threads),
        _max_states(max_states),
    )
    low, high = _tile_call_result(result, source, picture_lines)  # type: ignore[misc]
    return str(low), str(high)
