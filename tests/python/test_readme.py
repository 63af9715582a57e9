"""The README's Python session gives what it shows: its ``pycon`` blocks run as
doctests in a copy of the example tile sets, as the README's walk does."""

import doctest
import re
import shutil

from conftest import EXAMPLES, SOURCE


def _sessions(text):
    return re.findall(r"^```pycon\n(.*?)^```$", text, flags=re.M | re.S)


def test_the_readme_session_prints_what_it_shows(tmp_path, monkeypatch):
    sessions = _sessions((SOURCE / "README.md").read_text())
    assert sessions
    shutil.copytree(EXAMPLES / "tiles", tmp_path / "tiles")
    monkeypatch.chdir(tmp_path / "tiles")
    parser = doctest.DocTestParser()
    runner = doctest.DocTestRunner()
    for index, session in enumerate(sessions):
        test = parser.get_doctest(session, {}, f"README.md session {index + 1}", "README.md", 0)
        assert test.examples
        runner.run(test)
    assert runner.summarize(verbose=False).failed == 0
