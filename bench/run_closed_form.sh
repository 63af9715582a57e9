#!/usr/bin/env bash
# The closed form by the identity against the program before it, in one run:
# kelvorant --threads T --rational on the domino strips and monomer-dimer strips,
# under /usr/bin/time (wall time, peak resident memory), then each P/Q checked
# against the exact series of 2·max(deg P, deg Q) + 10 terms (kelvorant --exact
# --order N, bench/check_closed_form.py).
#
# usage: bench/run_closed_form.sh [--old EXE] [--build DIR] [--threads T] [SYSTEM...]
#   SYSTEM: dW (domino strip of width W) or mW (monomer-dimers of width W);
#           default "d16 d18 d20 m11"
#   --old   the program before the identity (e.g. built from main), run beside it
#   CHECK=0 skips the check against the exact series
set -u
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=$repo_root/build/release
old=""
threads=15
systems=()
while (($# > 0)); do
    case $1 in
        --old) old=$2; shift ;;
        --build) build_dir=$2; shift ;;
        --threads) threads=$2; shift ;;
        *) systems+=("$1") ;;
    esac
    shift
done
((${#systems[@]} > 0)) || systems=(d16 d18 d20 m11)
new=$build_dir/src/programs/kelvorant/kelvorant
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
echo "| system | program | computation s | wall s | peak RSS MB | deg P | deg Q | check |"
echo "|---|---|---:|---:|---:|---:|---:|---|"
for system in "${systems[@]}"; do
    width=${system:1}
    case ${system:0:1} in
        d) "$build_dir/bench/kelvorant-domino" "$width" "$system.gf" 2>/dev/null ;;
        m) "$build_dir/bench/kelvorant-monomer-dimer" "$width" "$system.gf" 2>/dev/null ;;
    esac
    for label in old new; do
        exe=$new
        if [[ $label == old ]]; then
            [[ -n $old ]] || continue
            exe=$old
        fi
        /usr/bin/time -f "%e %M" -o time.txt "$exe" --threads "$threads" --rational \
            "$system.gf" auto "$system-$label" >out.txt 2>err.txt
        read -r wall rss <time.txt
        computation=$(grep -o 'Computation time \[seconds\]: [0-9.]*' out.txt | awk '{print $4}')
        degP=$(grep -o 'Degree of the numerator P: [0-9]*' out.txt | awk '{print $6}')
        degQ=$(grep -o 'Degree of the denominator Q: [0-9]*' out.txt | awk '{print $6}')
        check="-"
        if [[ -n $degQ && ${CHECK:-1} != 0 ]]; then
            order=$((2 * (degP > degQ ? degP : degQ) + 9))
            "$new" --threads "$threads" --exact --order "$order" "$system.gf" auto exact >/dev/null 2>&1
            check=$(python3 "$repo_root/bench/check_closed_form.py" "$system-$label.se" exact.se)
        fi
        [[ -n $degQ ]] || computation="refused: $(head -c 120 err.txt)"
        echo "| $system | $label | ${computation:-} | $wall | $((rss / 1024)) | ${degP:-} | ${degQ:-} | $check |"
    done
done
