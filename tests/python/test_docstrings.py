"""The examples in the package's docstrings give what they show (run from the
checkout's root, whose paths they use)."""

import doctest

import kelvorant
from conftest import SOURCE


def test_docstring_examples(monkeypatch):
    monkeypatch.chdir(SOURCE)
    result = doctest.testmod(kelvorant, extraglobs={"kelvorant": kelvorant})
    assert result.attempted >= 6
    assert result.failed == 0
