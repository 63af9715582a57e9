"""The checks of the package's arguments, made before the core sees them: a value
of the wrong type raises TypeError, one out of its range ValueError naming the
argument, its range and the value, whatever the size of the int."""

import os
from typing import Optional, Union

from . import _core

PathLike = Union[str, "os.PathLike[str]"]


def _whole_number(value: object, what: str) -> int:
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"{what} must be an int, not {type(value).__name__}")
    return value


def _whole_number_within(value: object, what: str, least: int, most: int) -> int:
    """``value`` when it is an int from ``least`` to ``most``; TypeError for another
    type, ValueError for an int out of that range (a Python int of any size)."""
    number = _whole_number(value, what)
    if not least <= number <= most:
        raise ValueError(f"{what} must be a whole number from {least} to {most}, not {number}")
    return number


def _threads(threads: Optional[int]) -> Optional[int]:
    if threads is None:
        return None
    return _whole_number_within(threads, "threads", 1, _core.largest_threads)


def _max_memory(max_memory: Optional[int]) -> int:
    """The bytes a count may use for the core, 0 for the default."""
    if max_memory is None:
        return 0
    return _whole_number_within(max_memory, "max_memory", 2**20, 2**64 - 1)


def _max_states(max_states: Optional[int]) -> int:
    """The frontier limit for the core, 0 for none."""
    if max_states is None:
        return 0
    return _whole_number_within(max_states, "max_states", 1, 2**64 - 1)
