#!/bin/bash
# The threads' speed-up against what the machine gives as many cores at once.
# Makes the width-15 domino strip and the monomer-dimer strip of width 13 (8192
# unknowns), then for each case runs ROUNDS rounds of, one after the other:
#   - one run on one thread, alone (time t1);
#   - one run on T threads (time tT);
#   - T independent one-thread runs started together (the slowest takes tmax);
# and prints, from the minimum of each over the rounds, in the same run:
#   speed-up = t1 / tT, ceiling = T * t1 / tmax, share = speed-up / ceiling,
# then each round's own share, tmax / (T * tT) of that round, and their median, and
# how far the one-thread runs spread (the machine's drift during the rounds).
# T is min(8, cores) unless given. The double cases are CASES, the exact ones
# (--exact --order N ... auto, threads split by primes) EXACT_CASES, each
# "SYSTEM:N" with N the iterations (the order for an exact case).
# With COMPARE=path/to/another/kelvorant each round also runs that build on one and on
# T threads, and its line is printed against the same ceiling (the build before a
# change, measured side by side). With PROBE=1 it also runs the streaming probe in
# cache and in memory, and with THREADS="1 2 4 ..." the double cases on each of those
# thread counts.
#
#     bash bench/thread_scaling.sh [BUILD_DIR]      # KELVORANT=path: another binary
#     ROUNDS=5 T=8 CASES="w15:200 m13:120" EXACT_CASES="w15:400" bash bench/thread_scaling.sh
set -euo pipefail
build=$(cd "${1:-build/release}" && pwd)
kelvorant=${KELVORANT:-$build/src/programs/kelvorant/kelvorant}
probe=$build/bench/kelvorant-stream-probe
cores=$(nproc)
T=${T:-$((cores < 8 ? cores : 8))}
rounds=${ROUNDS:-3}
cases=${CASES-"w15:200 m13:120"}
exact_cases=${EXACT_CASES-"w15:400 m13:60"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/kelvorant-domino" 15 "$work/w15.gf" > /dev/null 2>&1
"$build/bench/kelvorant-domino" --monomers 13 "$work/m13.gf" > /dev/null 2>&1

compare=${COMPARE:-}

# The computation time of one run: seconds DIR THREADS FILE COUNT [OPTIONS...], of
# the build $program (kelvorant unless set).
seconds() {
    local dir=$1 threads=$2 file=$3 count=$4
    shift 4
    (cd "$dir" && "${program:-$kelvorant}" --threads "$threads" "$@" "$file" "$count" r |
        grep -a 'Computation time' | awk '{print $4}')
}

minimum() { sort -g | head -1; }

for copy in $(seq "$T"); do mkdir -p "$work/copy$copy"; done

# line LABEL ALONE THREADED SLOWEST [CEILING_ALONE]: the figures from the minima of
# the rounds' times; the ceiling from CEILING_ALONE (the build whose copies ran) when
# given, else from ALONE.
line() {
    local t1 tT tmax tc
    t1=$(echo "$2" | tr ' ' '\n' | grep . | minimum)
    tT=$(echo "$3" | tr ' ' '\n' | grep . | minimum)
    tmax=$(echo "$4" | tr ' ' '\n' | grep . | minimum)
    tc=$(echo "${5:-$2}" | tr ' ' '\n' | grep . | minimum)
    awk -v l="$1" -v T="$T" -v a="$t1" -v t="$tT" -v m="$tmax" -v ca="$tc" 'BEGIN {
        s = a / t; c = T * ca / m;
        printf "%s: 1 thread %.3f s, %d threads %.3f s, speed-up %.2f; %d at once, slowest %.3f s, ceiling %.2f; share %.0f %%\n",
               l, a, T, t, s, T, m, c, 100 * s / c }'
    echo "    (1 thread: $2; $T threads: $3; slowest of $T: $4)"
    # How far the machine's speed drifted during the rounds: on a host that slows
    # down for a while, the copies suffer more than the threads, and the ceiling drops.
    echo "$2" | tr ' ' '\n' | grep . | sort -g | awk '{ t[NR] = $1 } END {
        printf "    one-thread runs from %.3f to %.3f s: the machine drifted by %.0f %%\n",
               t[1], t[NR], 100 * (t[NR] / t[1] - 1) }'
    # Each round's own share, from its T-thread run and its copies, which ran minutes
    # apart at most: on a machine whose speed drifts, their spread and median say more
    # than one share from the minima.
    if [[ -z ${5:-} ]]; then
        local shares
        shares=$(paste <(echo "$3" | tr ' ' '\n' | grep .) <(echo "$4" | tr ' ' '\n' | grep .) |
            awk -v T="$T" '{ printf "%.1f\n", 100 * $2 / (T * $1) }' | sort -g)
        echo "$shares" | awk '{ share[NR] = $1; line = line sprintf(" %.0f", $1) }
            END { m = NR % 2 ? share[(NR + 1) / 2] : (share[NR / 2] + share[NR / 2 + 1]) / 2;
                  printf "    shares of the rounds (%%):%s; median %.0f %%\n", line, m }'
    fi
}

