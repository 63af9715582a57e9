#!/usr/bin/env bash
# Benchmark harness: runs kelvorant end to end and the dense baseline on
# domino-strip systems and prints a markdown table of the results.
#
# usage: bench/run_bench.sh [KELVORANT [GENERATOR [BASELINE]]]
#   KELVORANT  the kelvorant executable   (default: first build/*/kelvorant)
#   GENERATOR  kelvorant-domino           (default: first build/*/bench/kelvorant-domino)
#   BASELINE   kelvorant-baseline         (default: first build/*/bench/kelvorant-baseline)
#
# Environment:
#   WIDTHS          strip widths                      (default "10 13 15")
#   ITERS           iteration counts for every width  (default "50 100 200",
#                   plus 400 for width 13)
#   ITERS_<w>       iteration counts for width w only, e.g. ITERS_13="50 400"
#   SKIP_KELVORANT  1 runs the baseline alone
#   SKIP_BASELINE   1 runs kelvorant alone
#   MEM_LIMIT_MB    address-space limit for each run (default: 80% of RAM);
#                   kelvorant keeps every intermediate term, so large runs stop
#                   with its out-of-memory message instead of exhausting RAM
#   TIMEOUT_S       time limit for each run in seconds (default 1800)
#   KEEP_TMP        1 keeps the temporary folder with the systems and outputs

set -u

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

first_executable() {
    local candidate
    for candidate in "$@"; do
        if [[ -x $candidate && ! -d $candidate ]]; then
            echo "$candidate"
            return 0
        fi
    done
    return 1
}

absolute_path() {
    local dir
    [[ -n $1 ]] || return 0
    if dir=$(cd "$(dirname "$1")" 2>/dev/null && pwd); then
        echo "${dir%/}/$(basename "$1")"
    else
        echo "$1"
    fi
}

kelvorant=$(absolute_path "${1:-$(first_executable "$repo_root"/build/*/src/programs/kelvorant/kelvorant "$repo_root"/build/*/kelvorant \
    "$repo_root"/build/kelvorant)}")
generator=$(absolute_path "${2:-$(first_executable "$repo_root"/build/*/bench/kelvorant-domino \
    "$repo_root"/build/bench/kelvorant-domino)}")
baseline=$(absolute_path "${3:-$(first_executable "$repo_root"/build/*/bench/kelvorant-baseline \
    "$repo_root"/build/bench/kelvorant-baseline)}")

widths=${WIDTHS:-10 13 15}
timeout_s=${TIMEOUT_S:-1800}
mem_total_kb=$(awk '/^MemTotal:/ {print $2}' /proc/meminfo 2>/dev/null)
mem_limit_mb=${MEM_LIMIT_MB:-$(( ${mem_total_kb:-8388608} * 8 / 10 / 1024 ))}

iterations_for() {
    local var="ITERS_$1"
    if [[ -n ${!var:-} ]]; then
        echo "${!var}"
    elif [[ -n ${ITERS:-} ]]; then
        echo "$ITERS"
    elif [[ $1 == 13 ]]; then
        echo "50 100 200 400"
    else
        echo "50 100 200"
    fi
}

die() {
    echo "run_bench.sh: $*" >&2
    exit 1
}

[[ -x $generator ]] || die "generator not found (give it as the second argument)"
if [[ ${SKIP_BASELINE:-0} != 1 && ! -x $baseline ]]; then
    die "baseline not found (give it as the third argument)"
fi
if [[ ${SKIP_KELVORANT:-0} != 1 && ! -x $kelvorant ]]; then
    echo "note: kelvorant executable not found; its columns show n/a" >&2
    SKIP_KELVORANT=1
fi

have_time=1
if [[ ! -x /usr/bin/time ]]; then
    have_time=0
    echo "note: /usr/bin/time is missing (package 'time'); wall time comes from" \
         "date +%s.%N and peak RSS is n/a" >&2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvorant-bench.XXXXXX") || die "cannot create a temp folder"
if [[ ${KEEP_TMP:-0} == 1 ]]; then
    echo "note: outputs kept in $work" >&2
else
    trap 'rm -rf "$work"' EXIT
fi

# "h:mm:ss" or "m:ss.ss" as printed by GNU time -> seconds
clock_to_seconds() {
    awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.2f", s }' <<<"$1"
}

# Runs "$@" with the answers on stdin, in its own session (no controlling
# terminal), inside $work, under the memory and time limits.  Sets run_rc,
# run_wall (seconds) and run_rss (MB); stdout goes to $run_out.
run_measured() {
    local answers=$1
    shift
    local timefile="$run_out.time"
    local start end
    start=$(date +%s.%N)
    if [[ $have_time == 1 ]]; then
        (cd "$work" && ulimit -v $(( mem_limit_mb * 1024 )) &&
            printf '%s' "$answers" |
            setsid -w /usr/bin/time -v -o "$timefile" timeout "$timeout_s" "$@") \
            >"$run_out" 2>"$run_out.err"
    else
        (cd "$work" && ulimit -v $(( mem_limit_mb * 1024 )) &&
            printf '%s' "$answers" | setsid -w timeout "$timeout_s" "$@") \
            >"$run_out" 2>"$run_out.err"
    fi
    run_rc=$?
    end=$(date +%s.%N)
    run_wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
    run_rss="n/a"
    if [[ $have_time == 1 && -s $timefile ]]; then
        local elapsed kb
        elapsed=$(sed -n 's/.*Elapsed (wall clock) time[^:]*: *//p' "$timefile")
        kb=$(sed -n 's/.*Maximum resident set size (kbytes): *//p' "$timefile")
        [[ -n $elapsed ]] && run_wall=$(clock_to_seconds "$elapsed")
        [[ -n $kb ]] && run_rss=$(awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }')
    fi
}

