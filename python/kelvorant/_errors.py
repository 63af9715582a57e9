"""The exceptions of the kelvorant package."""

from typing import Optional


class KelvorantError(Exception):
    """A call of kelvorant failed; ``path`` and ``line`` say where, when known.

    The message is the one the command line writes after ``kelvorant: ``.
    """

    def __init__(self, message: str, path: Optional[str] = None, line: Optional[int] = None):
        super().__init__(message)
        self.path = path
        self.line = line


class SystemFileError(KelvorantError, ValueError):
    """The file is not a valid ``.gf`` system; ``line`` is the line at fault."""


class RunRefusedError(KelvorantError, ValueError):
    """The system cannot be run this way, for instance a closed form out of reach,
    or a series of a system with an exponent below 1 in A(t); or a count or growth
    interval of a tile set past the limits (the frontiers and the memory it would
    need, named in the message), refused before anything is computed."""


class NoClosedFormError(KelvorantError, ArithmeticError):
    """No closed form of the proven degrees fits the series (a valid system never
    gives this)."""


class TileSetError(KelvorantError, ValueError):
    """A fault of the tile set given to kelvorant.tiles() and the other tile calls:
    the message names the picture, or the tile file and its ``line``. For sample()
    and growth_bounds() also a weight that is not positive or a strip with no
    tiling."""


class BoardError(KelvorantError, ValueError):
    """A fault of the board given to kelvorant.count_region(): a picture with a
    character that is neither a cell nor a blank (``line`` is its line), or no cell."""


class GrowthError(KelvorantError, ArithmeticError):
    """The growth figures cannot be decided: roots of Q nearest to 0 that the
    ball arithmetic cannot tell apart in modulus."""


class KelvorantWarning(UserWarning):
    """A notice of the system reader, such as a polynomial without terms."""
