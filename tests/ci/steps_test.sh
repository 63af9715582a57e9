#!/usr/bin/env bash
# CI's step runner (.ci/steps.sh) on fake steps: a failing step is named, the first
# failing command ends its step, the steps that do not need it still run, those that
# do are skipped, and the summary fails; with every step passing it passes.
# usage: steps_test.sh SOURCE_DIR
set -uo pipefail
source "$1/.ci/steps.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

problems=0
expect() {
    if ! eval "$1"; then
        echo "steps_test: not so: $1" >&2
        problems=$((problems + 1))
    fi
}

broken_step() {
    false
    touch "$scratch/after-the-failure"  # never reached: the step ends at `false`
}
(
    run_step "prepare the tree" "" true
    run_step "broken step" "prepare the tree" broken_step
    run_step "unrelated" "prepare the tree" touch "$scratch/unrelated-ran"
    run_step "needs the broken one" "broken step" touch "$scratch/dependent-ran"
    finish_steps
) >"$scratch/out" 2>&1
status=$?
cat "$scratch/out"
expect '((status == 1))'
expect '[[ ! -e $scratch/after-the-failure ]]'
expect '[[ -e $scratch/unrelated-ran ]]'
expect '[[ ! -e $scratch/dependent-ran ]]'
expect 'grep -qxE "=== FAILED \(status 1\) after [0-9]+ s: broken step" "$scratch/out"'
expect 'grep -qxF "=== skipped: it needs '"'broken step'"', which failed" "$scratch/out"'
expect 'grep -qxF "failed   broken step" "$scratch/out"'
expect 'grep -qxF "passed   unrelated" "$scratch/out"'
expect 'grep -qxF "skipped  needs the broken one" "$scratch/out"'
expect 'grep -qxF "=== CI failed: 2 of 4 steps did not pass" "$scratch/out"'

(
    run_step "step one" "" true
    run_step "two" "step one" true
    finish_steps
) >"$scratch/out" 2>&1
status=$?
expect '((status == 0))'
expect 'grep -qxF "=== CI passed: 2 steps" "$scratch/out"'
exit $((problems > 0))
