#!/usr/bin/env bash
# Screenshots of the sign-in window of the real program: the built ozracast
# without a stored account, pointed at the local stand-in of the account
# service (account_service.py on loopback), on its own Xvfb screen without a
# compositing manager and with xcompmgr; the title bar's sign-in button is
# clicked with xdotool.
#
#   tools/screenshots/signin_screenshots.sh <build bin folder> <out folder>
#
# Writes <language>-<mode>-first-start.png and <language>-<mode>-sign-in.png
# (whole screen) for English, simplified Chinese, German and Arabic.
set -euo pipefail
bin="$(cd "$1" && pwd)"; out="$(realpath -m "$2")"; shift 2
mkdir -p "$out"
work="$(mktemp -d)"; pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; sleep 1; for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
mkfifo "$work/ready"
suffix="$(python3 -c 'import secrets, string; a = string.ascii_letters + string.digits; print("".join(secrets.choice(a) for _ in range(24)))')"
python3 "$bin/account_service.py" --host 127.0.0.1 --port 0 --suffix "$suffix" --log "$work/req.jsonl" >"$work/ready" 2>"$work/err.log" &
pids+=($!)
read -r -t 15 line <"$work/ready"; base="${line#listening }"
for mode in plain composited; do
  Xvfb -displayfd 1 -screen 0 1600x1000x24 -nolisten tcp >"$work/d-$mode" 2>/dev/null & pids+=($!)
  for _ in $(seq 1 100); do [ -s "$work/d-$mode" ] && break; sleep 0.1; done
  display=":$(head -n1 "$work/d-$mode")"
  if [ $mode = composited ]; then DISPLAY=$display xcompmgr >/dev/null 2>&1 & pids+=($!); sleep 0.5; fi
  for pair in 0:English 1:Chinese 15:German 11:Arabic; do
    lang=${pair%%:*}; word=${pair#*:}; sb="$work/s-$lang-$mode"
    mkdir -p "$sb/app" "$sb/home/.config/Morvane" "$sb/run" "$sb/tmp" "$sb/registry" "$sb/data"; chmod 700 "$sb/run"
    cp "$bin/ozracast" "$sb/app/"; cp -r "$bin/translations" "$sb/app/"
    printf '[Receivers]\ndiscovery=false\nandroidVideoPort=0\nandroidAudioPort=0\ndiscoveryHttpPort=0\n[AccountService]\nbaseUrl=%s\nsigningSuffix=%s\n' "$base" "$suffix" >"$sb/app/ozracast.conf"
    printf '[FormatInfo]\nvcamName=Morvane\ntipWhenClose=false\n[CacheInfo]\nlastlanguage=%s\n' "$lang" >"$sb/home/.config/Morvane/morvane.ini"
    (cd "$sb" && exec env -i PATH="$PATH" HOME="$sb/home" XDG_CONFIG_HOME="$sb/home/.config" XDG_DATA_HOME="$sb/data" \
      XDG_RUNTIME_DIR="$sb/run" TMPDIR="$sb/tmp" SDL_AUDIODRIVER=dummy OZRA_REGISTRY_DIR="$sb/registry" \
      OZRA_IPC_NAMESPACE="signin-$lang-$mode-$$" DISPLAY="$display" QT_QPA_PLATFORM=xcb ./app/ozracast >"$sb/out.log" 2>&1) &
    prog=$!; pids+=($prog)
    sleep 6
    DISPLAY=$display import -window root -crop 1600x1000+0+0 +repage "$out/$word-$mode-first-start.png"
    bx=760; [ "$lang" = 11 ] && bx=140
    DISPLAY=$display xdotool mousemove $bx 24 click 1; sleep 3
    DISPLAY=$display import -window root -crop 1600x1000+0+0 +repage "$out/$word-$mode-sign-in.png"
    kill $prog 2>/dev/null || true; sleep 1; kill -9 $prog 2>/dev/null || true
  done
done
