#!/usr/bin/env bash
# End-to-end figures of the exact mode and of the closed form: the program itself on
# the domino strips, each case REPEAT times (3 by default; other work may run on the
# machine), the minimum of its "Computation time" line and of the wall time, and the
# largest peak resident memory (/usr/bin/time). One table row per case.
#
# usage: bench/run_end_to_end.sh exact|rational [BUILD_DIR]   (default build/release)
#   exact:    widths 13 and 15 and 13 with t + t², `--exact --order 200 auto` on
#             THREADS (default "15 4 1") and the double run of 200 iterations on one
#             thread
#   rational: `--rational wW.gf auto` on 15 threads for WIDTHS (default 6..14)
set -euo pipefail
mode=${1:?exact or rational}
build=${2:-build/release}
kelvorant=$(realpath "$build/src/programs/kelvorant/kelvorant")
domino=$(realpath "$build/bench/kelvorant-domino")
repeat=${REPEAT:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Runs the program REPEAT times: "computation-s wall-s peak-MB primes-line".
measure() {
    local best= wall= peak=0
    for _ in $(seq "$repeat"); do
        rm -f r.se
        /usr/bin/time -f '%e %M' -o time.txt "$kelvorant" "$@" r >out.txt 2>/dev/null
        local seconds
        seconds=$(sed -n 's/^Computation time \[seconds\]: \([0-9.]*\).*/\1/p' out.txt)
        read -r w kb <time.txt
        best=$(awk -v a="${best:-$seconds}" -v b="$seconds" 'BEGIN { print (b < a) ? b : a }')
        wall=$(awk -v a="${wall:-$w}" -v b="$w" 'BEGIN { print (b < a) ? b : a }')
        peak=$(awk -v a="$peak" -v b="$kb" 'BEGIN { print (b > a) ? b : a }')
    done
    printf '%s %s %.1f\n' "$best" "$wall" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')"
}

if [[ $mode == exact ]]; then
    "$domino" 13 w13.gf 2>/dev/null
    "$domino" 15 w15.gf 2>/dev/null
    sed 's/(1,1)/(1,1)(2,1)/g' w13.gf >w13tt.gf
    echo "| system | double, 200 iterations, 1 thread s | threads | exact s | wall s | peak RSS MB |"
    for case in w13 w15 w13tt; do
        echo "| $case | $(measure --threads 1 "$case.gf" 200 | cut -d' ' -f1) | | | | |"
        for threads in ${THREADS:-15 4 1}; do
            read -r seconds wall mb < <(measure --threads "$threads" --exact --order 200 "$case.gf" auto)
            echo "| | | $threads | $seconds | $wall | $mb |"
        done
    done
else
    echo "| width | computation s | wall s | peak RSS MB | deg P | deg Q |"
    for width in ${WIDTHS:-6 7 8 9 10 11 12 13 14}; do
        "$domino" "$width" "w$width.gf" 2>/dev/null
        read -r seconds wall mb < <(measure --threads "${THREADS:-15}" --rational "w$width.gf" auto)
        degrees=$(sed -n 's/^Degree of the .*: \([0-9]*\)$/\1/p' out.txt | tr '\n' ' ')
        echo "| $width | $seconds | $wall | $mb | ${degrees% } |" | sed 's/ \([0-9]*\) |$/ | \1 |/'
    done
fi
