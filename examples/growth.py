"""The growth of the domino tilings of the w × n rectangles, for widths 2 to 10.

For each width, the strip's system comes from kelvorant.tiles (the domino "##" and
its quarter turn), its exact counts a(n) for n = 0..60 from series(60), and its
growth rate per unit of length from the proven closed form (growth()). With
matplotlib installed (apt-get install python3-matplotlib) it plots log10 a(n)
against n into growth.png; without it, it prints the table alone.

usage: python3 growth.py
"""

import math

import kelvorant

order = 60
counts = {}
rates = {}
for width in range(2, 11):
    system = kelvorant.tiles(["##"], width=width, turn=True)
    counts[width] = system.series(order)
    rates[width] = system.growth().rate

print("width  a(60)       growth rate per unit of length")
for width, series in counts.items():
    print(f"{width:5}  {series[order]:.4e}  {rates[width]}")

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
