"""Two Python calls at once against the same two calls one after the other: the
series of two domino strips of different widths, of about the same cost (with
--rational, the closed forms of the width-14 and width-13 strips, the second call
twice), each call on THREADS threads, REPEAT rounds in turn (other work on the
machine hits both alike); the minimum and the median wall time of each, and the
ratio of the pair at once to the two in turn.

usage: PYTHONPATH=BUILD/python python3 bench/python_concurrent_calls.py BUILD
       [REPEAT] [THREADS] [--rational]
"""

import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

import kelvorant


def strip(build, width, folder):
    path = Path(folder) / f"strip{width}.gf"
    with open(path, "wb") as out:
        subprocess.run([str(Path(build) / "bench" / "kelvorant-domino"), str(width)],
                       stdout=out, stderr=subprocess.DEVNULL, check=True)
    return kelvorant.System.read(path)


def main():
    build = sys.argv[1]
    repeat = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    threads = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    rational = "--rational" in sys.argv
    with tempfile.TemporaryDirectory() as folder:
        widths = (14, 13) if rational else (10, 11)
        texts = [strip(build, w, folder).text for w in widths]

        def call(index):
            # A System of its own each time: a System keeps its closed form once found.
            system = kelvorant.System.from_text(texts[index], f"strip{widths[index]}.gf")
            if rational:
                return [system.rational(threads=threads)] + (
                    [kelvorant.System.from_text(texts[1], "again.gf").rational(threads=threads)]
                    if index == 1 else [])
            return system.series(1500 if index == 0 else 1100, threads=threads)

        def in_turn():
            return [call(0), call(1)]

        def at_once():
            results = [None, None]

            def run(index):
                results[index] = call(index)

            workers = [threading.Thread(target=run, args=(i,)) for i in (0, 1)]
            for worker in workers:
                worker.start()
            for worker in workers:
                worker.join()
            return results

        reference = in_turn()
        times = {"in turn": [], "at once": []}
        for _ in range(repeat):
            for name, work in (("in turn", in_turn), ("at once", at_once)):
                start = time.perf_counter()
                assert work() == reference
                times[name].append(time.perf_counter() - start)
    for name, values in times.items():
        print(f"{name}: min {min(values):.3f} s median {statistics.median(values):.3f} s")
    print(f"ratio of the medians: "
          f"{statistics.median(times['at once']) / statistics.median(times['in turn']):.2f}")


main()
