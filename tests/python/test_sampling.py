"""kelvorant.sample() and kelvorant.placements(): the tiling that kelvorant-tiles
--sample draws for the same seed and flags, its pictures, and the placements that
--list prints, as data."""

import subprocess
import xml.etree.ElementTree as ElementTree

import pytest

import kelvorant
from conftest import SOURCE, TILES

TILE_EXAMPLES = SOURCE / "examples" / "tiles"


def command_line(*arguments):
    done = subprocess.run([str(TILES), *map(str, arguments)], capture_output=True, text=True)
    return done.returncode, done.stdout, done.stderr


def flags_of(options):
    return {option[2:]: True for option in options}


SAMPLES = [
    ("dominoes.txt", 4, 9, 1, ("--turn",)),
    ("dominoes.txt", 6, 17, 12345, ("--turn",)),
    ("l-trominoes.txt", 4, 9, 5, ("--turn",)),
    ("monomer-dimers.txt", 5, 11, 0, ("--turn",)),
    ("squares-and-monomers.txt", 3, 8, 18446744073709551615, ()),
    ("straight-trominoes.txt", 3, 12, 77, ("--turn", "--cylinder")),
    ("l-trominoes.txt", 6, 7, 3, ("--mirror", "--turn", "--cylinder")),
    # Past the exact counts' budget: the scaled counts.
    ("dominoes.txt", 4, 60000, 9, ("--turn",)),
]


@pytest.mark.parametrize("name, width, length, seed, options", SAMPLES)
def test_sample_is_what_the_command_line_draws(name, width, length, seed, options, tmp_path):
    svg_path = tmp_path / "tiling.svg"
    status, letters, errors = command_line(
        *options, "--sample", length, "--seed", seed, "--svg", svg_path, TILE_EXAMPLES / name,
        width)
    assert status == 0, errors
    tiling = kelvorant.sample(TILE_EXAMPLES / name, width, length, seed=seed, **flags_of(options))
    assert tiling.letters == letters
    assert tiling.svg() == svg_path.read_text()
    assert (tiling.width, tiling.length) == (width, length)


@pytest.mark.parametrize("name, width, length, seed, options", SAMPLES)
def test_cells_tile_the_rectangle_exactly_once(name, width, length, seed, options):
    tiling = kelvorant.sample(TILE_EXAMPLES / name, width, length, seed=seed, **flags_of(options))
    covered = [cell for tile in tiling.placements for cell in tile.cells]
    assert sorted(covered) == [(row, column) for row in range(width) for column in range(length)]
    shapes = kelvorant.placements(TILE_EXAMPLES / name, **flags_of(o for o in options
                                                                   if o != "--cylinder"))
    rows = [line for line in tiling.letters.splitlines()]
    for index, tile in enumerate(tiling.placements):
        letter = {rows[row][column] for row, column in tile.cells}
        assert letter == {"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"[index % 52]}
        assert shapes[tile.placement].tile == tile.tile
        assert len(shapes[tile.placement].cells) == len(tile.cells)


def test_a_notebook_shows_the_tiling_as_a_well_formed_svg():
    tiling = kelvorant.sample(["##"], 4, 10, seed=3, turn=True)
    root = ElementTree.fromstring(tiling._repr_svg_())
    assert root.tag == "{http://www.w3.org/2000/svg}svg"
    paths = root.findall("{http://www.w3.org/2000/svg}path")
    filled = [path for path in paths if path.get("fill") not in (None, "none")]
    assert len(filled) == len(tiling.placements) == 20
    assert str(tiling) == tiling.letters


def test_same_seed_same_tiling_other_seeds_other_tilings():
    draws = [kelvorant.sample(["##"], 4, 12, seed=seed, turn=True).letters for seed in range(8)]
    assert draws[0] == kelvorant.sample(["##"], 4, 12, seed=0, turn=True).letters
    assert len(set(draws)) > 4


def test_pictures_weights_and_a_file_draw_alike(tmp_path):
    path = tmp_path / "mixed.txt"
    path.write_text("weight 2\n#.\n##\n\n#\n")
    from_file = kelvorant.sample(path, 4, 9, seed=11, turn=True)
    from_pictures = kelvorant.sample(["#.\n##", "#"], 4, 9, seed=11, turn=True, weights=[2, 1])
    assert from_file.letters == from_pictures.letters
    assert from_file.svg() == from_pictures.svg()


def test_svg_is_written_as_the_command_line_writes_it(tmp_path):
    tiling = kelvorant.sample(TILE_EXAMPLES / "dominoes.txt", 3, 6, seed=2, turn=True)
    tiling.write_svg(tmp_path / "t.svg")
    assert (tmp_path / "t.svg").read_text() == tiling.svg()


def listed_text(shapes):
    """The placements as --list prints them after its comment line."""
    text = ""
    for shape in shapes:
        rows = 1 + max(row for row, _ in shape.cells)
        columns = 1 + max(column for _, column in shape.cells)
        picture = [["."] * columns for _ in range(rows)]
        for row, column in shape.cells:
            picture[row][column] = "#"
        text += f"\nweight {shape.weight}\n" + "".join("".join(r) + "\n" for r in picture)
        assert min(row for row, _ in shape.cells) == 0 == min(c for _, c in shape.cells)
    return text


