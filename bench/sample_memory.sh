#!/usr/bin/env bash
# The time and peak resident memory of `kelvorant-tiles --sample LENGTH` on the
# dominoes of width 4 (examples/tiles/dominoes.txt with --turn), for lengths on both
# sides of the exact counts' budget up to the longest strip, with and without --svg.
#
# usage: bench/sample_memory.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
build=${1:-build/release}
tiles=$(realpath "$build/src/programs/tiles/kelvorant-tiles")
dominoes=$(realpath "$(dirname "$0")/../examples/tiles/dominoes.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "| length | --svg | time s | peak resident MB | SVG MB |"
echo "|---:|---|---:|---:|---:|"
for length in 1000 7000 8000 30000 100000 1000000; do
    for svg in no yes; do
        options=(--turn --sample "$length" --seed 1)
        [[ $svg == yes ]] && options+=(--svg t.svg)
        rm -f t.svg
        /usr/bin/time -f '%e %M' -o time.txt "$tiles" "${options[@]}" "$dominoes" 4 \
            >tiling.txt 2>/dev/null
        read -r seconds kilobytes <time.txt
        size=$([[ -f t.svg ]] && awk -v b="$(stat -c %s t.svg)" 'BEGIN { printf "%.1f", b / 1048576 }' || echo "")
        printf '| %s | %s | %s | %.1f | %s |\n' "$length" "$svg" "$seconds" \
            "$(awk -v k="$kilobytes" 'BEGIN { print k / 1024 }')" "$size"
    done
done
