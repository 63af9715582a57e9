#!/usr/bin/env bash
# The memory kelvorant-tiles foretells before a count (its figures line) against the
# peak resident memory of the run (/usr/bin/time), on the monomer-dimer squares
# (examples/tiles/monomer-dimers.txt with --turn, dense plans) and the 1×1 and 2×2
# squares (examples/tiles/squares-and-monomers.txt, ranked plans), each under a minute.
#
# usage: bench/state_memory.sh [BUILD_DIR] [THREADS]   (default build/release, 4)
set -euo pipefail
tiles=$(realpath "${1:-build/release}/src/programs/tiles/kelvorant-tiles")
threads=${2:-4}
examples=$(realpath "$(dirname "$0")/../examples/tiles")
times=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$times" "$errors"' EXIT

echo "| set | --squares | plan | foretold MiB | peak MiB | peak ÷ foretold | wall s |"
echo "|---|---:|---|---:|---:|---:|---:|"
run() {
    local name=$1 file=$2 n=$3
    shift 3
    /usr/bin/time -f '%e %M' -o "$times" "$tiles" "$@" --threads "$threads" --squares "$n" \
        "$examples/$file" >/dev/null 2>"$errors"
    read -r seconds kilobytes <"$times"
    local line foretold plan
    line=$(grep ' frontiers (' "$errors")
    foretold=$(sed -E 's/.*about ([0-9]+) MiB.*/\1/' <<<"$line")
    plan=$(sed -E 's/.*frontiers \(([a-z]+), .*/\1/' <<<"$line")
    awk -v name="$name" -v n="$n" -v plan="$plan" -v f="$foretold" -v k="$kilobytes" \
        -v s="$seconds" 'BEGIN { printf "| %s | %d | %s | %d | %.1f | %.3f | %s |\n",
        name, n, plan, f, k / 1024, k / 1024 / f, s }'
}
for n in 16 18 20 22; do
    run "monomer-dimers" monomer-dimers.txt "$n" --turn
done
for n in 20 24 26; do
    run "1×1 and 2×2" squares-and-monomers.txt "$n"
done
