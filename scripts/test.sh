#!/usr/bin/env bash
# Installs what is missing, builds the tests (warnings are errors) and runs
# every test, then runs each fuzz target for a bounded time (FUZZ_SECONDS;
# 0 skips them) and the sanitizer subset under the asan preset (SANITIZE=0
# skips it; scripts/sanitize.sh runs the whole suite under asan or tsan).
# Extra arguments go to ctest (e.g. -L slow, -R Settings).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/install-deps.sh"
"$top/scripts/check-format.sh"
"$top/scripts/build.sh" ci
export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=dummy
cd "$top"
ctest --preset ci -j "$(nproc)" --no-tests=error "$@"
if [ "${FUZZ_SECONDS:-15}" != "0" ]; then
    "$top/scripts/fuzz.sh"
fi
if [ "${SANITIZE:-1}" != "0" ]; then
    "$top/scripts/sanitize.sh" asan
fi
