#!/usr/bin/env bash
# kelvorant-tiles' cell-by-cell counts beside the plain peer (bench/cells_peer.c,
# compiled here with cc -O2), in one run; prints one markdown table.
#  - monomer-dimers 20 x 20, 7 primes: the peer (one thread, one prime at a time)
#    and kelvorant-tiles on 1 and on THREADS threads; the residues checked equal;
#  - monomer-dimers 16 x n, n <= 16 (today's route: kelvorant-tiles then kelvorant
#    --exact, 12.9 s and 4.2 GB);
#  - the monomer-dimer squares to SQUARES_MD, the 1x1 + 2x2 squares to SQUARES_SQ.
# Wall time and peak resident memory from /usr/bin/time -v, one run each.
#
# usage: bench/cells_compare.sh [BUILD]   (default build/release; THREADS=15,
#        SQUARES_MD=24, SQUARES_SQ=30; DATA_KB: the squares runs' data limit in KiB,
#        ulimit -d, of which the counts plan on three quarters; default none)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
threads=${THREADS:-15}
squares_md=${SQUARES_MD:-24}
squares_sq=${SQUARES_SQ:-30}
tiles=$build/src/programs/tiles/kelvorant-tiles
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -O2 -o "$work/peer" bench/cells_peer.c
printf '#\n\n##\n\n#\n#\n' >"$work/md.txt"
printf '#\n\n##\n##\n' >"$work/sq.txt"

# Runs the command under GNU time with its output in $work/out; prints "seconds MB".
timed() {
    /usr/bin/time -v "$@" 2>"$work/time.err" >"$work/out"
    awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0;
                    for (i = 1; i <= n; ++i) s = s * 60 + p[i]; t = s }
                /Maximum resident set size/ { m = $2 }
                END { printf "%.2f %.0f\n", t, m / 1024 }' "$work/time.err"
}

row() { printf '| %s | %s s | %s MB |\n' "$1" "$2" "$3"; }

echo "| run | wall time | peak memory |"
echo "|---|---:|---:|"
read -r s m < <(timed "$work/peer" 20 20 7); row "peer, monomer-dimers 20 x 20, 7 primes, 1 thread" "$s" "$m"
cp "$work/out" "$work/peer.out"
read -r s m < <(timed "$tiles" --threads 1 --count 20 "$work/md.txt" 20)
row "kelvorant-tiles --count 20 (width 20), 1 thread" "$s" "$m"
cp "$work/out" "$work/tiles.out"
read -r s m < <(timed "$tiles" --threads "$threads" --count 20 "$work/md.txt" 20)
row "kelvorant-tiles --count 20 (width 20), $threads threads" "$s" "$m"
cmp -s "$work/out" "$work/tiles.out" || { echo "the thread counts differ" >&2; exit 1; }
# Every residue of the peer is the count modulo its prime.
python3 - "$work/peer.out" "$work/tiles.out" <<'PY'
import sys
counts = {int(n): int(a) for n, a in (l.split() for l in open(sys.argv[2]))}
for line in open(sys.argv[1]):
    p, n, r = map(int, line.split())
    if counts[n] % p != r:
        sys.exit(f"the peer's a({n}) mod {p} is {r}, kelvorant-tiles' {counts[n] % p}")
PY
read -r s m < <(timed "$tiles" --threads "$threads" --count 16 "$work/md.txt" 16)
row "kelvorant-tiles --count 16 (monomer-dimers, width 16), $threads threads" "$s" "$m"
if [ -n "${DATA_KB:-}" ]; then
    ulimit -d "$DATA_KB"
fi
read -r s m < <(timed "$tiles" --threads "$threads" --squares "$squares_md" "$work/md.txt")
row "kelvorant-tiles --squares $squares_md (monomer-dimers), $threads threads" "$s" "$m"
read -r s m < <(timed "$tiles" --threads "$threads" --squares "$squares_sq" "$work/sq.txt")
row "kelvorant-tiles --squares $squares_sq (1x1 and 2x2 squares), $threads threads" "$s" "$m"
grep 'frontiers' "$work/time.err" >&2 || true
