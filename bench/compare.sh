#!/usr/bin/env bash
# Comparison benchmarks: kelvorant against the floor (a dense-array loop doing
# the same multiply-adds, iterate_ref.c) and against the numpy/scipy script a
# user would write instead, on four shapes at 200 iterations; or, with
# --exact, kelvorant --exact --order 200 ... auto against a plain Python
# big-integer script. Prints one markdown table; every run is repeated and
# the minimum time kept, the largest peak resident memory kept.
#
# usage: bench/compare.sh [--exact] [--floor FILE.c] [--kelvorant EXE] [--build DIR]
#                         [--repeat N] [--shapes "w13 w15 w13t2 rows8192"]
#                         [--threads "1 all"] [--iterations K] [--order N]
#   --floor      the floor's source (default ../shared/bench/iterate_ref.c
#                relative to the repository), built with cc -O2 -ffp-contract=off
#   --kelvorant  the program (default BUILD/src/programs/kelvorant/kelvorant)
#   --build      the build folder holding src/ and bench/ (default build/release)
#   --repeat     runs of each fast command (default 3); the Python scripts of
#                --exact run PY_REPEAT times (default 1), at most PY_TIMEOUT
#                seconds each (default 3600)
#   --shapes     w13, w15: domino strips of width 13 and 15; w13t2: width 13
#                with every coefficient t + t^2; rows8192: 8192 unknowns with
#                about 195 one-term entries per row (kelvorant-random-rows)
#   --threads    kelvorant's thread counts, the first one the reference of the
#                speed-ups; "all" is every core the process may run on (nproc).
#                Default "1 T all" with T = min(8, cores), and with --exact
#                "1 4 all". Needs the command line (kelvorant --help); without
#                it kelvorant runs once, through the dialogue.
#
# Environment: TMPDIR (where the systems and outputs go), KEEP_TMP=1 keeps them.

set -u

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bench_dir=$repo_root/bench
python=/usr/bin/python3

mode=double
floor_source=$repo_root/../shared/bench/iterate_ref.c
build_dir=$repo_root/build/release
kelvorant=""
repeat=3
shapes=""
thread_counts=""
iterations=200
order=200
py_repeat=${PY_REPEAT:-1}
py_timeout=${PY_TIMEOUT:-3600}

die() {
    echo "compare.sh: $*" >&2
    exit 1
}

while (($# > 0)); do
    case $1 in
        --exact) mode=exact ;;
        --floor) floor_source=$2; shift ;;
        --kelvorant) kelvorant=$2; shift ;;
        --build) build_dir=$2; shift ;;
        --repeat) repeat=$2; shift ;;
        --shapes) shapes=$2; shift ;;
        --threads) thread_counts=$2; shift ;;
        --iterations) iterations=$2; shift ;;
        --order) order=$2; shift ;;
        -h | --help) sed -n '2,/^$/s/^# \{0,1\}//p' "$0"; exit 0 ;;
        *) die "unknown argument $1 (see --help)" ;;
    esac
    shift
done

absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }

build_dir=$(absolute "$build_dir")
kelvorant=$(absolute "${kelvorant:-$build_dir/src/programs/kelvorant/kelvorant}")
domino=$build_dir/bench/kelvorant-domino
random_rows=$build_dir/bench/kelvorant-random-rows
if [[ -z $shapes ]]; then
    if [[ $mode == exact ]]; then shapes="w13 w15 w13t2"; else shapes="w13 w15 w13t2 rows8192"; fi
fi

[[ -x $kelvorant ]] || die "kelvorant not found at $kelvorant (build it, or give --kelvorant)"
[[ -x $domino && -x $random_rows ]] || die "the generators are missing in $build_dir/bench"
[[ -x /usr/bin/time ]] || die "/usr/bin/time is missing (package time)"
[[ -x $python ]] || die "$python is missing"
if [[ $mode == double ]]; then
    [[ -r $floor_source ]] || die "the floor's source $floor_source is missing (give --floor)"
    $python -c 'import numpy, scipy' 2>/dev/null ||
        die "numpy/scipy missing: scripts/install-bench-deps.sh"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvorant-compare.XXXXXX") || die "cannot create a temp folder"
if [[ ${KEEP_TMP:-0} == 1 ]]; then
    echo "outputs kept in $work" >&2
