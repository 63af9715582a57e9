#!/usr/bin/env bash
# The Python package's series(N) against `kelvorant --exact --order N` on the
# width-13 domino strip, side by side in one run (bench/python_vs_command_line.py).
#
# usage: bench/python_bench.sh [BUILD_DIR] [REPEAT]   (default build/release, 10)
set -euo pipefail
build=$(realpath "${1:-build/release}")
PYTHONPATH=$build/python exec /usr/bin/python3 "$(dirname "$0")/python_vs_command_line.py" \
    "$build" "${2:-10}"
