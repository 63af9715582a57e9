#!/usr/bin/env bash
# Installs the tools of the comparison benchmarks (bench/compare.sh) on a Debian
# machine, if missing: numpy and scipy for bench/scipy_iterate.py, GNU time for
# the peak memory, a C compiler for the floor, perf for profiling. CI does not
# run the benchmarks and does not need them.
set -euo pipefail

packages=(python3 python3-numpy python3-scipy time gcc linux-perf)
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if ((${#missing[@]} > 0)); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then
        sudo_cmd=(sudo)
    fi
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