else
    trap 'rm -rf "$work"' EXIT
fi

all_cores=$(nproc)
has_command_line=0
has_exact=0
if "$kelvorant" --help </dev/null >"$work/help.txt" 2>&1; then
    has_command_line=1
    grep -q -- '--exact' "$work/help.txt" && has_exact=1
fi
if [[ -z $thread_counts ]]; then
    if [[ $mode == exact ]]; then middle=4; else middle=$((all_cores < 8 ? all_cores : 8)); fi
    thread_counts="1 $((middle < all_cores ? middle : 1)) all"
    thread_counts=${thread_counts/1 1 /1 }
fi
if [[ $has_command_line == 0 ]]; then
    thread_counts="dialogue"
    echo "note: kelvorant has no command line; it runs once, through the dialogue" >&2
fi
if [[ $mode == exact && $has_exact == 0 ]]; then
    echo "note: kelvorant has no --exact; its columns show n/a" >&2
fi

# ---------------------------------------------------------------- the systems

make_system() {
    local shape=$1 gf=$work/$1.gf
    case $shape in
        w13 | w15) "$domino" "${shape#w}" "$gf" 2>/dev/null ;;
        w13t2) "$domino" 13 "$work/w13-plain.gf" 2>/dev/null &&
            sed 's/(1,1)/(1,1)(2,1)/g' "$work/w13-plain.gf" >"$gf" ;;
        rows8192) "$random_rows" 8192 197 1 -o "$gf" 2>/dev/null ;;
        *) die "unknown shape $shape" ;;
    esac || die "cannot generate $shape"
    echo "$gf"
}

describe() {
    case $1 in
        w13) echo "domino strip width 13" ;;
        w15) echo "domino strip width 15" ;;
        w13t2) echo "width 13, every coefficient t + t²" ;;
        rows8192) echo "8192 unknowns, ~195 one-term entries per row" ;;
    esac
}

# ---------------------------------------------------------------- measuring

# Runs "$@" in $work with stdin from $run_input (default /dev/null), stdout to
# $1.out, stderr to $1.err, GNU time's report to $1.time. Sets run_rc and
# run_rss (peak resident memory in MB).
measure() {
    local name=$1
    shift
    (cd "$work" && setsid -w /usr/bin/time -v -o "$name.time" timeout "${run_timeout:-3600}" \
        "$@" <"${run_input:-/dev/null}" >"$name.out" 2>"$name.err")
    run_rc=$?
    local kb
    kb=$(sed -n 's/.*Maximum resident set size (kbytes): *//p' "$work/$name.time" 2>/dev/null)
    run_rss=$(awk -v k="${kb:-0}" 'BEGIN { printf "%.1f", k / 1024 }')
}

# The time a finished run printed, or why there is none.
seconds_from() {
    local name=$1 pattern=$2 value
    value=$(grep -oE "$pattern *[0-9.]+" "$work/$name.out" "$work/$name.err" 2>/dev/null |
        tail -n 1 | awk '{ printf "%.3f", $NF }')
    if [[ $run_rc == 124 ]]; then
        echo ">${run_timeout:-3600}"
    elif [[ -n $value && $run_rc == 0 ]]; then
        echo "$value"
    elif grep -q "INSUFFICIENT MEMORY" "$work/$name.out" 2>/dev/null; then
        echo "out of memory"
    else
        echo "failed (status $run_rc)"
    fi
}

minimum() { awk -v a="$1" -v b="$2" 'BEGIN { if (a !~ /^[0-9.]+$/) print b; else if (b !~ /^[0-9.]+$/) print a; else print (a + 0 <= b + 0 ? a : b) }'; }
maximum() { awk -v a="$1" -v b="$2" 'BEGIN { print (a + 0 >= b + 0 ? a : b) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a !~ /^[0-9.]+$/ || b !~ /^[0-9.]+$/ || b + 0 == 0) print "n/a"; else printf "%.2f", a / b }'; }

# Repeats `measure NAME CMD...` $times times; sets best_s (minimum time, as
# found by the grep pattern $pattern) and best_rss (largest peak memory).
measure_best() {
    local name=$1 times=$2 pattern=$3
    shift 3
    best_s="n/a" best_rss=0
    local r s
    for ((r = 0; r < times; r++)); do
        measure "$name" "$@"
        s=$(seconds_from "$name" "$pattern")
        best_s=$(minimum "$best_s" "$s")
        best_rss=$(maximum "$best_rss" "$run_rss")
        [[ $s =~ ^[0-9.]+$ ]] || break
    done
}

