#!/usr/bin/env bash
# The figures of the exact mode: for each case, the exact run `--order 200 auto` on
# the given thread counts and the double run of 200 iterations on one thread, through
# kelvorant-exact-bench (the program's own functions, timed around them), with the
# peak resident memory of the whole process.
#
# usage: bench/run_exact_bench.sh [BUILD_DIR]   (default build/release)
# THREADS="15 4 1" chooses the thread counts; PYTHON=1 adds the plain Python script
# on width 13 (about two minutes).
set -euo pipefail
build=${1:-build/release}
bench=$build/bench/kelvorant-exact-bench
domino=$build/bench/kelvorant-domino
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$domino" 13 "$work/w13.gf" 2>/dev/null
"$domino" 15 "$work/w15.gf" 2>/dev/null
sed 's/(1,1)/(1,1)(2,1)/g' "$work/w13.gf" >"$work/w13tt.gf"

peak() { /usr/bin/time -f '%M' -o "$work/peak" "$@" >"$work/out" && cat "$work/out" &&
         echo "peak_kb $(cat "$work/peak")"; }

for case in w13 w15 w13tt; do
    file=$work/$case.gf
    echo "== $case"
    peak "$bench" "$file" 200 -1 1 double
    for threads in ${THREADS:-15 4 1}; do
        peak "$bench" "$file" auto 200 "$threads"
    done
done
if [[ -n ${PYTHON:-} ]]; then
    echo "== w13 python"
    python3 "$(dirname "$0")/exact_iteration.py" "$work/w13.gf" 200 | head -1
fi
