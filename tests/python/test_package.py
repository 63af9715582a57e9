"""The package's public names: each one is kelvorant's own, wherever in the package
it is written, so that help(), repr(), pickle and doctest find it there."""

import pickle

import kelvorant

AREA_NAMES = [
    name
    for name in kelvorant.__all__
    if name != "__version__" and not name.endswith(("Error", "Warning"))
]


def test_every_public_name_is_there():
    for name in kelvorant.__all__:
        assert hasattr(kelvorant, name), name


def test_the_functions_and_records_belong_to_kelvorant():
    for name in AREA_NAMES:
        assert getattr(kelvorant, name).__module__ == "kelvorant", name
    assert repr(kelvorant.Growth) == "<class 'kelvorant.Growth'>"
    assert kelvorant.System.iterate.__module__ == "kelvorant"
    assert kelvorant.System.read.__func__.__module__ == "kelvorant"


def test_records_pickle_by_their_public_name():
    growth = kelvorant.Growth("2", 1, 1, ("0.5",))
    assert pickle.loads(pickle.dumps(growth)) == growth
    placed = kelvorant.PlacedTile(((0, 0), (0, 1)), 0, 0)
    assert pickle.loads(pickle.dumps(placed)) == placed
