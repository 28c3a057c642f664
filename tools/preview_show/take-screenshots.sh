#!/usr/bin/env bash
# Takes pictures of the preview window in each of its modes, as a person
# sees it: preview_show runs inside its own Xvfb screen (1920x1080) with a
# compositing manager (the window's overlay is translucent), xdotool works
# the window like a mouse and a keyboard, and ImageMagick's import takes
# the screen.
#
#   take-screenshots.sh <folder of preview_show> <output folder>
#
# Writes preview-portrait.png, preview-menu.png, preview-maximised.png,
# preview-maximised-title-bar.png, preview-maximised-menu.png,
# preview-restored.png, preview-landscape.png and preview-local.png.
# Needs xvfb, xcompmgr, xdotool, imagemagick and x11-utils.
set -euo pipefail

bin=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
display=":$((90 + RANDOM % 400))"
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xcompmgr >"$work/xcompmgr.log" 2>&1 &
pids+=($!)
sleep 0.5  # the manager takes the screen before any window maps

# Lets the window paint what the last input changed (pictures, not a test).
settle() { sleep 0.6; }

# The preview's width as the X server has it.
window_width() { xwininfo -name Morvane | awk '/Width:/ {print $2}'; }

wait_width() {  # <predicate on the width, e.g. "= 1920">
    for _ in $(seq 100); do
        # shellcheck disable=SC2086
        [ "$(window_width)" $1 ] && return 0
        sleep 0.1
    done
    echo "the window's width never became $1" >&2
    return 1
}

shoot() {  # <name> [crop geometry]
    if [ $# -gt 1 ]; then
        import -window root -crop "$2" +repage "$out/$1.png"
    else
        import -window root "$out/$1.png"
    fi
    echo "$out/$1.png"
}

# Starts preview_show <kind>; sets x y w h from its "ready" line.
start() {
    "$bin/preview_show" "$1" >"$work/$1.out" 2>"$work/$1.err" &
    show_pid=$!
    pids+=("$show_pid")
    for _ in $(seq 300); do grep -q '^ready' "$work/$1.out" && break; sleep 0.1; done
    read -r _ x y w h < <(grep '^ready' "$work/$1.out")
    settle
}

stop() { kill "$show_pid"; wait "$show_pid" 2>/dev/null || true; }

around() { echo "$((w + 80))x$((h + 80))+$((x - 40))+$((y - 40))"; }

start portrait
shoot preview-portrait "$(around)"
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 3
settle
shoot preview-menu "$(around)"
xdotool key Escape
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click --repeat 2 --delay 80 1
wait_width "= 1920"
settle
shoot preview-maximised
xdotool mousemove 960 12 mousemove 962 14
settle
shoot preview-maximised-title-bar
xdotool mousemove 1200 600 click 3
settle
shoot preview-maximised-menu
xdotool key Escape
settle
xdotool key Escape
wait_width "!= 1920"
settle
read -r w h < <(xwininfo -name Morvane | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
shoot preview-restored "$(around)"
stop

start landscape
shoot preview-landscape "$(around)"
stop

start local
xdotool mousemove $((x + w / 2)) $((y + h - 20)) mousemove $((x + w / 2 + 2)) $((y + h - 18))
settle
shoot preview-local "$(around)"
stop
