#!/bin/bash
# The double iteration's thread scaling and what the machine gives several cores at
# once. Makes the width-15 strip and the system of 8192 unknowns with 200 entries t
# per row, then prints, each the minimum of REPEATS runs of 200 iterations:
#   - the computation time on 1, 2, 4, 8 and 15 threads and the speedup over 1;
#   - the time of COPIES independent one-thread runs started together, against one
#     alone (the slowdown each run suffers from the others);
#   - the streaming probe on 1 to 15 threads, in the second-level cache and in memory.
#
#     bash bench/thread_scaling.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build/release}" && pwd)
kelvorant=$build/src/kelvorant
probe=$build/bench/kelvorant-stream-probe
repeats=${REPEATS:-3}
copies=${COPIES:-8}
threads_list=${THREADS:-"1 2 4 8 15"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/kelvorant-domino" 15 "$work/w15.gf" > /dev/null 2>&1
python3 - "$work/r200.gf" <<'PY'
import random, sys
random.seed(7)
n = 8192
with open(sys.argv[1], 'w') as out:
    out.write('d 0 %d\n' % n)
    for row in range(1, n + 1):
        for column in sorted(random.sample(range(1, n + 1), 200)):
            out.write('%d %d (1,1)\n' % (row, column))
PY

# The computation time of one run: kelvorant --threads T FILE 200, in directory DIR.
seconds() {
    (cd "$3" && "$kelvorant" --threads "$1" "$2" 200 r | grep -a 'Computation time' |
        awk '{print $4}')
}

minimum() { sort -g | head -1; }

for system in w15 r200; do
    file=$work/$system.gf
    one=""
    for threads in $threads_list; do
        best=$(for run in $(seq "$repeats"); do seconds "$threads" "$file" "$work"; done | minimum)
        one=${one:-$best}
        echo "$system threads $threads: $best s, speedup $(echo "$one / $best" | bc -l | cut -c1-4)"
    done
    alone=$(for run in $(seq "$repeats"); do seconds 1 "$file" "$work"; done | minimum)
    for copy in $(seq "$copies"); do mkdir -p "$work/copy$copy"; done
    together=$(for copy in $(seq "$copies"); do
        seconds 1 "$file" "$work/copy$copy" &
    done | sort -g | tr '\n' ' '; wait)
    echo "$system alone: $alone s; $copies at once: $together"
done

for threads in 1 2 4 8 15; do
    echo "probe in cache, $("$probe" "$threads" 96 20000 | tail -1)"
done
for threads in 1 2 4 8 15; do
    echo "probe in memory, $("$probe" "$threads" 65536 30 | tail -1)"
done
