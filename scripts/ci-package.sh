#!/usr/bin/env bash
# Builds the Debian package and tries it as a user would: checks what `cmake --install`
# puts in place, the package's fields, installs it (dpkg -i as root, otherwise
# dpkg -x into a scratch root), runs the installed program on the installed
# examples with the answers piped in and from the command line, imports the Python
# module from the installed package and computes a closed form with it, and renders
# the manual pages.
# Run after the test workflow, from anywhere: `bash scripts/ci-package.sh`.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelvorant-package.XXXXXX")
installed_here=0
cleanup() {
    if ((installed_here)); then
        dpkg -r kelvorant >/dev/null
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "ci-package: $*" >&2
    exit 1
}

echo "== package workflow"
cmake --workflow --preset package

echo "== install tree"
cmake --install build/release --prefix "$scratch/prefix" >/dev/null
actual=$(cd "$scratch/prefix" && find . -type f | sort)
# The Python module, built for Debian's python3 (see CMakeLists.txt).
python=/usr/bin/python3
extension_suffix=$("$python" -c 'import sysconfig; print(sysconfig.get_config_var("EXT_SUFFIX"))')
module_dir=lib/python3/dist-packages/kelvorant
expected=$(printf '%s\n' \
    ./bin/kelvorant \
    ./bin/kelvorant-domino \
    ./bin/kelvorant-tiles \
    "./$module_dir/__init__.py" \
    "./$module_dir/_arguments.py" \
    "./$module_dir/_core$extension_suffix" \
    "./$module_dir/_core.pyi" \
    "./$module_dir/_counts.py" \
    "./$module_dir/_entropy.py" \
    "./$module_dir/_errors.py" \
    "./$module_dir/_growth.py" \
    "./$module_dir/_regions.py" \
    "./$module_dir/_sampling.py" \
    "./$module_dir/_series.py" \
    "./$module_dir/_tile_sets.py" \
    "./$module_dir/py.typed" \
    ./share/doc/kelvorant/README.md \
    ./share/doc/kelvorant/doc/sampled-tiling.svg \
    $(cd "$source_dir" && printf './share/doc/kelvorant/%s\n' doc/*.md) \
    ./share/kelvorant/examples/domino4.gf \
    ./share/kelvorant/examples/small.gf \
    ./share/kelvorant/examples/boards/aztec-diamond-8.txt \
    ./share/kelvorant/examples/boards/chessboard-hole.txt \
    ./share/kelvorant/examples/boards/mutilated-chessboard.txt \
    ./share/kelvorant/examples/boards/several-holes.txt \
    ./share/kelvorant/examples/tiles/dominoes.txt \
    ./share/kelvorant/examples/tiles/l-trominoes.txt \
    ./share/kelvorant/examples/tiles/monomer-dimers.txt \
    ./share/kelvorant/examples/tiles/squares-and-monomers.txt \
    ./share/kelvorant/examples/tiles/straight-trominoes.txt \
    ./share/kelvorant/examples/tiles/weighted-mixed.txt \
    ./share/man/man1/kelvorant-domino.1.gz \
    ./share/man/man1/kelvorant-tiles.1.gz \
    ./share/man/man1/kelvorant.1.gz | sort)
if [[ $actual != "$expected" ]]; then
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    fail "cmake --install installs other files than expected (diff above: - expected, + installed)"
fi
echo "$actual"

echo "== package fields"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)
package=build/package/kelvorant_${version}_$(dpkg --print-architecture).deb
[[ -f $package ]] || fail "no package $package"
[[ $(dpkg-deb -f "$package" Package) == kelvorant ]] || fail "wrong package name"
[[ $(dpkg-deb -f "$package" Version) == "$version" ]] || fail "wrong package version"
[[ -n $(dpkg-deb -f "$package" Maintainer) ]] || fail "no maintainer"
depends=$(dpkg-deb -f "$package" Depends)
[[ $depends == *libc6* && $depends == *libstdc++6* ]] ||
    fail "dependencies not computed: '$depends'"
# The closed form links FLINT and Arb (libflint-dev, libflint-arb-dev at build time).
[[ $depends == *libflint17* && $depends == *libflint-arb2* ]] ||
    fail "FLINT and Arb missing from the dependencies: '$depends'"
# The threads' partition of the unknowns links METIS (libmetis-dev at build time).
[[ $depends == *libmetis5* ]] || fail "METIS missing from the dependencies: '$depends'"
# The module's extension is built for one minor version of Python 3.
[[ $depends == *"python3 (>= "* && $depends == *"python3 (<< "* ]] ||
    fail "Python 3 missing from the dependencies: '$depends'"
dpkg-deb -f "$package" Package Version Maintainer Depends

echo "== unpacked package"
dpkg-deb -x "$package" "$scratch/root"
root=$scratch/root
if [[ $(id -u) -ne 0 ]]; then
    echo "not root: trying the unpacked copy in $root"
elif dpkg-query -W -f='${Status}' kelvorant 2>/dev/null | grep -q "install ok installed"; then
    echo "kelvorant is already installed here and is left alone: trying the unpacked copy"
else
    dpkg -i "$package"
    installed_here=1
    root=""
    [[ $(command -v kelvorant) == /usr/bin/kelvorant ]] || fail "kelvorant is not on the PATH"
fi
bin=$root/usr/bin
examples=$root/usr/share/kelvorant/examples

echo "== installed program, answers piped in"
# Runs the installed program in its own session (no terminal, so the key wait returns
# at once) in the scratch folder; stdout, stderr and the exit status land in files.
run_installed() {
    local status=0
    (cd "$scratch/run" && printf '%s\n' "$1" | setsid -w "$bin/kelvorant") \
        >"$scratch/$2.out" 2>"$scratch/$2.err" || status=$?
    echo "$status" >"$scratch/$2.rc"
}
mkdir -p "$scratch/run"
run_installed "$examples/small.gf 2 small" small
[[ $(cat "$scratch/small.rc") == 0 ]] || fail "small.gf: exit status $(cat "$scratch/small.rc")"
[[ ! -s $scratch/small.err ]] || fail "small.gf: something on the standard error"
series='1.000000e+000*t^0*w^0+1.000000e+000*t^1*w^1+1.000000e+000*t^2*w^2+1.000000e+000*t^3*w^3+1.000000e+000*t^4*w^4'
grep -qxF "$series" "$scratch/small.out" || fail "small.gf: series line missing"
grep -qxF 'Used Memory for data structures[byte]:736' "$scratch/small.out" ||
    fail "small.gf: memory figure missing"
expected_report=$(printf '\n\n\n\nThe series expansion of the generating function is:\n\n%s\n\nAdditional Informations:\n\nIterations number: 2\n\nComputation time [seconds]: T \n\nUsed Memory for data structures[byte]: 736\n' "$series")
actual_report=$(sed -E 's/^(Computation time \[seconds\]: )[0-9]+\.[0-9]{3} $/\1T /' "$scratch/run/small.se")
[[ $actual_report == "$expected_report" ]] || fail "small.gf: small.se differs from the expected report"
tail -c 40 "$scratch/small.out" | grep -q 'Press any key to exit...$' || fail "small.gf: no closing message"
echo "small.gf: report and small.se as expected"

"$bin/kelvorant-domino" 4 "$scratch/run/domino4.gf" 2>/dev/null
cmp "$scratch/run/domino4.gf" "$examples/domino4.gf" || fail "kelvorant-domino 4 differs from the example"
run_installed "$examples/domino4.gf 9 domino4" domino4
[[ $(cat "$scratch/domino4.rc") == 0 ]] || fail "domino4.gf: exit status $(cat "$scratch/domino4.rc")"
grep -qxF '1.000000e+000*t^0+1.000000e+000*t^1+5.000000e+000*t^2+1.100000e+001*t^3+3.600000e+001*t^4+9.500000e+001*t^5+2.810000e+002*t^6+7.810000e+002*t^7+2.245000e+003*t^8+6.336000e+003*t^9' \
    "$scratch/domino4.out" || fail "domino4.gf: wrong series"
echo "domino4.gf: the domino tilings of the 4 x n strip, n up to 9, as expected"

"$bin/kelvorant-tiles" "$examples/tiles/dominoes.txt" 4 "$scratch/run/tiles4.gf" 2>"$scratch/tiles4.err" ||
    fail "kelvorant-tiles dominoes.txt 4: $(cat "$scratch/tiles4.err")"
grep -q '5 unknowns, 10 records' "$scratch/tiles4.err" || fail "kelvorant-tiles: $(cat "$scratch/tiles4.err")"
(cd "$scratch/run" && setsid -w "$bin/kelvorant" --exact --order 9 tiles4.gf auto tiles4 </dev/null) \
    >"$scratch/tiles4.out" 2>&1 || fail "tiles4.gf: kelvorant failed"
grep -qxF '1*t^0+1*t^1+5*t^2+11*t^3+36*t^4+95*t^5+281*t^6+781*t^7+2245*t^8+6336*t^9' "$scratch/tiles4.out" ||
    fail "tiles4.gf: wrong series"
[[ $("$bin/kelvorant-tiles" --version) == "kelvorant-tiles $version" ]] || fail "kelvorant-tiles --version"
echo "kelvorant-tiles: the dominoes example of width 4 counts as kelvorant-domino's"
[[ $("$bin/kelvorant-tiles" --region "$examples/boards/chessboard-hole.txt" \
    "$examples/tiles/dominoes.txt" 2>/dev/null) == 1113032 ]] ||
    fail "kelvorant-tiles --region: the holed chessboard's domino tilings"
echo "kelvorant-tiles --region: the installed holed chessboard has its 1113032 domino tilings"

echo "== installed program, command line"
# The same runs without the dialogue: arguments in place of the answers.
run_command_line() {
    local name=$1 status=0
    shift
    (cd "$scratch/run" && setsid -w "$bin/kelvorant" "$@" </dev/null) \
        >"$scratch/$name.out" 2>"$scratch/$name.err" || status=$?
    echo "$status" >"$scratch/$name.rc"
}
run_command_line version --version
[[ $(cat "$scratch/version.out") == "kelvorant $version" ]] ||
    fail "--version prints '$(cat "$scratch/version.out")', not 'kelvorant $version'"
run_command_line help --help
[[ $(cat "$scratch/help.rc") == 0 ]] && grep -q -- '--threads N' "$scratch/help.out" ||
    fail "--help: exit status $(cat "$scratch/help.rc") or no --threads"
run_command_line cli --threads 2 "$examples/small.gf" 2 cli
[[ $(cat "$scratch/cli.rc") == 0 ]] || fail "small.gf 2 cli: exit status $(cat "$scratch/cli.rc")"
[[ ! -s $scratch/cli.err ]] || fail "small.gf 2 cli: $(cat "$scratch/cli.err")"
actual_report=$(sed -E 's/^(Computation time \[seconds\]: )[0-9]+\.[0-9]{3} $/\1T /' "$scratch/run/cli.se")
[[ $actual_report == "$expected_report" ]] || fail "small.gf 2 cli: cli.se differs from the dialogue's report"
run_command_line usage "$examples/small.gf" 2
[[ $(cat "$scratch/usage.rc") == 64 && ! -s $scratch/usage.out ]] ||
    fail "two arguments: exit status $(cat "$scratch/usage.rc"), not 64"
grep -q '^kelvorant: ' "$scratch/usage.err" || fail "two arguments: no message on the standard error"
echo "command line: --version, --help, a run and a usage error as expected"

echo "== installed Python module"
# From the installed package (or the unpacked copy), never from the checkout or a
# user's own site: computes the closed form of the installed width-4 domino strip.
python_path=(env -u PYTHONPATH)
if ((!installed_here)); then
    python_path=(env "PYTHONPATH=$root/usr/lib/python3/dist-packages")
fi
(cd "$scratch/run" && "${python_path[@]}" PYTHONNOUSERSITE=1 PYTHONDONTWRITEBYTECODE=1 \
    "$python" - "$examples/domino4.gf" "$root/usr/$module_dir" <<'PYTHON'
import sys

import kelvorant

path, module_dir = sys.argv[1], sys.argv[2]
assert kelvorant.__file__ == module_dir + "/__init__.py", kelvorant.__file__
system = kelvorant.System.read(path)
closed_form = system.rational()
assert closed_form == ([1, 0, -1], [1, -1, -5, -1, 1]), closed_form
assert system.series(9) == [1, 1, 5, 11, 36, 95, 281, 781, 2245, 6336]
print(f"kelvorant {kelvorant.__version__} from {kelvorant.__file__}: x1 = P/Q with P, Q =",
      closed_form)
PYTHON
) || fail "the installed Python module does not import or compute"

echo "== manual pages"
for page in kelvorant kelvorant-domino kelvorant-tiles; do
    file=$scratch/root/usr/share/man/man1/$page.1.gz
    [[ -f $file ]] || fail "no manual page $page.1.gz in the package"
    warnings=$( { zcat "$file" | groff -man -ww -z; } 2>&1)
    [[ -z $warnings ]] || fail "$page.1: groff warns: $warnings"
    warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >"$scratch/$page.txt")
    [[ -z $warnings ]] || fail "$page.1: man warns: $warnings"
    grep -q 'EXIT STATUS' "$scratch/$page.txt" || fail "$page.1: does not render"
    if ((installed_here)) && [[ -f /usr/share/man/man1/$page.1.gz ]]; then
        [[ $(man -w "$page") == /usr/share/man/man1/$page.1.gz ]] || fail "man does not find $page"
    fi
done
echo "manual pages render without warnings"
echo "== package checks passed"
