#!/usr/bin/env bash
# The README's run command: installs what this Debian machine lacks
# (scripts/install-deps.sh), then builds the program and starts it in the console,
# in the examples folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
exec cmake --workflow --preset run
