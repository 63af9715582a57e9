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


# Interrupts one phase of a call, DELAY seconds in, and prints how long after the
# signal KeyboardInterrupt came; then checks that the module still gives its results.
PHASE = textwrap.dedent(
    """
    import os, signal, sys, threading, time
    import kelvorant

    phase, delay, domino = sys.argv[1], float(sys.argv[2]), sys.argv[3]


    def reading():
        # Each record goes to the end of its row but before the first one: the
        # reader walks the whole row every time, about a minute for these.
        count = 300000
        records = "".join(f"1 {c} (1,1)\\n" for c in [count, *range(1, count)])
        text = f"t 4 {count}\\n{records}"
        return lambda: kelvorant.System.from_text(text, "long.gf")


    def planning():
        # The bound of the coefficients runs 4 million iterations (about a minute)
        # before the run is refused as too large.
        system = kelvorant.System.read(domino)
        return lambda: system.series(4000000, threads=1)


    def computing():
        system = kelvorant.System.read(domino)
        return lambda: system.series(30000, threads=1)


    def iterating():
        # The double iteration of the program's own run: minutes for these.
        system = kelvorant.System.read(domino)
        return lambda: system.iterate(1000000, threads=2)


    def closed_form():
        # Monomers and dimers on the strip of width 11: deg Q = 1056, over a minute
        # on one thread.
        system = kelvorant.tiles(["##", "#"], width=11, turn=True)
        return lambda: system.rational(threads=1)


    def growth():
        # Q = (1 + 4t²)·R, R of degree 300 with coefficients ±1: the nearest roots
        # are a pair, so every root of R is isolated (half a minute on an idle
        # machine), in rounds of a few steps.
        import random
        random.seed(5)
        q = [1]
        for factor in ([1, 0, 4], [1] + [random.choice([-1, 1]) for _ in range(300)]):
            q = [sum(q[i] * factor[k - i] for i in range(len(q)) if 0 <= k - i < len(factor))
                 for k in range(len(q) + len(factor) - 1)]
        terms = "".join(f"({k},{-c})" for k, c in enumerate(q) if k > 0 and c)
        system = kelvorant.System.from_text(f"t 4 1\\n1 1 {terms}\\n", "tie.gf")
        assert system.rational() == ([1], q)
        return system.growth


    def counting():
        # Monomers and dimers on the 16 × n rectangles to n = 2000, cell by cell: 517
        # primes, minutes on one thread.
        return lambda: kelvorant.count(["#", "##"], 16, 2000, turn=True, threads=1)


    def bounding():
        # The growth interval of monomers and dimers on the strip of width 21: 2 million
        # frontiers, about 25 s on one thread of an idle machine.
        return lambda: kelvorant.growth_bounds(["#", "##"], 21, turn=True, threads=1)


    small = kelvorant.System.from_text("t 4 1\\n1 1 (1,1)(2,1)\\n", "small.gf")
    before = small.series(12)
    call = globals()[phase]()
    sent = []

    def interrupt():
        sent.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)

    threading.Timer(delay, interrupt).start()
    try:
        call()
        print("finished")
    except KeyboardInterrupt:
        print("interrupted", time.monotonic() - sent[0])
    print("after", small.series(12) == before, small.rational())
    """
)

# Far below what each call takes uninterrupted, and far above what the stop takes
# (well within a second on an idle machine): the bound holds on a loaded one.
STOP_BOUND = 10.0


@pytest.mark.parametrize(
    "phase, delay",
    [("reading", 1.0), ("planning", 2.0), ("computing", 2.0), ("iterating", 2.0),
     ("closed_form", 5.0),
     ("growth", 12.0), ("counting", 2.0), ("bounding", 3.0)],
)
def test_ctrl_c_ends_every_phase_of_a_call(phase, delay, domino_system):
    done = subprocess.run(
        [sys.executable, "-c", PHASE, phase, str(delay), str(domino_system(10))],
        capture_output=True,
        text=True,
        timeout=600,
        env=os.environ,
    )
    assert done.returncode == 0, (done.returncode, done.stderr)
    lines = done.stdout.splitlines()
    assert len(lines) == 2 and lines[0].startswith("interrupted "), (done.stdout, done.stderr)
    assert float(lines[0].split()[1]) < STOP_BOUND, done.stdout
    assert lines[1] == "after True ([1], [1, -1, -1])"