@pytest.mark.parametrize("options", [(), ("--turn",), ("--mirror",), ("--turn", "--mirror")])
@pytest.mark.parametrize("name", ["dominoes.txt", "l-trominoes.txt", "weighted-mixed.txt"])
def test_placements_are_what_list_prints(name, options):
    status, listed, errors = command_line("--list", *options, TILE_EXAMPLES / name)
    assert status == 0, errors
    shapes = kelvorant.placements(TILE_EXAMPLES / name, **flags_of(options))
    assert listed_text(shapes) == listed.split("\n", 1)[1]  # after the comment line


# On a cylinder each set of cells is one placement: the four L-tromino turns land on
# two cell sets of the cylinder of circumference 2.
@pytest.mark.parametrize("width", [1, 2, 3, 5])
@pytest.mark.parametrize("options", [(), ("--turn",), ("--turn", "--mirror")])
@pytest.mark.parametrize("name", ["dominoes.txt", "l-trominoes.txt", "weighted-mixed.txt"])
def test_cylinder_placements_are_what_list_prints(name, options, width):
    path = TILE_EXAMPLES / name
    status, listed, errors = command_line("--list", "--cylinder", *options, path, width)
    shapes = None
    try:
        shapes = kelvorant.placements(path, **flags_of(options), cylinder=True, width=width)
    except kelvorant.TileSetError as fault:
        assert status == 1
        assert errors == f"kelvorant-tiles: {fault}\n"
    if shapes is not None:
        assert status == 0, errors
        assert listed_text(shapes) == listed.split("\n", 1)[1]


def test_cylinder_placements_count_each_cell_set_once():
    ell = ["#.\n##"]
    assert len(kelvorant.placements(ell, turn=True)) == 4
    assert len(kelvorant.placements(ell, turn=True, cylinder=True, width=2)) == 2
    assert len(kelvorant.placements(ell, turn=True, cylinder=True, width=3)) == 4


@pytest.mark.parametrize(
    "keywords, message",
    [
        ({"cylinder": True}, "cylinder=True needs the width"),
        ({"width": 3}, "give it with cylinder=True"),
        ({"cylinder": True, "width": 0}, "width must be a whole number from 1 to 64, not 0"),
        ({"cylinder": True, "width": 65}, "width must be a whole number from 1 to 64, not 65"),
    ],
)
def test_cylinder_placements_need_a_width_in_range(keywords, message):
    with pytest.raises(ValueError, match=message):
        kelvorant.placements(["##"], **keywords)


@pytest.mark.parametrize(
    "file_text, width, length, line, problem",
    [
        ("weight 0\n##\n", 2, 4, 1, "sampling needs every weight to be positive; this tile's is 0"),
        ("##\n", 1, 3, None, "the strip of width 1 and length 3 has no tiling"),
        ("##\n\n#x\n", 2, 4, 3, None),
    ],
)
def test_faults_are_the_command_line_s(file_text, width, length, line, problem, tmp_path):
    path = tmp_path / "tiles.txt"
    path.write_text(file_text)
    status, _, errors = command_line("--sample", length, path, width)
    assert status == 1
    with pytest.raises(kelvorant.TileSetError) as raised:
        kelvorant.sample(path, width, length)
    assert isinstance(raised.value, ValueError)
    assert errors == f"kelvorant-tiles: {raised.value}\n"
    assert raised.value.line == line
    if problem is not None:
        assert str(raised.value).endswith(problem)


def test_a_fault_of_pictures_names_the_picture():
    with pytest.raises(kelvorant.TileSetError, match="picture 2: sampling needs every weight"):
        kelvorant.sample(["##", "#"], 2, 4, weights=[1, -1])
    with pytest.raises(kelvorant.TileSetError, match="picture 1: '#x'"):
        kelvorant.placements(["#x"])


@pytest.mark.parametrize(
    "arguments, error",
    [
        ((["##"], 0, 4), ValueError),
        ((["##"], 65, 4), ValueError),
        ((["##"], 2, 0), ValueError),
        ((["##"], 2, kelvorant._core.longest_sample + 1), ValueError),
        ((["##"], 2, 4, -1), ValueError),
        ((["##"], 2, 4, 2**64), ValueError),
        ((["##"], 2.0, 4), TypeError),
        ((["##"], 2, "4"), TypeError),
        ((["##"], 2, 4, True), TypeError),
    ],
)
def test_arguments_out_of_range_or_of_the_wrong_type(arguments, error):
    with pytest.raises(error):
        kelvorant.sample(*arguments)


def test_the_readme_picture_is_what_its_lines_draw():
    readme = (SOURCE / "README.md").read_text()
    call = 'kelvorant.sample(["##", "#.\\n##"], width=8, length=30, seed=3, turn=True)'
    assert call in readme
    assert "](doc/sampled-tiling.svg)" in readme
    tiling = kelvorant.sample(["##", "#.\n##"], width=8, length=30, seed=3, turn=True)
    assert tiling.svg() == (SOURCE / "doc" / "sampled-tiling.svg").read_text()
    ElementTree.fromstring(tiling.svg())
