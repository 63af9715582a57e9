#!/usr/bin/env bash
# kelvorant-tiles-mpi on this machine: the same count on R = 1, 2 and 4 ranks with the
# threads shared out to match (RANKS_THREADS="1x12 2x6 4x3"), against the
# one-process kelvorant-tiles on all the threads; checks that every job's lines are
# the one process's and prints a markdown table (wall time, peak memory of the
# largest rank, the shares of the widest width's primes).
#
#   bash bench/tiles_mpi_bench.sh [BUILD_DIR]      (default build/mpi, from the mpi preset)
#
# COUNT chooses the arguments (default: the monomer-dimer squares n <= 22).
set -euo pipefail
build=$(cd "${1:-build/mpi}" && pwd)
count=${COUNT:---turn --squares 22 md.txt}
pairs=${RANKS_THREADS:-1x12 2x6 4x3}
work=$(mktemp -d /tmp/kelvorant-tiles-mpi-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '#\n\n##\n' > md.txt
root=()
if [[ $(id -u) -eq 0 ]]; then root=(--allow-run-as-root); fi

total=${pairs##* }
threads_all=$(( ${total%x*} * ${total#*x} ))
# shellcheck disable=SC2086
/usr/bin/time -f "%e %M" -o one.time "$build/src/programs/tiles/kelvorant-tiles" --threads "$threads_all" \
    $count > one.txt 2>/dev/null
echo "kelvorant-tiles $count, one process on $threads_all threads: $(cut -d' ' -f1 one.time) s," \
    "$(( $(cut -d' ' -f2 one.time) / 1024 )) MB"
echo
echo "| ranks × threads | wall s | peak MB (largest rank) | widest width's primes | same lines |"
echo "|---|---:|---:|---|---|"
for pair in $pairs; do
    ranks=${pair%x*}
    threads=${pair#*x}
    start=$(date +%s.%N)
    # shellcheck disable=SC2086
    mpirun "${root[@]}" --oversubscribe --bind-to none -np "$ranks" \
        /usr/bin/time -f "%M" -a -o ranks.mem "$build/src/programs/tiles/kelvorant-tiles-mpi" \
        --threads "$threads" $count > multi.txt 2> multi.err
    wall=$(echo "$(date +%s.%N) - $start" | bc)
    peak=$(sort -n ranks.mem | tail -1)
    rm -f ranks.mem
    shares=$(grep "primes on" multi.err | tail -1 | sed 's/^kelvorant-tiles-mpi: //')
    same=$(cmp -s one.txt multi.txt && echo yes || echo NO)
    printf '| %s × %s | %.1f | %d | %s | %s |\n' "$ranks" "$threads" "$wall" $((peak / 1024)) \
        "$shares" "$same"
done
