#!/usr/bin/env bash
# How long kelvorant-tiles takes to end when SIGINT or SIGTERM comes while it writes
# a large result file, and what the file holds then. The signal is sent once the
# temporary file beside the target holds 64 MiB.
#
# usage: bench/stop_while_writing.sh KELVORANT_TILES count N SIGNAL
#        bench/stop_while_writing.sh KELVORANT_TILES sample N SIGNAL
#   count:  --threads 2 --count N --bfile b.txt on a monomer and a domino, width 1
#   sample: --sample N --svg b.txt on dominoes, width 3
# Prints the seconds from the signal to the end, the status, the lines of b.txt
# (1: the old file kept) and the temporary files left. Runs in a scratch folder.
set -euo pipefail
set -m  # a background job of a script would ignore SIGINT otherwise
program=$(realpath "$1") mode=$2 n=$3 signal=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
printf '#\n\n##\n' >fib.txt
printf '##\n\n#\n#\n' >dominoes.txt
echo old >b.txt
if [[ $mode == count ]]; then
    "$program" --threads 2 --count "$n" --bfile b.txt fib.txt 1 2>/dev/null &
else
    "$program" --sample "$n" --svg b.txt dominoes.txt 3 >/dev/null 2>&1 &
fi
child=$!
temporary_size() {
    local name
    for name in .b.txt.*; do
        [[ -e $name ]] && stat -c %s "$name" 2>/dev/null && return
    done
    echo 0
}
while (($(temporary_size) <= 64 << 20)); do
    sleep 0.001
done
start=$(date +%s.%N)
kill -"$signal" "$child"
status=0
wait "$child" || status=$?
end=$(date +%s.%N)
left=$(find . -name '.b.txt.*' | wc -l)
printf '%s %s %s: %.3f s, status %s, b.txt %s lines, %s temporary files left\n' "$mode" "$n" \
    "$signal" "$(echo "$end - $start" | bc)" "$status" "$(wc -l <b.txt)" "$left"
