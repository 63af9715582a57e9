#!/usr/bin/env bash
# kelvorant-mpi's closed form by the identity on this machine: the domino strip of
# kelvorant-tiles --turn (WIDTH, default 16) as one process on all the threads, then
# on R ranks with the threads shared out (RANKS_THREADS, default "1x12 2x6 4x3");
# checks that every .se text is the single process's (time aside) and prints a
# markdown table with the proof's figures.
#
#   bash bench/mpi_closed_form_bench.sh [BUILD_DIR]   (default build/mpi, the mpi preset)
set -euo pipefail
build=$(cd "${1:-build/mpi}" && pwd)
width=${WIDTH:-16}
pairs=${RANKS_THREADS:-1x12 2x6 4x3}
work=$(mktemp -d /tmp/kelvorant-mpi-closed-form.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '##\n' > domino.txt  # the domino and, by --turn, its quarter turn
"$build/src/programs/tiles/kelvorant-tiles" --turn domino.txt "$width" w.gf 2>/dev/null
root=()
if [[ $(id -u) -eq 0 ]]; then root=(--allow-run-as-root); fi

seconds() { grep -a "Computation time" "$1" | tail -1 | awk '{print $4}'; }
same() { diff <(grep -v "Computation time" "$1") <(grep -v "Computation time" "$2") >/dev/null && echo yes || echo NO; }

total=${pairs##* }
threads_all=$(( ${total%x*} * ${total#*x} ))
"$build/src/programs/kelvorant/kelvorant" --rational --threads "$threads_all" w.gf auto single >/dev/null
echo "width $width (kelvorant-tiles --turn): $(head -1 w.gf); load $(cut -d' ' -f1-3 /proc/loadavg)"
grep -a -E "^(Q:|Proven:|Degree of the denominator)" single.se | cut -c1-160
echo "single process on $threads_all threads: $(seconds single.se) s"
echo
echo "| ranks × threads | computation s | same .se |"
echo "|---|---:|---|"
for pair in $pairs; do
    ranks=${pair%x*}
    threads=${pair#*x}
    rm -f multi.se
    mpirun "${root[@]}" --oversubscribe --bind-to none -np "$ranks" "$build/src/programs/kelvorant/kelvorant-mpi" \
        --rational --threads "$threads" w.gf auto multi >/dev/null
    echo "| $ranks × $threads | $(seconds multi.se) | $(same single.se multi.se) |"
done
