# The step runner of .ci/run, sourced: every step runs on its own, named, timed; a
# failing step does not stop the others, only those that need it, which are skipped;
# finish_steps prints what each step ended as and returns 1 when any failed or was
# skipped. Each step's command runs in a subshell with `set -e`, so that its first
# failing command ends that step alone.

step_names=()
declare -A step_outcome=()

# The outcome of the steps named so far: passed, failed or skipped.
step_ended() {
    step_names+=("$1")
    step_outcome[$1]=$2
}

# run_step NAME NEEDS COMMAND...: runs the command as the step NAME unless the step
# named NEEDS (or none: "") did not pass.
run_step() {
    local name=$1 need=$2
    shift 2
    echo
    echo "=== $name"
    if [[ -n $need && ${step_outcome[$need]:-} != passed ]]; then
        echo "=== skipped: it needs '$need', which ${step_outcome[$need]:-did not run}"
        step_ended "$name" skipped
        return 0
    fi
    local start=$SECONDS status=0
    # Not under `||` or `if`: there bash would ignore the subshell's `set -e`.
    set +e
    (set -euo pipefail; "$@")
    status=$?
    if ((status == 0)); then
        echo "=== done in $((SECONDS - start)) s"
        step_ended "$name" passed
    else
        echo "=== FAILED (status $status) after $((SECONDS - start)) s: $name"
        step_ended "$name" failed
    fi
}

# The summary of every step; status 1 when one did not pass.
finish_steps() {
    local name failures=0
    echo
    echo "=== summary"
    for name in "${step_names[@]}"; do
        printf '%-8s %s\n' "${step_outcome[$name]}" "$name"
        if [[ ${step_outcome[$name]} != passed ]]; then
            failures=$((failures + 1))
        fi
    done
    if ((failures > 0)); then
        echo "=== CI failed: $failures of ${#step_names[@]} steps did not pass"
        return 1
    fi
    echo "=== CI passed: ${#step_names[@]} steps"
}
