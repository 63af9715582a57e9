"""The entropy per cell of a tile set (kelvorant-tiles --entropy): the strips' and
the cylinders' certified growth rates, the proven bounds and the estimate."""

from typing import NamedTuple, Optional, Sequence, Tuple

from . import _core
from ._arguments import _threads, _whole_number_within
from ._errors import RunRefusedError
from ._tile_sets import Pictures, _tile_set_error, _tile_source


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
    only when ``symmetric``), of the strips, or of the even cylinders when
    ``lower_bound_from_cylinders`` (where a monomer is placed). ``estimate`` +-
    ``estimate_error`` is an extrapolation of the cylinders, not a bound (None when
    there are fewer than three cylinders); ``estimate_from`` is (method, first, last
    circumference), method "geometric", "power" (in 1/W²) or "power in 1/W" (where
    the figures do not converge like 1/W², as the ``Estimate check:`` line says).
    ``svg`` is the picture of ``--svg``.

    ``upper_bound`` is proven too, h <= upper_bound (a decimal string rounded up, as
    the ``Entropy upper bound:`` line), from the even cylinder of circumference
    ``upper_bound_circumference``; ``interval`` is (low, high) and ``certain_digits``
    the count of leading digits all its numbers share, as the ``Entropy:`` line. All
    four are None where a condition of the bound fails, ``upper_bound_absence``
    saying which (empty when there is a bound)."""

    rows: Tuple[EntropyRow, ...]
    lower_bound: str
    lower_bound_from: Tuple[int, int, int]
    estimate: Optional[float]
    estimate_error: Optional[float]
    estimate_from: Optional[Tuple[str, int, int]]
    symmetric: bool
    symmetry_reason: str
    svg: str
    upper_bound: Optional[str]
    upper_bound_circumference: Optional[int]
    lower_bound_from_cylinders: bool
    upper_bound_absence: str
    interval: Optional[Tuple[str, str]]
    certain_digits: Optional[int]


def entropy(
    tiles: Pictures,
    max_width: int,
    threads: Optional[int] = None,
    turn: bool = False,
    mirror: bool = False,
    weights: Optional[Sequence[int]] = None,
    cylinders: Optional[int] = None,
) -> Entropy:
    """The entropy per cell h = lim log(λ_W)/W of the tile set, from the certified
    growth rates of its strips of widths 1 to ``max_width`` (1 to 64) and of its
    cylinders (to circumference ``cylinders``, 1 to 64, when given; else to
    ``max_width``): the table, the proven bounds and the estimate, as
    ``kelvorant-tiles --entropy MAXWIDTH [--entropy-cylinders K]`` gives them (the
    same figures for every number of ``threads``).

        >>> e = kelvorant.entropy(["##"], 8, turn=True)
        >>> float(e.lower_bound) <= 0.29156090403081878  # G/pi, the domino entropy
        True

    ``tiles``, ``turn``, ``mirror`` and ``weights`` are as in :func:`tiles`. A fault
    of the tile set, a weight that is not positive or no strip with a tiling raises
    TileSetError; a width past the memory RunRefusedError; Ctrl-C raises
    KeyboardInterrupt within a column of the growth rate being computed."""
    max_width = _whole_number_within(max_width, "max_width", 1, _core.largest_width)
    if cylinders is not None:
        cylinders = _whole_number_within(cylinders, "cylinders", 1, _core.largest_width)
    threads = _threads(threads)
    text, source, picture_lines = _tile_source(tiles, weights)
    result = _core.entropy(text, max_width, bool(turn), bool(mirror), threads,
                           f"Entropy per cell of {source}", cylinders)
    if not result[0]:
        _, problem, line, kind = result
        if kind == "refused":
            raise RunRefusedError(f"{source}: {problem}", None, None)
        raise _tile_set_error(str(problem), int(line), source, picture_lines)
    _, rows, bound, estimate, symmetry, svg, upper = result
    proven = upper[0] is not None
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
        upper[0] if proven else None,
        upper[1] if proven else None,
        bool(bound[4]),
        "" if proven else upper[1],
        (upper[2], upper[3]) if proven else None,
        upper[4] if proven else None,
    )
