#!/usr/bin/env bash
# Installs what is missing, builds and starts the desktop program.
# Without a display the program runs inside a virtual X server (Xvfb).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" release
program="$top/build/release/bin/ozracast"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$program" "$@"
fi
echo "No display found: running inside Xvfb (screen :99 unless taken)."
exec xvfb-run -a -s "-screen 0 1600x900x24" "$program" "$@"
