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


# Every fault raises the class that doc/python.md's table gives it, with this message;
# path and line are those of the file at fault, when there is one.
def _fibonacci_fraction(m):
    low, high = 0, 1  # F(m-1), F(m) once the loop is done
    for _ in range(m - 1):
        low, high = high, low + high
    return [low, -high], [1, -1, -1]


FAULTS = [
    # (call, exception class, message, path, line)
    (lambda: kelvorant.tiles(["#x"], 3), kelvorant.TileSetError,
     "picture 1: '#x' is not a row of '#' and '.'", None, None),
    (lambda: kelvorant.tiles([""], 3), kelvorant.TileSetError,
     "picture 1: '' is not a row of '#' and '.'", None, None),
    (lambda: kelvorant.tiles(["weight 2\n#"], 3), kelvorant.TileSetError,
     "picture 1: 'weight 2' is not a row of '#' and '.'", None, None),
    (lambda: kelvorant.tiles(["##", "# #"], 3), kelvorant.TileSetError,
     "picture 2: bad character (byte 0x20) in a picture (only '#' and '.' draw a tile)",
     None, None),
    (lambda: kelvorant.tiles([], 3), kelvorant.TileSetError,
     "tiles() needs at least one picture", None, None),
    (lambda: kelvorant.tiles(["##"], 3, weights=[1, 2]), kelvorant.TileSetError,
     "2 weights for 1 pictures", None, None),
    (lambda: kelvorant.System.from_text("t 4 2\n1 3 (1,1)\n", "bad.gf"), kelvorant.SystemFileError,
     "bad.gf: line 2: not a valid system file: the column 3 lies outside 1..2", "bad.gf", 2),
    (lambda: kelvorant.System.from_text("t 4 1\n1 1 (0,1)\n", "zero.gf").series(3),
     kelvorant.RunRefusedError,
     "zero.gf: line 2: ITERATIONS auto needs every exponent of A(t) to be 1 or more, and this "
     "record has the exponent 0", "zero.gf", 2),
    # P = F(m-1) - F(m)·t over Q = 1 - t - t², m = 100000: the leading constant,
    # about phi^-200000, is past every precision tried. No ".gf" system's closed form
    # has such coefficients, so the fraction goes to the core's growth directly (as
    # Python ints of some 20900 digits, past the limit of Python's decimal text).
    (lambda: kelvorant._core.growth(*_fibonacci_fraction(100000), "fib.gf"),
     kelvorant.GrowthError,
     "fib.gf: growth: the growth rate is 1.61803398874989484820458683437 with period 1, but "
     "the leading constant could not be made certain to 30 digits at up to 65536 bits",
     "fib.gf", None),
]


@pytest.mark.parametrize("call, error, message, path, line", FAULTS)
def test_each_fault_raises_its_class_with_its_message(call, error, message, path, line):
    with pytest.raises(error) as raised:
        call()
    assert type(raised.value) is error
    assert str(raised.value) == message
    assert (raised.value.path, raised.value.line) == (path, line)


def test_a_closed_form_out_of_reach_is_refused_with_the_command_lines_message(tmp_path):
    # Q = 1 - t is found at once; its check would run to t^1000001 (x2 = 0 reads x1
    # with t^1000000), over an hour of work: the search refuses it.
    path = tmp_path / "reach.gf"
    path.write_text("t 4 2\n1 1 (1,1)\n1 2 (1000000,1)\n2 2 (1,1)\n")
    with pytest.raises(kelvorant.RunRefusedError) as raised:
        kelvorant.System.read(path).rational(threads=2)
    # The command line reports it with the status of no closed form found.
    status, _, errors = run_program("--threads", "2", "--rational", path, "auto", "r",
                                    cwd=tmp_path)
    assert status == 3
    assert errors == f"kelvorant: {raised.value}\n"
    assert "is out of reach" in errors


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: kelvorant.System.from_text(5), "a system's text must be str or bytes, not int"),
        (lambda: kelvorant.System(None), "a system's text must be str or bytes, not NoneType"),
        (lambda: kelvorant.System.from_text("t 4 1\n1 1 (1,1)\n", 5),
         "a system's name must be str, not int"),
        (lambda: kelvorant.tiles([["#", 5]], 3), "picture 1: a row must be a str, not int"),
        (lambda: kelvorant.tiles(["##"], 3, weights=["2"]), "a weight must be an int, not str"),
        (lambda: kelvorant.tiles(["##"], 3.0), "width must be an int, not float"),
    ],
)
def test_an_argument_of_the_wrong_type_raises_type_error(call, message):
    with pytest.raises(TypeError) as raised:
        call()
    assert str(raised.value) == message
