"""The example of doc/python.md, examples/growth.py, runs as written (with or without
matplotlib) and gives the known growth of the width-2 strip, the golden ratio."""

import os
import subprocess
import sys

from conftest import EXAMPLES


def test_growth_example_prints_a_row_per_width(tmp_path):
    done = subprocess.run([sys.executable, str(EXAMPLES / "growth.py")],
                          cwd=tmp_path, capture_output=True, text=True, env=os.environ)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    rows = {int(line.split()[0]): line.split() for line in lines[1:10]}
    assert sorted(rows) == list(range(2, 11))
    assert rows[2][2] == "1.61803398874989484820458683437"
    assert lines[10] in ("matplotlib is not installed: no plot", "growth.png written")
