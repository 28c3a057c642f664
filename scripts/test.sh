#!/usr/bin/env bash
# Installs what is missing, builds the tests (warnings are errors) and runs
# every test, then runs each fuzz target for a bounded time (FUZZ_SECONDS;
# 0 skips them) and the sanitizer subset under the asan preset (SANITIZE=0
# skips it; scripts/sanitize.sh runs the whole suite under asan or tsan).
# Extra arguments go to ctest (e.g. -L slow, -R Settings).
#
# At the end: every skipped test with its reason (the run fails when a test
# skipped for a reason that is not a property of the machine, see
# scripts/skip-report.py), and the wall time of each stage.
# OZRA_TEST_JOBS sets ctest's parallel jobs (default: the processors;
# the real-time tests run alone whatever the number).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

stages=()
stage_name=""
stage_start=0
begin_stage() {
    stage_name="$1"
    stage_start=$SECONDS
}
end_stage() {
    stages+=("$(printf '%-11s %4dm%02ds' "$stage_name" $(((SECONDS - stage_start) / 60)) \
        $(((SECONDS - stage_start) % 60)))")
    stage_name=""
}
print_times() {
    local status=$?
    if [ -n "$stage_name" ]; then
        end_stage
        stages[-1]+="  (stopped here)"
    fi
    echo "stage times (wall clock):"
    for line in "${stages[@]}"; do
        echo "  $line"
    done
    printf '  %-11s %4dm%02ds\n' total $((SECONDS / 60)) $((SECONDS % 60))
    exit "$status"
}
trap print_times EXIT

begin_stage install
"$top/scripts/install-deps.sh"
end_stage

begin_stage build
"$top/scripts/check-format.sh"
"$top/scripts/build.sh" ci
end_stage

export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=dummy
cd "$top"
reports=()
failed=0

begin_stage tests
report="$top/build/ci/ctest-junit.xml"
rm -f "$report"
jobs="${OZRA_TEST_JOBS:-$(nproc)}"
if ! ctest --preset ci -j "$jobs" --no-tests=error --output-junit "$report" \
        --test-output-size-passed 1048576 "$@"; then
    failed=1
fi
reports+=("$report")
end_stage

if [ "$failed" = 0 ] && [ "${FUZZ_SECONDS:-10}" != "0" ]; then
    begin_stage fuzz
    "$top/scripts/fuzz.sh" || failed=1
    end_stage
fi
if [ "$failed" = 0 ] && [ "${SANITIZE:-1}" != "0" ]; then
    begin_stage sanitizers
    report="$top/build/asan/ctest-junit.xml"
    rm -f "$report"
    "$top/scripts/sanitize.sh" asan --output-junit "$report" \
        --test-output-size-passed 1048576 || failed=1
    [ -f "$report" ] && reports+=("$report")
    end_stage
fi

existing=()
for r in "${reports[@]}"; do
    [ -f "$r" ] && existing+=("$r")
done
if [ ${#existing[@]} -gt 0 ]; then
    python3 "$top/scripts/skip-report.py" "${existing[@]}" || failed=1
fi
exit "$failed"
