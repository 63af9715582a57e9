"""The kelvorant core's calls; use the package kelvorant, which wraps them."""

from typing import Any, List, Optional, Tuple, Union

version: str
largest_threads: int  # the most threads a call takes (as --threads)
largest_width: int  # the widest strip of tile_system
largest_order: int  # the largest order of series (as --order)

def default_threads() -> int:
    """The threads a call takes by default: every processor this process may run
    on, at most largest_threads."""

def inspect(text: bytes, file_name: str) -> Tuple[int, int, str]:
    """Reads the system text: (unknowns, records, the reader's notices). Raises
    kelvorant.SystemFileError."""

def series(text: bytes, file_name: str, order: int, threads: Optional[int] = None) -> List[int]:
    """x1's exact coefficients of t^0..t^order. Raises kelvorant.SystemFileError or
    kelvorant.RunRefusedError."""

def rational(
    text: bytes, file_name: str, threads: Optional[int] = None
) -> Tuple[List[int], List[int]]:
    """The proven closed form (P, Q) of x1. Raises kelvorant.SystemFileError,
    kelvorant.RunRefusedError (also for a closed form out of reach) or
    kelvorant.NoClosedFormError."""

def iterate(
    text: bytes, file_name: str, iterations: int, threads: Optional[int] = None
) -> Tuple[List[Tuple[int, float]], int]:
    """The double iteration of the dialogue's run: x1's terms (exponent,
    coefficient) as the report prints them, and the report's memory figure."""

def growth(
    numerator: List[int], denominator: List[int], file_name: str
) -> Tuple[str, int, int, Tuple[str, ...]]:
    """The growth figures (rate, period, pole order, leading constants) of a proven
    closed form. Raises kelvorant.GrowthError."""

def tile_system(
    tile_text: str, width: int, turn: bool, mirror: bool, cylinder: bool
) -> Tuple[bool, Union[bytes, str], int]:
    """The tile-set generator's .gf text: (True, text, 0), or (False, problem, line)."""

longest_sample: int  # the longest strip of sample (as --sample)

def sample(
    tile_text: str, width: int, length: int, seed: int, turn: bool, mirror: bool, cylinder: bool
) -> Tuple[bool, str, Union[str, int], Optional[List[Tuple[List[Tuple[int, int]], int, int]]]]:
    """The tiling kelvorant-tiles --sample draws: (True, letters, svg, tiles), or
    (False, problem, line, None)."""

def placements(
    tile_text: str, turn: bool, mirror: bool, cylinder: bool, width: int
) -> Tuple[bool, Union[str, List[Tuple[List[Tuple[int, int]], int, int]]], Union[int, str]]:
    """The placements kelvorant-tiles --list prints (with cylinder, those of the
    cylinder of circumference width): (True, placements, text), or (False,
    problem, line)."""

largest_count_width: int  # the widest rectangle of counts (as --count's WIDTH)
largest_count_length: int  # the longest (as --count N)

def counts(
    tile_text: str,
    shape: str,
    width: int,
    length: int,
    turn: bool,
    mirror: bool,
    cylinder: bool,
    threads: Optional[int] = None,
    max_states: int = 0,
    by_tile: Optional[int] = None,
    start: int = 0,
    max_memory: int = 0,
) -> Tuple[str, Union[List[int], List[List[int]], str], int]:
    """The counts kelvorant-tiles --count (shape "strip": a(0..length) of the width × n
    rectangles), --squares ("squares": a(0..length) of the n × n squares) or --table
    ("table": the rows T[0..width][0..length]) prints: ("counts", values, 0), or
    ("tiles", problem, line) for a fault of the tile set, ("refused", problem, 0) past
    max_states frontiers (0: what the memory holds) or the memory. With by_tile (not
    for "table"), each a(n) split by that tile's copies: [a(n, 0), a(n, 1), ...] per n,
    or ("usage", problem, 0) for a tile the set has not."""

def region_counts(
    tile_text: str,
    board_text: str,
    turn: bool,
    mirror: bool,
    by_tile: Optional[int] = None,
    threads: Optional[int] = None,
    method: str = "",
) -> Tuple[str, Union[List[int], str], int]:
    """The count kelvorant-tiles --region prints ([count]), or its split by the tile
    by_tile ([a_0, a_1, ...]): ("counts", values, 0), or ("tiles", problem, line),
    ("board", problem, line), ("usage", problem, 0), ("refused", problem, 0)."""

def growth_bounds(
    tile_text: str,
    width: int,
    turn: bool,
    mirror: bool,
    cylinder: bool,
    threads: Optional[int] = None,
    max_states: int = 0,
) -> Tuple[str, Union[Tuple[str, str], str], int]:
    """The interval kelvorant-tiles --growth prints: ("bounds", (low, high), 0), or
    ("tiles", problem, line) for a fault of the tile set, a weight that is not
    positive or a strip with no tiling, ("refused", problem, 0) past the limits."""

def write_file(path: str, data: bytes) -> None:
    """Writes the bytes to the path through a temporary file and a rename (a device
    or FIFO in place); raises OSError naming the path."""

def entropy(
    tile_text: str,
    max_width: int,
    turn: bool,
    mirror: bool,
    threads: Optional[int] = None,
    title: str = "",
    cylinders: Optional[int] = None,
) -> Tuple[Any, ...]:
    """The entropy per cell as kelvorant-tiles --entropy gives it: (True, rows, bound,
    estimate, symmetry, svg, upper), upper (bound, circumference, low, high, digits)
    or (None, reason, needed circumference), or (False, problem, line, kind), kind
    "tiles" or "refused"."""
