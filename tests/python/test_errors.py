"""The module's errors: the command line's messages, as exceptions of the package."""

import pytest

import kelvorant
from conftest import EXAMPLES, run_program

MALFORMED = [
    # (file text, the line at fault)
    ("t 4 2\n1 3 (1,1)\n", 2),
    ("t 4 2\n1 1 (1,1)\n1 1 (2,1)\n", 3),
    ("t 4 2\n1 1 (1 1)\n", 2),
    ("t 4 x\n", 1),
    ("t 4 2\n1 1 (99999999999,1)\n", 2),
    ("t 4 2\n1 1 (1,1)\n0 1 (1,1)\n", 3),
]


def command_line_error(path, *options, tmp_path):
    status, output, errors = run_program(*options, path, "auto", "r", cwd=tmp_path)
    assert status == 1
    assert errors.startswith("kelvorant: ") and errors.endswith("\n")
    return errors[len("kelvorant: ") : -1]


@pytest.mark.parametrize("text, line", MALFORMED)
def test_malformed_file_raises_with_the_command_lines_message(text, line, tmp_path):
    path = tmp_path / "bad.gf"
    path.write_text(text)
    with pytest.raises(kelvorant.SystemFileError) as raised:
        kelvorant.System.read(str(path))
    error = raised.value
    assert isinstance(error, ValueError)
    assert error.line == line
    assert error.path == str(path)
    assert str(error) == command_line_error(path, "--exact", "--order", "3", tmp_path=tmp_path)
    assert f"{path}: line {line}: not a valid system file: " in str(error)


def test_missing_file_raises_file_not_found(tmp_path):
    with pytest.raises(FileNotFoundError):
        kelvorant.System.read(tmp_path / "none.gf")


REFUSED = [
    # (file text, what the method is asked, the command line's options)
    ("t 4 1\n1 1 (0,1)(2,1)\n", "series", ("--exact", "--order", "5")),
    ("t 4 1\n1 1 (-1,1)(2,1)\n", "series", ("--exact", "--order", "5")),
    ("t 4 1\n1 1 (0,1)(2,1)\n", "rational", ("--rational",)),
    ("t 4 1\n1 1 (-2,1)(2,1)\n", "rational", ("--rational",)),
]


@pytest.mark.parametrize("text, method, options", REFUSED)
def test_refused_run_raises_with_the_command_lines_message(text, method, options, tmp_path):
    path = tmp_path / "refused.gf"
    path.write_text(text)
    system = kelvorant.System.read(path)
    with pytest.raises(kelvorant.RunRefusedError) as raised:
        if method == "series":
            system.series(5, threads=2)
        else:
            system.rational(threads=2)
    assert isinstance(raised.value, ValueError)
    expected = command_line_error(path, "--threads", "2", *options, tmp_path=tmp_path)
    assert str(raised.value) == expected


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda s: s.series(-1), ValueError),
        (lambda s: s.series(2**63), ValueError),
        (lambda s: s.series("3"), TypeError),
        (lambda s: s.series(3.0), TypeError),
        (lambda s: s.series(3, threads=0), ValueError),
        (lambda s: s.series(3, threads=1025), ValueError),
        (lambda s: s.rational(threads=True), TypeError),
    ],
)
def test_bad_arguments_raise_before_any_work(call, error):
    with pytest.raises(error):
        call(kelvorant.System.read(EXAMPLES / "small.gf"))


def test_reader_notice_becomes_a_warning(tmp_path):
    path = tmp_path / "empty-polynomial.gf"
    path.write_text("t 4 2\n1 1 (1,1)\n1 2 x\n2 1 (1,1)\n")
    with pytest.warns(kelvorant.KelvorantWarning, match="The polinomial is 0"):
        system = kelvorant.System.read(path)
    assert system.series(4) == [1, 1, 1, 1, 1]
