#!/usr/bin/env bash
# Installs the tools of the comparison benchmarks (bench/compare.sh) on a Debian
# machine, if missing: numpy and scipy for bench/scipy_iterate.py, GNU time for
# the peak memory, a C compiler for the floor, perf for profiling, rsvg-convert
# (librsvg2-bin) for bench/render_svg.sh. CI does not run the benchmarks and does
# not need them.
set -euo pipefail

exec bash "$(dirname "$0")/install-deps.sh" python3 python3-numpy python3-scipy time gcc linux-perf \
    librsvg2-bin
