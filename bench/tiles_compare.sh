#!/usr/bin/env bash
# kelvorant-tiles beside kelvorant-domino, in one run: the unknowns of the
# dominoes and the monomer-dimers of width 13, the time and peak resident memory
# (/usr/bin/time -v) of writing the dominoes of width 20 (best time and largest
# memory of REPEAT runs each, alternating the two programs), and whether the
# counts to t^24 of the two width-20 files agree (kelvorant --exact --order 24).
# Prints one markdown table.
#
# usage: bench/tiles_compare.sh [BUILD]   (default build/release; REPEAT=5)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
repeat=${REPEAT:-5}
tiles_program=$build/src/programs/tiles/kelvorant-tiles
domino_program=$build/bench/kelvorant-domino
kelvorant=$build/src/programs/kelvorant/kelvorant
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '##\n\n#\n#\n' >"$work/dominoes.txt"
printf '#\n\n##\n\n#\n#\n' >"$work/monomer-dimers.txt"

unknowns() { sed -E -n 's/.*: ([0-9]+) unknowns, ([0-9]+) records.*/\1 \2/p' "$1"; }

# Runs the command under GNU time; prints "seconds kilobytes".
timed() {
    /usr/bin/time -v "$@" 2>"$work/time.err" >/dev/null
    awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0;
                    for (i = 1; i <= n; ++i) s = s * 60 + p[i]; t = s }
                /Maximum resident set size/ { m = $2 }
                END { print t, m }' "$work/time.err"
}

"$domino_program" 13 "$work/d13-domino.gf" 2>"$work/d13-domino.err"
"$tiles_program" "$work/dominoes.txt" 13 "$work/d13-tiles.gf" 2>"$work/d13-tiles.err"
"$tiles_program" "$work/monomer-dimers.txt" 13 "$work/m13-tiles.gf" 2>"$work/m13-tiles.err"
read -r d13_domino_unknowns d13_domino_records <<<"$(unknowns "$work/d13-domino.err")"
read -r d13_tiles_unknowns d13_tiles_records <<<"$(unknowns "$work/d13-tiles.err")"
read -r m13_tiles_unknowns m13_tiles_records <<<"$(unknowns "$work/m13-tiles.err")"

best_domino=999999 best_tiles=999999 memory_domino=0 memory_tiles=0
for ((i = 0; i < repeat; ++i)); do
    read -r t m <<<"$(timed "$domino_program" 20 "$work/d20-domino.gf")"
    best_domino=$(awk -v a="$best_domino" -v b="$t" 'BEGIN { print (b < a ? b : a) }')
    ((m > memory_domino)) && memory_domino=$m
    read -r t m <<<"$(timed "$tiles_program" "$work/dominoes.txt" 20 "$work/d20-tiles.gf")"
    best_tiles=$(awk -v a="$best_tiles" -v b="$t" 'BEGIN { print (b < a ? b : a) }')
    ((m > memory_tiles)) && memory_tiles=$m
done
"$domino_program" 20 /dev/null 2>"$work/d20-domino.err"
"$tiles_program" "$work/dominoes.txt" 20 /dev/null 2>"$work/d20-tiles.err"
read -r d20_domino_unknowns d20_domino_records <<<"$(unknowns "$work/d20-domino.err")"
read -r d20_tiles_unknowns d20_tiles_records <<<"$(unknowns "$work/d20-tiles.err")"

series() {
    (cd "$work" && "$OLDPWD/$kelvorant" --exact --order 24 "$1" auto "$1-results" </dev/null) |
        grep -A2 'The series expansion' | tail -n 1
}
domino_series=$(series d20-domino.gf)
tiles_series=$(series d20-tiles.gf)
[[ -n $domino_series && $domino_series == "$tiles_series" ]] && agree=yes || agree=NO

echo "| case | kelvorant-domino | kelvorant-tiles | ratio |"
echo "|---|---|---|---|"
echo "| dominoes, width 13: unknowns (records) | $d13_domino_unknowns ($d13_domino_records) | $d13_tiles_unknowns ($d13_tiles_records) | $(awk -v a="$d13_tiles_unknowns" -v b="$d13_domino_unknowns" 'BEGIN { printf "%.3f", a / b }') |"
echo "| monomer-dimers, width 13: unknowns (records) | (every profile: 8192) | $m13_tiles_unknowns ($m13_tiles_records) | $(awk -v a="$m13_tiles_unknowns" 'BEGIN { printf "%.3f", a / 8192 }') |"
echo "| dominoes, width 20: unknowns (records) | $d20_domino_unknowns ($d20_domino_records) | $d20_tiles_unknowns ($d20_tiles_records) | $(awk -v a="$d20_tiles_unknowns" -v b="$d20_domino_unknowns" 'BEGIN { printf "%.3f", a / b }') |"
echo "| dominoes, width 20: time to write the file, best of $repeat | $best_domino s | $best_tiles s | $(awk -v a="$best_tiles" -v b="$best_domino" 'BEGIN { printf "%.2f", a / b }') |"
echo "| dominoes, width 20: peak resident memory | $((memory_domino / 1024)) MB | $((memory_tiles / 1024)) MB | $(awk -v a="$memory_tiles" -v b="$memory_domino" 'BEGIN { printf "%.2f", a / b }') |"
echo "| dominoes, width 20: x1 to t^24 (kelvorant --exact --order 24) equal | | | $agree |"
echo
echo "t^24 coefficient: $(sed -E 's/.*\+([0-9]+)\*t\^24$/\1/' <<<"$tiles_series")"
