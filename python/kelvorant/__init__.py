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

# The package is written by area, one module each: _series (the systems of .gf files),
# _tile_sets (tile sets, their placements and strip systems), _counts (rectangles and
# squares), _regions (boards of any shape, and the counts split by one tile), _growth
# (a strip's growth interval), _entropy and _sampling; beneath them
# _arguments (the checks of every argument) and _errors. The public names are taken
# here, and those of the areas belong to kelvorant itself (help, repr, doctest).
from . import _core
from ._arguments import PathLike
from ._counts import count, squares, table
from ._entropy import Entropy, EntropyRow, entropy
from ._errors import (
    BoardError,
    GrowthError,
    KelvorantError,
    KelvorantWarning,
    NoClosedFormError,
    RunRefusedError,
    SystemFileError,
    TileSetError,
)
from ._growth import growth_bounds
from ._regions import count_region
from ._sampling import PlacedTile, Tiling, sample
from ._series import Growth, Iteration, System
from ._tile_sets import Cell, Pictures, Placement, placements, tiles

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
    "count_region",
    "growth_bounds",
    "placements",
    "sample",
    "squares",
    "table",
    "tiles",
    "BoardError",
    "GrowthError",
    "KelvorantError",
    "KelvorantWarning",
    "NoClosedFormError",
    "RunRefusedError",
    "SystemFileError",
    "TileSetError",
    "__version__",
]


_AREAS = tuple(
    f"{__name__}.{area}"
    for area in (
        "_series", "_tile_sets", "_counts", "_regions", "_growth", "_entropy", "_sampling"
    )
)


def _belong_here(value: object) -> None:
    """Moves a function or class of an area, and a class's own methods, into the
    module kelvorant."""
    if getattr(value, "__module__", None) not in _AREAS:
        return
    value.__module__ = __name__  # type: ignore[union-attr]
    if isinstance(value, type):
        for member in vars(value).values():
            function = getattr(member, "__func__", member)
            if callable(function) and getattr(function, "__module__", None) in _AREAS:
                function.__module__ = __name__


for _name in __all__:
    _belong_here(globals()[_name])
del _name
