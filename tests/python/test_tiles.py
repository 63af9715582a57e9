"""kelvorant.tiles(): the tile-set generator's system, the same as kelvorant-tiles
writes, from pictures or a tile file."""

import subprocess

import pytest

import kelvorant
from conftest import SOURCE, TILES

TILE_EXAMPLES = SOURCE / "examples" / "tiles"


def generator_text(tile_file, width, *options, cwd):
    output = cwd / "out.gf"
    done = subprocess.run([str(TILES), *options, str(tile_file), str(width), str(output)],
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return output.read_bytes()


def test_dominoes_of_the_8_wide_strip_from_one_picture_turned():
    assert kelvorant.tiles(["##"], width=8, turn=True).series(8)[8] == 12988816


@pytest.mark.parametrize("name", ["dominoes.txt", "l-trominoes.txt", "weighted-mixed.txt"])
@pytest.mark.parametrize("width, options", [(3, ()), (4, ("--turn",)), (5, ("--mirror", "--cylinder"))])
def test_system_is_what_kelvorant_tiles_writes(name, width, options, tmp_path):
    flags = {option[2:]: True for option in options}
    system = kelvorant.tiles(TILE_EXAMPLES / name, width, **flags)
    assert system.text == generator_text(TILE_EXAMPLES / name, width, *options, cwd=tmp_path)
    assert system.series(10) == kelvorant.System.read(tmp_path / "out.gf").series(10)


def test_pictures_as_strings_rows_and_a_file_give_one_system(tmp_path):
    path = tmp_path / "ell.txt"
    path.write_text("weight 2\n#.\n##\n\n#\n")
    from_file = kelvorant.tiles(path, 4, turn=True)
    from_strings = kelvorant.tiles(["#.\n##", "#"], 4, turn=True, weights=[2, 1])
    from_rows = kelvorant.tiles([["#.", "##"], ["#"]], 4, turn=True, weights=[2, 1])
    assert from_file.text == from_strings.text == from_rows.text
    assert from_file.series(12) == from_strings.series(12)


def test_weights_weigh_each_tiling():
    # One monomer of weight 3 on a strip of width 1: a(n) = 3^n.
    assert kelvorant.tiles(["#"], 1, weights=[3]).series(10) == [3**n for n in range(11)]


def test_tile_file_fault_names_its_line_as_kelvorant_tiles_does(tmp_path):
    path = tmp_path / "bad.txt"
    path.write_text("##\n\n#x\n")
    done = subprocess.run([str(TILES), str(path), "3", str(tmp_path / "o.gf")],
                          capture_output=True, text=True)
    assert done.returncode == 1
    with pytest.raises(kelvorant.TileSetError) as raised:
        kelvorant.tiles(path, 3)
    assert isinstance(raised.value, ValueError)
    assert raised.value.line == 3
    assert done.stderr == f"kelvorant-tiles: {raised.value}\n"


@pytest.mark.parametrize(
    "call, error, text",
    [
        (lambda: kelvorant.tiles(["#x"], 3), ValueError, "picture 1"),
        (lambda: kelvorant.tiles(["##", "#" * 70], 3), kelvorant.TileSetError, "picture 2"),
        (lambda: kelvorant.tiles(["##"], 0), ValueError, "width"),
        (lambda: kelvorant.tiles(["##"], 65), ValueError, "width"),
        (lambda: kelvorant.tiles([], 3), ValueError, "at least one picture"),
        (lambda: kelvorant.tiles(["##"], 3, weights=[1, 2]), ValueError, "2 weights for 1"),
        (lambda: kelvorant.tiles(TILE_EXAMPLES / "dominoes.txt", 3, weights=[1]), ValueError,
         "weights"),
        (lambda: kelvorant.tiles(["##"], "3"), TypeError, "width"),
    ],
)
def test_bad_tile_sets_raise_naming_what_is_wrong(call, error, text):
    with pytest.raises(error, match=text):
        call()