# Status word for a failed run, empty when it completed.
failure_of() {
    local rc=$1 out=$2
    if grep -q "INSUFFICIENT MEMORY" "$out" 2>/dev/null; then
        echo "out of memory"
    elif [[ $rc == 124 ]]; then
        echo "timeout ${timeout_s}s"
    elif [[ $rc -gt 128 ]]; then
        echo "signal $(( rc - 128 ))"
    fi
}

run_kelvorant() {
    local gf=$1 k=$2
    run_out="$work/kelvorant-$(basename "$gf" .gf)-$k.out"
    rm -f "$work/resultname.se"
    run_measured "$(printf '%s\n%s\nresultname\n' "$gf" "$k")"$'\n' "$kelvorant"
    k_wall=$run_wall
    k_rss=$run_rss
    k_time=$(grep -o 'Computation time \[seconds\]: *[0-9.]*' "$run_out" | awk '{print $NF}' | tail -n 1)
    local failure
    failure=$(failure_of "$run_rc" "$run_out")
    if [[ -n $failure ]]; then
        k_time=$failure
    elif [[ -z $k_time ]]; then
        k_time="no report (rc $run_rc)"
    fi
}

run_baseline() {
    local gf=$1 k=$2
    run_out="$work/baseline-$(basename "$gf" .gf)-$k.out"
    run_measured "" "$baseline" "$gf" "$k"
    b_time=$(sed -n 's/^baseline computation time \[seconds\]: *//p' "$run_out")
    local failure
    failure=$(failure_of "$run_rc" "$run_out")
    if [[ -n $failure ]]; then
        b_time=$failure
    elif [[ -z $b_time ]]; then
        b_time="failed (rc $run_rc)"
    fi
}

# Compares the leading coefficients of x1 printed by kelvorant with the
# baseline's; prints ok, differs or n/a.
check_series() {
    local kout=$1 bout=$2
    [[ -s $kout && -s $bout ]] || { echo "n/a"; return; }
    local first
    first=$(sed -n 's/^x1 first coefficients: *//p' "$bout")
    [[ -n $first ]] || { echo "n/a"; return; }
    grep -A2 'The series expansion of the generating function is:' "$kout" |
        grep -oE '[-+]?[0-9.]+e[-+][0-9]+\*t\^[0-9]+' |
        awk -v first="$first" '
            { split($0, p, /\*t\^/); got[p[2] + 0] += p[1] + 0; seen = 1 }
            END {
                if (!seen) { print "n/a"; exit }
                n = split(first, want, " ")
                for (e = 0; e < n; e++) {
                    w = want[e + 1] + 0; g = got[e] + 0
                    d = g - w; if (d < 0) d = -d
                    a = w < 0 ? -w : w
                    if (d > 1e-6 * a) { print "differs at t^" e; exit }
                }
                print "ok"
            }'
}

ratio_of() {
    awk -v a="$1" -v b="$2" 'BEGIN {
        if (a !~ /^[0-9.]+$/ || b !~ /^[0-9.]+$/ || b + 0 == 0) print "n/a"
        else printf "%.1f", a / b }'
}

echo "kelvorant: ${kelvorant:-n/a}  (memory limit ${mem_limit_mb} MB, timeout ${timeout_s} s)"
echo "baseline:  ${baseline:-n/a}"
echo
echo "| width | unknowns | records | iterations | kelvorant computation s | wall s | peak RSS MB | baseline s | ratio | x1 check |"
echo "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|"

for w in $widths; do
    gf="$work/domino$w.gf"
    "$generator" "$w" "$gf" 2>/dev/null || die "generator failed for width $w"
    unknowns=$(awk 'NR == 1 { print $3; exit }' "$gf")
    records=$(( $(wc -l <"$gf") - 1 ))
    for k in $(iterations_for "$w"); do
        k_time="n/a" k_wall="n/a" k_rss="n/a" b_time="n/a"
        kout="" bout=""
        if [[ ${SKIP_KELVORANT:-0} != 1 ]]; then
            run_kelvorant "$gf" "$k"
            kout=$run_out
        fi
        if [[ ${SKIP_BASELINE:-0} != 1 ]]; then
            run_baseline "$gf" "$k"
            bout=$run_out
        fi
        echo "| $w | $unknowns | $records | $k | $k_time | $k_wall | $k_rss | $b_time |" \
             "$(ratio_of "$k_time" "$b_time") | $(check_series "$kout" "$bout") |"
    done
done