# measure LABEL FILE COUNT [OPTIONS...]: the rounds of one case and its lines.
measure() {
    local label=$1 file=$2 count=$3
    shift 3
    local alone="" threaded="" slowest="" otherAlone="" otherThreaded=""
    for round in $(seq "$rounds"); do
        # With COMPARE the two builds take turns at going first.
        if [[ -n $compare && $((round % 2)) == 0 ]]; then
            otherAlone+="$(program=$compare seconds "$work" 1 "$file" "$count" "$@") "
            otherThreaded+="$(program=$compare seconds "$work" "$T" "$file" "$count" "$@") "
        fi
        alone+="$(seconds "$work" 1 "$file" "$count" "$@") "
        threaded+="$(seconds "$work" "$T" "$file" "$count" "$@") "
        if [[ -n $compare && $((round % 2)) == 1 ]]; then
            otherAlone+="$(program=$compare seconds "$work" 1 "$file" "$count" "$@") "
            otherThreaded+="$(program=$compare seconds "$work" "$T" "$file" "$count" "$@") "
        fi
        local together
        together=$(for copy in $(seq "$T"); do
            seconds "$work/copy$copy" 1 "$file" "$count" "$@" &
        done | sort -g | tail -1; wait)
        slowest+="$together "
    done
    line "$label" "$alone" "$threaded" "$slowest"
    if [[ -n $compare ]]; then
        line "$label, $compare" "$otherAlone" "$otherThreaded" "$slowest" "$alone"
    fi
}

echo "T = $T threads, $rounds rounds, minima; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for case in $cases; do
    measure "${case%%:*} ${case##*:} iterations" "$work/${case%%:*}.gf" "${case##*:}"
done
for case in $exact_cases; do
    measure "${case%%:*} --exact --order ${case##*:}" "$work/${case%%:*}.gf" auto \
        --exact --order "${case##*:}"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

if [[ -n ${THREADS:-} ]]; then
    for case in $cases; do
        file=$work/${case%%:*}.gf
        one=""
        for threads in $THREADS; do
            best=$(for round in $(seq "$rounds"); do
                seconds "$work" "$threads" "$file" "${case##*:}"
            done | minimum)
            one=${one:-$best}
            echo "${case%%:*} threads $threads: $best s, speed-up $(echo "$one / $best" | bc -l | cut -c1-4)"
        done
    done
fi

if [[ ${PROBE:-0} == 1 ]]; then
    for threads in 1 2 4 8 15; do
        echo "probe in cache, $("$probe" "$threads" 96 20000 | tail -1)"
    done
    for threads in 1 2 4 8 15; do
        echo "probe in memory, $("$probe" "$threads" 65536 30 | tail -1)"
    done
fi
