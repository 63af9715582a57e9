"""The growth of the domino tilings of the w × n rectangles, for widths 2 to 10.

For each width, the strip's system comes from kelvorant-domino (the generator the
build makes, bench/kelvorant-domino, installed beside kelvorant); its exact counts
a(n) for n = 0..60 from kelvorant; the growth rate per unit of length is estimated
by (a(n) / a(n - 2))^(1/2) at the largest even n. With matplotlib installed
(apt-get install python3-matplotlib) it plots log10 a(n) against n into growth.png;
without it, it prints the table alone.

usage: python3 growth.py [KELVORANT_DOMINO]
"""

import math
import subprocess
import sys
import tempfile
from pathlib import Path

import kelvorant

generator = sys.argv[1] if len(sys.argv) > 1 else "kelvorant-domino"
order = 60
counts = {}
with tempfile.TemporaryDirectory() as folder:
    for width in range(2, 11):
        path = Path(folder) / f"w{width}.gf"
        subprocess.run([generator, str(width), str(path)], check=True, capture_output=True)
        counts[width] = kelvorant.System.read(path).series(order)

print("width  a(60)  growth per unit of length")
for width, series in counts.items():
    rate = (series[order] / series[order - 2]) ** 0.5
    print(f"{width:5}  {series[order]:.4e}  {rate:.6f}")

try:
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError:
    print("matplotlib is not installed: no plot")
else:
    for width, series in counts.items():
        points = [(n, math.log10(a)) for n, a in enumerate(series) if a > 0]
        plt.plot(*zip(*points), label=f"width {width}")
    plt.xlabel("length n")
    plt.ylabel("log10 of the domino tilings of the width × n rectangle")
    plt.legend()
    plt.savefig("growth.png")
    print("growth.png written")
