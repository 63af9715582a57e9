"""SIGINT or SIGTERM while the module writes a file (System.write, Tiling.write_svg)
removes its temporary file and keeps the old file: SIGINT raises KeyboardInterrupt,
SIGTERM then ends the process. The writing child is stopped (SIGSTOP) once its
temporary file is there, signalled, and let go on, so that the outcome does not
depend on how fast the machine writes."""

import os
import signal
import subprocess
import sys
import textwrap
import time

import pytest

# The writer behind System.write and Tiling.write_svg, given 64 MB.
WRITE = textwrap.dedent(
    """
    import sys
    from kelvorant import _core

    data = b"0123456789abcdef" * (1 << 22)
    print("ready", flush=True)
    try:
        _core.write_file(sys.argv[1], data)
        print("written", flush=True)
    except KeyboardInterrupt:
        print("interrupted", flush=True)
    """
)


def temporary_present(folder):
    return any(name.startswith(".out.") for name in os.listdir(folder))


def stop_while_writing(child, folder, signal_number):
    """Sends the signal once the child writes; whether it was caught writing."""
    while child.poll() is None and not temporary_present(folder):
        time.sleep(0.0001)
    child.send_signal(signal.SIGSTOP)
    stopped = os.waitid(os.P_PID, child.pid, os.WSTOPPED | os.WEXITED | os.WNOWAIT)
    writing = stopped.si_code == os.CLD_STOPPED and temporary_present(folder)
    child.send_signal(signal_number)
    child.send_signal(signal.SIGCONT)
    return writing


@pytest.mark.parametrize(
    "signal_number, status, said",
    [(signal.SIGINT, 0, "interrupted\n"), (signal.SIGTERM, -signal.SIGTERM, "")],
)
def test_a_signal_while_writing_keeps_the_old_file(tmp_path, signal_number, status, said):
    for _ in range(5):
        folder = tmp_path / str(_)
        folder.mkdir()
        (folder / "out").write_text("old\n")
        child = subprocess.Popen([sys.executable, "-c", WRITE, str(folder / "out")],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                 env=os.environ)
        assert child.stdout.readline() == "ready\n"
        writing = stop_while_writing(child, folder, signal_number)
        output, errors = child.communicate(timeout=60)
        if writing:
            assert (child.returncode, output) == (status, said), errors
            assert os.listdir(folder) == ["out"]
            assert (folder / "out").read_text() == "old\n"
            return
    pytest.fail("the child was never caught writing: it ended first")
