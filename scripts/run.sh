#!/usr/bin/env bash
# Installs what is missing, builds and starts the desktop program.
# Without a display the program runs inside a virtual X server (Xvfb).
# When ozracast.conf names no account service, the local stand-in of the
# service (account_service.py) is started on loopback for this run and the
# program is pointed at it (see local-account-service.sh).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" release
program="$top/build/release/bin/ozracast"
# Sets OZRACAST_CONFIG (and a clean-up trap) when the stand-in is needed.
source "$top/scripts/local-account-service.sh"
ozra_local_account_service "$(dirname "$program")"
run=("$program" "$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: running inside Xvfb (screen :99 unless taken)."
    run=(xvfb-run -a -s "-screen 0 1600x900x24" "${run[@]}")
fi
if [ -z "${OZRA_LOCAL_SERVICE_PID:-}" ]; then
    exec "${run[@]}"
fi
"${run[@]}"