kelvorant_time='Computation time \[seconds\]:'

# kelvorant on $1 with $2 threads ("dialogue": the answers piped in), extra
# options in the rest; the iteration count is $kelvorant_iterations.
run_kelvorant() {
    local gf=$1 threads=$2 name=$3
    shift 3
    rm -f "$work/$name-res.se"
    if [[ $threads == dialogue ]]; then
        printf '%s %s %s\n' "$gf" "$kelvorant_iterations" "$name-res" >"$work/$name.in"
        run_input=$work/$name.in measure_best "$name" "$repeat" "$kelvorant_time" "$kelvorant"
    else
        [[ $threads == all ]] && threads=$all_cores
        measure_best "$name" "$repeat" "$kelvorant_time" \
            "$kelvorant" --threads "$threads" "$@" "$gf" "$kelvorant_iterations" "$name-res"
    fi
}

# The number of primes an exact run says it used ("N primes" or "primes: N"
# on its standard output or error), n/a when it says nothing of them.
primes_used() {
    local found
    found=$(cat "$1.out" "$1.err" 2>/dev/null |
        grep -oiE '[0-9]+ (word-size )?primes|primes[^0-9]{0,20}[0-9]+' | grep -oE '[0-9]+' | tail -n 1)
    echo "${found:-n/a}"
}

# Whether two kelvorant runs printed the same series, to the last digit.
same_series() {
    cmp -s <(grep -A2 'series expansion of the generating' "$work/$1.out") \
        <(grep -A2 'series expansion of the generating' "$work/$2.out")
}

check() {
    $python "$bench_dir/compare_series.py" "$@" 2>/dev/null
}

threads_label() {
    case $1 in
        dialogue) echo "dialogue" ;;
        all) echo "$all_cores threads" ;;
        1) echo "1 thread" ;;
        *) echo "$1 threads" ;;
    esac
}

# ---------------------------------------------------------------- the tables

floor=""
if [[ $mode == double ]]; then
    floor=$work/iterate_ref
    cc -O2 -ffp-contract=off -o "$floor" "$floor_source" || die "cannot build the floor"
fi

