#!/usr/bin/env bash
# Builds and runs tests under a sanitizer preset.
#
#   scripts/sanitize.sh [asan|tsan] [--all] [extra ctest arguments]
#
# Without --all: only the test programs labelled "sanitize" (every parser of
# outside input and the media road) are built and run; this is what CI runs.
# With --all: the whole suite is built and run under the preset.
# OZRA_JOBS sets the parallel build jobs (default: the number of processors);
# ctest runs as many (OZRA_TEST_JOBS), the real-time tests alone.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
preset="${1:-asan}"
shift || true
all=0
if [ "${1:-}" = "--all" ]; then
    all=1
    shift
fi
case "$preset" in
    asan | tsan) ;;
    *)
        echo "usage: $0 [asan|tsan] [--all] [ctest arguments]" >&2
        exit 2
        ;;
esac
jobs="${OZRA_JOBS:-$(nproc)}"
test_jobs="${OZRA_TEST_JOBS:-$jobs}"
cmake --preset "$preset" >/dev/null
if [ "$all" = 1 ]; then
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$test_jobs" --no-tests=error "$@"
else
    cmake --build --preset "$preset" -j "$jobs" --target ozra_sanitize_tests
    ctest --preset "$preset" -j "$test_jobs" -L sanitize --no-tests=error "$@"
fi
