#!/usr/bin/env bash
# kelvorant-mpi on this machine: the same exact run on R = 1, 2 and 4 ranks with the
# threads shared out to match (RANKS_THREADS="1x12 2x6 4x3"), against the
# single-process kelvorant on all the threads; checks that every .se text is the
# same (time aside) and prints a markdown table.
#
#   bash bench/mpi_bench.sh [BUILD_DIR]      (default build/mpi, from the mpi preset)
#
# WIDTH and ORDER choose the domino strip and the order (default 18 and 400).
set -euo pipefail
build=$(cd "${1:-build/mpi}" && pwd)
width=${WIDTH:-18}
order=${ORDER:-400}
pairs=${RANKS_THREADS:-1x12 2x6 4x3}
work=$(mktemp -d /tmp/kelvorant-mpi-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/bench/kelvorant-domino" "$width" w.gf 2>/dev/null
root=()
if [[ $(id -u) -eq 0 ]]; then root=(--allow-run-as-root); fi

seconds() { grep -a "Computation time" "$1" | tail -1 | awk '{print $4}'; }
same() { diff <(grep -v "Computation time" "$1") <(grep -v "Computation time" "$2") >/dev/null && echo yes || echo NO; }

total=${pairs##* }
threads_all=$(( ${total%x*} * ${total#*x} ))
"$build/src/programs/kelvorant/kelvorant" --exact --order "$order" --threads "$threads_all" w.gf auto single >/dev/null
plan_line=$("$build/bench/kelvorant-exact-bench" w.gf auto "$order" "$threads_all" 2>&1 | grep primes)
echo "width $width, order $order: $(wc -l < w.gf) lines; single process on $threads_all threads: $(seconds single.se) s"
echo
echo "| ranks × threads | computation s | same .se |"
echo "|---|---:|---|"
for pair in $pairs; do
    ranks=${pair%x*}
    threads=${pair#*x}
    rm -f multi.se
    mpirun "${root[@]}" --oversubscribe --bind-to none -np "$ranks" "$build/src/programs/kelvorant/kelvorant-mpi" --exact \
        --order "$order" --threads "$threads" w.gf auto multi >/dev/null
    echo "| $ranks × $threads | $(seconds multi.se) | $(same single.se multi.se) |"
done
echo
echo "$plan_line"
