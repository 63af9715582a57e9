"""The systems of ``.gf`` files: the exact series, the double iteration of the
program's own run, the proven closed form and its growth figures."""

import os
from typing import List, NamedTuple, Optional, Tuple, Union

from . import _core
from ._arguments import PathLike, _threads, _whole_number_within
from ._errors import KelvorantWarning

_LARGEST_ORDER = _core.largest_order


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
        order = _whole_number_within(order, "order", 0, _LARGEST_ORDER)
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
        iterations = _whole_number_within(iterations, "iterations", 0, 2**31 - 1)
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


def _warn_notices(notices: str, name: str) -> None:
    if not notices.strip():
        return
    import warnings

    for notice in notices.splitlines():
        if notice.strip():
            warnings.warn(f"{name}: {notice.strip()}", KelvorantWarning, stacklevel=3)
