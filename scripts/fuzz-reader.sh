#!/usr/bin/env bash
# Fuzzes the ".gf" system reader for a bounded time (scripts/fuzz-run.sh); its faults
# go to build/fuzz/artifacts/ and belong in tests/fuzz/regressions/.
#
# usage: scripts/fuzz-reader.sh [SECONDS]
set -euo pipefail
exec bash "$(dirname "$0")/fuzz-run.sh" reader build/fuzz/tests/fuzz/reader_fuzzer \
    tests/fuzz/corpus tests/fuzz/regressions build/fuzz/artifacts "${1:-60}"
