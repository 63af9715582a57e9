"""Run by hand outside CTest, the tests find the programs of build/release where the
build puts them: the paths below the build folder that CTest names are the defaults."""

import os
from pathlib import Path

import pytest

from conftest import DOMINO_IN_BUILD, PROGRAM_IN_BUILD, TILES_IN_BUILD


@pytest.mark.parametrize(
    "variable, in_build",
    [
        ("KELVORANT_EXECUTABLE", PROGRAM_IN_BUILD),
        ("KELVORANT_DOMINO_GENERATOR", DOMINO_IN_BUILD),
        ("KELVORANT_TILES_GENERATOR", TILES_IN_BUILD),
    ],
)
def test_the_default_paths_are_the_builds(variable, in_build):
    if variable not in os.environ or "PYTHONPATH" not in os.environ:
        pytest.skip("run outside CTest: the defaults are in use")
    # CTest puts the build's package folder, BUILD/python, first on PYTHONPATH.
    build = Path(os.environ["PYTHONPATH"].split(os.pathsep)[0]).parent
    assert Path(os.environ[variable]) == build / in_build
