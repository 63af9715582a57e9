"""Ctrl-C during a call raises KeyboardInterrupt, whenever it comes and in whatever
phase the call is, and never takes the interpreter down: the module works on
afterwards. Each run is a process of its own, so that a SIGINT never reaches pytest."""

import os
import signal
import subprocess
import sys
import textwrap
import time

import pytest

# Computes the closed form of the same tile set again and again until SIGINT comes;
# then checks that the module still gives its results.
REPEATED_CLOSED_FORM = textwrap.dedent(
    """
    import sys
    import kelvorant

    small = kelvorant.System.from_text("t 4 1\\n1 1 (1,1)(2,1)\\n", "small.gf")
    before = small.series(12)
    print("ready", flush=True)
    try:
        for _ in range(10000):
            kelvorant.tiles(["##", "#"], width=9, turn=True).rational(threads=1)
        print("finished", flush=True)
    except KeyboardInterrupt:
        print("interrupted", flush=True)
    print("after", small.series(12) == before, small.rational(), flush=True)
    """
)


@pytest.mark.parametrize("delay", [0.05, 0.2, 0.5, 1.0, 2.0, 3.0])
def test_ctrl_c_in_the_closed_form_raises_keyboard_interrupt(delay):
    child = subprocess.Popen(
        [sys.executable, "-c", REPEATED_CLOSED_FORM],
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
        env=os.environ,
    )
    assert child.stdout.readline() == "ready\n"
    time.sleep(delay)
    child.send_signal(signal.SIGINT)
    output, errors = child.communicate(timeout=300)
    # A negative status is the signal that ended the child, such as SIGSEGV.
    assert child.returncode == 0, (child.returncode, errors)
    assert output.splitlines() == ["interrupted", "after True ([1], [1, -1, -1])"], errors
