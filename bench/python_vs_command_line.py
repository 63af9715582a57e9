"""The Python package against the command line, side by side in one run: for each
case, the same work REPEAT times in turn (other work on the machine hits both
alike), the minimum and the median wall time of each.

    command line:  kelvorant --threads T --exact --order N FILE auto r   (a process,
                   from its start to its end: reading, the run, the report)
    Python:        kelvorant.System.read(FILE).series(N, threads=T)      (in this
                   interpreter, the package already imported: reading, the run, the
                   conversion to Python ints)

usage: PYTHONPATH=BUILD/python python3 bench/python_vs_command_line.py BUILD [REPEAT]
(bench/python_bench.sh runs it on the width-13 domino strip, order 200).
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

import kelvorant


def timed(work):
    start = time.perf_counter()
    work()
    return time.perf_counter() - start


def main():
    build = sys.argv[1]
    repeat = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    program = os.path.join(build, "src", "kelvorant")
    domino = os.path.join(build, "bench", "kelvorant-domino")
    cases = [(13, 200, None), (13, 200, 1), (13, 400, None)]
    with tempfile.TemporaryDirectory() as work:
        print(f"| system | order | threads | command line min / median s | "
              f"Python min / median s | Python / command line |")
        for width, order, threads in cases:
            path = os.path.join(work, f"w{width}.gf")
            subprocess.run([domino, str(width), path], check=True, capture_output=True)
            thread_options = [] if threads is None else ["--threads", str(threads)]
            command = [program, *thread_options, "--exact", "--order", str(order), path,
                       "auto", os.path.join(work, "r")]
            reference = kelvorant.System.read(path).series(order, threads=threads)
            line_times, python_times = [], []
            for _ in range(repeat):
                line_times.append(timed(lambda: subprocess.run(
                    command, check=True, stdout=subprocess.DEVNULL)))
                python_times.append(timed(
                    lambda: kelvorant.System.read(path).series(order, threads=threads)))
            assert kelvorant.System.read(path).series(order, threads=threads) == reference
            line_min, python_min = min(line_times), min(python_times)
            print(f"| domino width {width} | {order} | "
                  f"{threads or kelvorant._core.default_threads()} | "
                  f"{line_min:.3f} / {statistics.median(line_times):.3f} | "
                  f"{python_min:.3f} / {statistics.median(python_times):.3f} | "
                  f"{python_min / line_min:.2f} |")


if __name__ == "__main__":
    main()
