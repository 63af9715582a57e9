"""kelvorant.count_region and the by_tile splits of count and squares: the same
numbers as kelvorant-tiles --region and --by-tile, a board as a picture or as cells,
the splits summing to the plain counts, and the faults raised."""

import subprocess

import pytest

import kelvorant
from conftest import SOURCE, TILES

BOARDS = SOURCE / "examples" / "boards"
DOMINO = ["##"]
MONOMER_DIMERS = ["#", "##"]


def command_line(*arguments):
    done = subprocess.run([str(TILES), *map(str, arguments)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return done.stdout


@pytest.mark.parametrize("board", sorted(BOARDS.glob("*.txt")), ids=lambda path: path.name)
@pytest.mark.parametrize("method", [None, "sweep"])
def test_count_region_is_the_command_lines(board, method, tmp_path):
    tiles = tmp_path / "domino.txt"
    tiles.write_text("##\n")
    expected = int(command_line("--turn", "--region", board, tiles))
    picture = board.read_text()
    assert kelvorant.count_region(DOMINO, picture, turn=True, method=method) == expected
    cells = {
        (row, column)
        for row, line in enumerate(l for l in picture.splitlines() if not l.startswith(";"))
        for column, mark in enumerate(line)
        if mark == "#"
    }
    assert kelvorant.count_region(DOMINO, cells, turn=True, method=method) == expected


def test_split_by_tile_sums_to_the_count_on_any_threads():
    board = "#####\n##.##\n#####\n####.\n"
    plain = kelvorant.count_region(MONOMER_DIMERS, board, turn=True)
    for tile in (0, 1):
        split = kelvorant.count_region(MONOMER_DIMERS, board, turn=True, by_tile=tile, threads=1)
        assert sum(split) == plain
        assert split[-1] != 0
        assert kelvorant.count_region(
            MONOMER_DIMERS, board, turn=True, by_tile=tile, threads=3) == split


def test_count_and_squares_split_by_tile(tmp_path):
    counts = kelvorant.count(MONOMER_DIMERS, 3, 6, turn=True)
    split = kelvorant.count(MONOMER_DIMERS, 3, 6, turn=True, by_tile=0)
    assert [sum(row) for row in split] == counts
    # The 3 x 2 board: 3 domino tilings, one of six monomers.
    assert (split[2][0], split[2][6], len(split[2])) == (3, 1, 7)
    squares = kelvorant.squares(MONOMER_DIMERS, 4, turn=True, by_tile=1)
    assert [sum(row) for row in squares] == kelvorant.squares(MONOMER_DIMERS, 4, turn=True)
    tiles = tmp_path / "monomer-dimers.txt"
    tiles.write_text("#\n\n##\n")
    text = command_line("--turn", "--by-tile", "2", "--squares", "4", tiles)
    lines = [tuple(map(int, line.split())) for line in text.splitlines()]
    assert lines == [(n, k, value) for n, row in enumerate(squares) for k, value in enumerate(row)]


@pytest.mark.parametrize(
    "arguments, error, message",
    [
        (dict(tiles=DOMINO, board="#x\n"), kelvorant.BoardError,
         "column 2: 'x' is neither '#' (a cell) nor '.' or a blank (no cell)"),
        (dict(tiles=DOMINO, board="...\n"), kelvorant.BoardError, "the board has no cell ('#')"),
        (dict(tiles=DOMINO, board=set()), kelvorant.BoardError, "the board has no cell"),
        (dict(tiles=DOMINO, board="##\n", by_tile=1), ValueError,
         "by_tile 1: the tile file has 1 tile"),
        (dict(tiles=["###"], board="###\n", method="determinant"), ValueError,
         "method 'determinant': the tile set is not dominoes alone (a 1x2 and a 2x1): it has a "
         "placement of 3 cells in 1 x 3"),
        (dict(tiles=DOMINO, board="##\n", method="guess"), ValueError,
         "method must be 'sweep', 'determinant' or None, not 'guess'"),
        (dict(tiles=DOMINO, board={(0, "a")}), TypeError,
         "a board's cell is a (row, column) pair of ints, not (0, 'a')"),
    ],
)
def test_faults_are_raised(arguments, error, message):
    with pytest.raises(error) as raised:
        kelvorant.count_region(arguments.pop("tiles"), arguments.pop("board"), turn=True,
                               **arguments)
    assert str(raised.value) == message


def test_boards_no_placement_tiles_count_zero():
    assert kelvorant.count_region(DOMINO, "###\n", turn=True) == 0
    assert kelvorant.count_region(DOMINO, "##.#\n", turn=True, method="sweep") == 0
    assert kelvorant.count_region(DOMINO, "###\n", turn=True, by_tile=0) == [0]
