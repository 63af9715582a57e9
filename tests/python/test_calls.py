"""Calls leave nothing behind: one after another with other systems, from two
threads at once (each with its own system and its own results, running side by
side), and after a call stopped by Ctrl-C, the results are those of separate
processes."""

import os
import subprocess
import sys
import textwrap
import threading

import kelvorant
from conftest import EXAMPLES


def test_calls_with_other_systems_in_turn(domino_system):
    small = kelvorant.System.read(EXAMPLES / "small.gf")
    domino = kelvorant.System.read(EXAMPLES / "domino4.gf")
    wide = kelvorant.System.read(domino_system(7))
    first = (small.series(30), domino.series(30), wide.series(30), domino.rational())
    again = (small.series(30), domino.series(30), wide.series(30), domino.rational())
    assert first == again
    assert small.rational() == ([1], [1, -1, 0, -1, -1])


def test_two_threads_at_once_give_the_results_of_one(domino_system):
    systems = [kelvorant.System.read(domino_system(w)) for w in (8, 9)]
    alone = [s.series(200, threads=2) for s in systems]
    results = {}

    def call(index):
        for _ in range(3):
            results.setdefault(index, []).append(systems[index].series(200, threads=2))

    workers = [threading.Thread(target=call, args=(i,)) for i in (0, 1)]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    assert results == {0: [alone[0]] * 3, 1: [alone[1]] * 3}


def test_two_threads_with_different_systems_and_calls_each_get_their_own_results(domino_system):
    # One thread's closed forms beside another's series of other systems, both started
    # together; each result is the one the call gives alone. Fresh System values for
    # each round: a System keeps its closed form once found.
    paths = {
        "closed forms": [domino_system(6), domino_system(7), EXAMPLES / "small.gf"],
        "series": [domino_system(9), domino_system(5), EXAMPLES / "domino4.gf"],
    }

    def compute(name, threads):
        systems = [kelvorant.System.read(path) for path in paths[name]]
        if name == "closed forms":
            return [system.rational(threads=threads) for system in systems]
        return [system.series(300, threads=threads) for system in systems]

    alone = {name: compute(name, 1) for name in paths}
    start = threading.Barrier(len(paths))
    results = {}

    def run(name):
        start.wait()
        results[name] = compute(name, 2)

    workers = [threading.Thread(target=run, args=(name,)) for name in paths]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    assert results == alone
    assert results["closed forms"][2] == ([1], [1, -1, 0, -1, -1])
    assert results["series"][2][:10] == [1, 1, 5, 11, 36, 95, 281, 781, 2245, 6336]


# Run in a process of its own: a SIGINT that came when no call runs would stop pytest.
INTERRUPT_SCRIPT = textwrap.dedent(
    """
    import os, signal, sys, threading, time
    import kelvorant

    long_run = kelvorant.System.read(sys.argv[1])
    small = kelvorant.System.read(sys.argv[2])
    before = small.series(12)
    sent = []

    def interrupt():
        sent.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)

    threading.Timer(1.5, interrupt).start()
    try:
        long_run.series(int(sys.argv[3]))
        print("finished")
    except KeyboardInterrupt:
        print("interrupted", time.monotonic() - sent[0])
    print("after", small.series(12) == before, small.rational())

    # A call beside another thread's call is interrupted at once, and the other call
    # goes on to its own result.
    counts = {}
    other = threading.Thread(target=lambda: counts.update(w=long_run.series(4000, threads=1)))
    other.start()
    time.sleep(0.3)
    threading.Timer(0.5, interrupt).start()
    try:
        long_run.series(int(sys.argv[3]))
        print("waiting finished")
    except KeyboardInterrupt:
        print("waiting interrupted", time.monotonic() - sent[-1])
    other.join()
    print("other", counts["w"] == long_run.series(4000))

    # The closed form stops too: this one's degree bound is 300000.
    far = kelvorant.System.from_text(
        "t 4 2\\n1 1 (1,1)(200000,1)\\n1 2 (3,1)\\n2 1 (100000,1)\\n", "far.gf")
    threading.Timer(1.5, interrupt).start()
    try:
        far.rational()
        print("closed form finished")
    except KeyboardInterrupt:
        print("closed form interrupted", time.monotonic() - sent[-1])
    print("after", small.series(12) == before, small.rational())
    """
)


def test_ctrl_c_stops_a_long_call_and_leaves_the_interpreter_usable(domino_system):
    # The width-10 strip to t^30000 takes many seconds even on 16 cores.
    done = subprocess.run(
        [sys.executable, "-c", INTERRUPT_SCRIPT, str(domino_system(10)),
         str(EXAMPLES / "small.gf"), "30000"],
        capture_output=True,
        text=True,
        timeout=600,
        env=os.environ,
    )
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0].startswith("interrupted"), done.stdout
    # The stop comes at the next iteration of the run: well within a second.
    assert float(lines[0].split()[1]) < 1.0, done.stdout
    assert lines[1] == "after True ([1], [1, -1, 0, -1, -1])"
    assert lines[2].startswith("waiting interrupted"), done.stdout
    assert float(lines[2].split()[2]) < 1.0, done.stdout
    assert lines[3] == "other True"
    assert lines[4].startswith("closed form interrupted"), done.stdout
    assert float(lines[4].split()[3]) < 1.0, done.stdout
    assert lines[5] == "after True ([1], [1, -1, 0, -1, -1])"
