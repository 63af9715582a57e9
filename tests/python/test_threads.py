"""A call whose threads cannot be started, here for want of address space, is
computed on the calling thread and gives the results of a call with every thread."""

import subprocess
import sys
import textwrap

import kelvorant
from conftest import EXAMPLES

# Run in a process of its own, under a limit on its address space that leaves room
# for the computation (6 MB) but not for a thread's stack (8 MB) beside it. Every call
# after the limit, the reading too: no thread of a call before it leaves a stack that
# a later thread could take again.
LIMITED_SCRIPT = textwrap.dedent(
    """
    import resource, sys
    import kelvorant

    with open("/proc/self/statm") as statm:
        used = int(statm.read().split()[0]) * resource.getpagesize()
    limit = used + (6 << 20)
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    system = kelvorant.System.read(sys.argv[1])
    print(repr((system.series(40, threads=8), system.rational(threads=8))))
    """
)


def test_calls_without_room_for_threads_give_the_results_of_every_thread():
    path = EXAMPLES / "domino4.gf"
    system = kelvorant.System.read(path)
    expected = (system.series(40, threads=8), system.rational(threads=8))
    done = subprocess.run(
        [sys.executable, "-c", LIMITED_SCRIPT, str(path)],
        capture_output=True,
        text=True,
        timeout=120,
    )
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == repr(expected)
