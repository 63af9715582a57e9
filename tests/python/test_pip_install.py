"""`pip install .` at the checkout's root, in a fresh virtual environment, with no
package index: the in-tree build backend builds the extension with CMake."""

import os
import subprocess
import sys
import venv

import kelvorant

from conftest import EXAMPLES, SOURCE

CHECK = """
import kelvorant, sys
system = kelvorant.System.read(sys.argv[1])
assert system.series(12) == [1, 1, 5, 11, 36, 95, 281, 781, 2245, 6336, 18061, 51205, 145601]
assert system.rational() == ([1, 0, -1], [1, -1, -5, -1, 1])
assert kelvorant.__file__.startswith(sys.prefix), kelvorant.__file__
print(kelvorant.__version__)
"""


def test_pip_install_in_a_fresh_venv_without_an_index(tmp_path):
    environment_folder = tmp_path / "venv"
    venv.EnvBuilder(with_pip=True).create(environment_folder)
    python = str(environment_folder / "bin" / "python")
    environment = dict(os.environ)
    environment.pop("PYTHONPATH", None)
    environment.update(PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1",
                       KELVORANT_BUILD_FOLDER=str(tmp_path / "build"))
    installed = subprocess.run(
        [python, "-m", "pip", "install", "--no-cache-dir", str(SOURCE)],
        env=environment, capture_output=True, text=True, cwd=tmp_path)
    assert installed.returncode == 0, installed.stdout + installed.stderr
    checked = subprocess.run([python, "-c", CHECK, str(EXAMPLES / "domino4.gf")],
                             env=environment, capture_output=True, text=True, cwd=tmp_path)
    assert checked.returncode == 0, checked.stderr
    assert checked.stdout.strip() == kelvorant.__version__
