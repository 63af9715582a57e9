#!/usr/bin/env bash
# Installs the build and test tools kelvorant needs on a Debian machine, if missing;
# given package names, installs those instead (scripts/install-bench-deps.sh does).
set -euo pipefail

# clang and its runtime libraries build the fuzz targets (libFuzzer, the sanitizers);
# Open MPI builds and tests kelvorant-mpi (the KELVORANT_MPI option); METIS partitions
# the unknowns among the double iteration's threads; FLINT and Arb serve the closed
# form (polynomial gcd, the growth figures in ball arithmetic); pybind11 and the
# Python headers build the Python package, pytest and venv test it; librsvg2-bin's
# rsvg-convert renders the entropy's picture in its test.
packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev
          dpkg-dev file man-db groff-base clang libclang-rt-14-dev
          libgmp-dev libflint-dev libflint-arb-dev openmpi-bin libopenmpi-dev libmetis-dev
          pybind11-dev python3-dev python3-venv python3-pytest librsvg2-bin)
if (($# > 0)); then
    packages=("$@")
fi
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if ((${#missing[@]} == 0)); then
    echo "install-deps: every package needed is installed"
else
    echo "install-deps: installing ${missing[*]}"
    sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then
        if ! command -v sudo >/dev/null; then
            echo "install-deps: run this as root, or install sudo: apt-get install ${missing[*]}" >&2
            exit 1
        fi
        sudo_cmd=(sudo)
    fi
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