print_header() {
    local header="| system | unknowns | records |" rule="|---|---:|---:|" t
    for t in $thread_counts; do
        header+=" kelvorant $(threads_label "$t") s |"
        rule+="---:|"
    done
    for t in ${thread_counts#* }; do
        [[ $thread_counts == *" "* ]] || break
        header+=" speed-up $(threads_label "$t") |"
        rule+="---:|"
    done
    if [[ $mode == double ]]; then
        header+=" floor s | scipy s | kelvorant $(threads_label "${thread_counts%% *}") ÷ floor | scipy ÷ kelvorant $(threads_label "${thread_counts##* }") |"
        rule+="---:|---:|---:|---:|"
    else
        header+=" kelvorant double, 1 thread s | primes | cost per prime ÷ double |"
        header+=" exact_iterate.py s | exact_iterate.py ÷ kelvorant $(threads_label "${thread_counts%% *}") |"
        rule+="---:|---:|---:|---:|---:|"
    fi
    header+=" peak RSS MB | x1 check |"
    rule+="---|---|"
    echo "$header"
    echo "$rule"
}

# The columns of one system are built up in row, rss (peak memory) and checks.

# kelvorant with every thread count; sets first_name/first_s (the first count's
# run and time) and last_name/last_s/last_threads (the last count's).
kelvorant_columns() {
    local gf=$1 shape=$2 t name threads_differ="" speedups=""
    shift 2
    first_name="" first_s="" last_name="" last_s="" last_threads=1
    for t in $thread_counts; do
        name="$shape-kelvorant-$t"
        if [[ $mode == exact && $has_exact == 0 ]]; then
            best_s="n/a" best_rss="n/a"
        else
            run_kelvorant "$gf" "$t" "$name" "$@"
        fi
        row+=" $best_s |"
        rss+="${rss:+ / }$(threads_label "$t") $best_rss"
        last_name=$name last_s=$best_s last_threads=$t
        [[ $t == all ]] && last_threads=$all_cores
        if [[ -z $first_name ]]; then
            first_name=$name first_s=$best_s
        else
            speedups+=" $(ratio "$first_s" "$best_s") |"
        fi
        if [[ $name != "$first_name" && $best_s != n/a ]] && ! same_series "$first_name" "$name"; then
            threads_differ+=" $(threads_label "$t")"
        fi
    done
    row+=$speedups
    [[ $thread_counts == *" "* ]] || return 0
    if [[ -z $threads_differ ]]; then
        thread_check="the same x1 with every thread count"
    else
        thread_check="x1 differs from $(threads_label "${thread_counts%% *}") with$threads_differ"
    fi
}

double_columns() {
    local gf=$1 shape=$2 floor_s scipy_s
    measure_best "$shape-floor" "$repeat" 'iteration_time_s' "$floor" "$gf" "$iterations"
    floor_s=$best_s
    rss+=" / floor $best_rss"
    measure_best "$shape-scipy" "$repeat" 'iteration time \[seconds\]:' \
        $python "$bench_dir/scipy_iterate.py" "$gf" "$iterations"
    scipy_s=$best_s
    rss+=" / scipy $best_rss"
    row+=" $floor_s | $scipy_s | $(ratio "$first_s" "$floor_s") | $(ratio "$scipy_s" "$last_s") |"
    checks="kelvorant: $(check "$work/$shape-floor.out" "$work/$first_name.out")"
    checks+="; scipy: $(check --rel 1e-9 "$work/$shape-floor.out" "$work/$shape-scipy.out")"
}

exact_columns() {
    local gf=$1 shape=$2 double_s python_s primes cost="n/a"
    kelvorant_iterations=$iterations
    run_kelvorant "$gf" "$([[ $has_command_line == 1 ]] && echo 1 || echo dialogue)" "$shape-double"
    double_s=$best_s
    run_timeout=$py_timeout measure_best "$shape-python" "$py_repeat" \
        'iteration time \[seconds\]:' $python "$bench_dir/exact_iterate.py" "$gf" auto "$order"
    python_s=$best_s
    rss+=" / python $best_rss"
    primes=$(primes_used "$work/$last_name")
    if [[ $primes != n/a ]]; then
        cost=$(awk -v s="$last_s" -v t="$last_threads" -v p="$primes" \
            'BEGIN { if (s ~ /^[0-9.]+$/) printf "%.4f", s * t / p; else print "n/a" }')
    fi
    row+=" $double_s | $primes | $(ratio "$cost" "$double_s") | $python_s | $(ratio "$python_s" "$first_s") |"
    checks="kelvorant: n/a"
    if [[ $has_exact == 1 ]]; then
        checks="kelvorant: $(check --exact "$work/$shape-python.out" "$work/$first_name.out")"
    fi
}

system_row() {
    local shape=$1 gf unknowns records
    gf=$(make_system "$shape")
    unknowns=$(awk 'NR == 1 { print $3; exit }' "$gf")
    records=$(($(wc -l <"$gf") - 1))
    row="| $(describe "$shape") | $unknowns | $records |" rss="" checks="" thread_check=""
    if [[ $mode == exact ]]; then
        kelvorant_iterations=auto
        kelvorant_columns "$gf" "$shape" --exact --order "$order"
        exact_columns "$gf" "$shape"
    else
        kelvorant_iterations=$iterations
        kelvorant_columns "$gf" "$shape"
        double_columns "$gf" "$shape"
    fi
    echo "$row $rss | $checks${thread_check:+; $thread_check} |"
}

echo "kelvorant: $kelvorant ($([[ $has_command_line == 1 ]] && echo "command line" || echo "dialogue only")$([[ $has_exact == 1 ]] && echo ", --exact"))"
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $all_cores cores for this process; $(date -u '+%Y-%m-%d %H:%M UTC')"
if [[ $mode == double ]]; then
    echo "$iterations iterations; times: the iterations alone, minimum of $repeat runs"
else
    echo "kelvorant --exact --order $order FILE auto; the double run $iterations iterations; minimum of $repeat runs (Python: $py_repeat)"
fi
echo
print_header
for shape in $shapes; do
    system_row "$shape"
done
