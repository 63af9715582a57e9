#!/usr/bin/env bash
# Fuzzes the tile reader of kelvorant-tiles for a bounded time (scripts/fuzz-run.sh);
# its faults go to build/fuzz/tiles-artifacts/ and belong in
# tests/fuzz/tiles_regressions/.
#
# usage: scripts/fuzz-tiles.sh [SECONDS]
set -euo pipefail
exec bash "$(dirname "$0")/fuzz-run.sh" tile-reader build/fuzz/tests/fuzz/tiles_fuzzer \
    tests/fuzz/tiles_corpus tests/fuzz/tiles_regressions build/fuzz/tiles-artifacts "${1:-30}"
