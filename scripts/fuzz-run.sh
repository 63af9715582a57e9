#!/usr/bin/env bash
# Runs one fuzz target (built by `cmake --workflow --preset fuzz`) for a bounded time,
# from its seed corpus and its kept regressions. A crash, a leak, a sanitizer report,
# a hang or an excess of memory stops it with a non-zero status and leaves the input
# in ARTIFACTS; such an input belongs in REGRESSIONS, which the ordinary test suite
# replays. scripts/fuzz-reader.sh and scripts/fuzz-tiles.sh name the two targets.
#
# usage: scripts/fuzz-run.sh NAME FUZZER CORPUS REGRESSIONS ARTIFACTS SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."

name=$1
fuzzer=$2
corpus=$3
regressions=$4
artifacts=$5
seconds=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$artifacts"

# New inputs go to the first folder, a scratch one: the repository's corpus stays as it is.
status=0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$fuzzer" "$work" "$corpus" "$regressions" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 >"$work/log" 2>&1 || status=$?
grep -E '^(Done|stat::)|INFO: (Seed|seed corpus|Loaded)' "$work/log" || true
if ((status != 0)); then
    echo
    echo "The $name fuzzer found a fault (status $status):"
    grep -v -E '^(#|")' "$work/log" | tail -n 80
    echo "Inputs in $artifacts/; add them to $regressions/."
    exit 1
fi
