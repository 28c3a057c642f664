#!/usr/bin/env bash
# Installs what is missing, builds the tests (warnings are errors) and runs
# every test. Extra arguments go to ctest (e.g. -L slow, -R Settings).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/install-deps.sh"
"$top/scripts/check-format.sh"
"$top/scripts/build.sh" ci
export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=dummy
cd "$top"
ctest --preset ci -j "$(nproc)" --no-tests=error "$@"
