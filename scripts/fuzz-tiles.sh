#!/usr/bin/env bash
# Runs the fuzz target of kelvorant-tiles' tile reader (built by `cmake --workflow --preset fuzz`) for a
# bounded time, from the seed corpus and the kept regressions. A crash, a leak, a
# sanitizer report, a hang or an excess of memory stops it with a non-zero status and
# leaves the input in build/fuzz/artifacts/; such an input belongs in
# tests/fuzz/tiles_regressions/, which the ordinary test suite replays.
#
# usage: scripts/fuzz-tiles.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
fuzzer=build/fuzz/tests/fuzz/tiles_fuzzer
artifacts=build/fuzz/tiles-artifacts
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$artifacts"

# New inputs go to the first folder, a scratch one: the repository's corpus stays as it is.
status=0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$fuzzer" "$work" tests/fuzz/tiles_corpus tests/fuzz/tiles_regressions \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 >"$work/log" 2>&1 || status=$?
grep -E '^(Done|stat::)|INFO: (Seed|seed corpus|Loaded)' "$work/log" || true
if ((status != 0)); then
    echo
    echo "The tile-reader fuzzer found a fault (status $status):"
    grep -v -E '^(#|")' "$work/log" | tail -n 80
    echo "Inputs in $artifacts/; add them to tests/fuzz/tiles_regressions/."
    exit 1
fi
