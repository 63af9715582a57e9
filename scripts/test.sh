#!/usr/bin/env bash
# The README's test command: installs what this Debian machine lacks
# (scripts/install-deps.sh), then builds everything with warnings as errors and runs
# every test, the C++ ones and the Python package's.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
exec cmake --workflow --preset test
