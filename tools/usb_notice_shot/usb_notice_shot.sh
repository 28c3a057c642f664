#!/usr/bin/env bash
# Screenshot of a USB notice of the program as a person sees it: the built
# ozracast in a private sandbox (its own HOME, configuration and IPC names)
# with a stored account, on a virtual X display, in the interface language
# with the given index of the language page (0 English, 1 simplified
# Chinese, 11 Arabic, ...), and a simulated iPhone (tools/iphone_sim) on the
# simulated USB bus that is held by a daemon (notice 30, "usbmuxd") or whose
# node the user may not open (notice 31, "access").
#
#   tools/usb_notice_shot/usb_notice_shot.sh <build bin folder> usbmuxd|access \
#       <language index> <out.png>
#
# Needs xvfb-run, xcompmgr, ffmpeg and ImageMagick's import
# (scripts/debian-packages.txt).
set -euo pipefail
bin="$(cd "$1" && pwd)"
case "$2" in
    usbmuxd) phone_option=--held-by-daemon; code=30 ;;
    access) phone_option=--access-denied; code=31 ;;
    *) echo "usage: $0 <bin> usbmuxd|access <language> <out.png>" >&2; exit 2 ;;
esac
language="$3"
out="$(realpath -m "$4")"
work="$(mktemp -d)"
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
mkdir -p "$work/app" "$work/home/.config/Morvane" "$work/run" "$work/tmp" "$work/registry"
chmod 700 "$work/run"
cp "$bin/ozracast" "$bin/iphone_sim" "$work/app/"
cp -r "$bin/translations" "$work/app/"
printf '[Receivers]\ndiscovery=false\nandroidVideoPort=0\nandroidAudioPort=0\ndiscoveryHttpPort=0\n' \
    > "$work/app/ozracast.conf"
printf '[CacheInfo]\nlastlanguage=%s\n[UserInfo]\nemail=shot@example.test\nuserid=u-shot\ntoken=tok-shot\n' \
    "$language" > "$work/home/.config/Morvane/morvane.ini"
ffmpeg -v error -f lavfi -i testsrc2=size=240x520:rate=10 -t 1 -c:v libx264 -bf 0 \
    -pix_fmt yuv420p "$work/clip.h264"

cat > "$work/run.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
cd "$WORK"
# A compositor, so the notice's translucent margin is drawn as on a desktop.
xcompmgr >/dev/null 2>&1 &
compositor=$!
./app/iphone_sim --bus "$WORK/usb.sock" --clip clip.h264 --width 240 --height 520 \
    --loops 0 $PHONE_OPTION 2>/dev/null &
phone=$!
for _ in $(seq 1 100); do
    [ -S "$WORK/usb.sock" ] && break
    sleep 0.05
done
OZRA_USB_SIMULATED_BUS="$WORK/usb.sock" ./app/ozracast &
program=$!
for _ in $(seq 1 600); do
    grep -q "showing notice $CODE" app/morvane_log.txt 2>/dev/null && break
    sleep 0.1
done
# The dialog's first paint.
sleep 1
import -window root -crop 910x550+0+0 "$OUT"
kill -TERM "$program"
kill -INT "$program" 2>/dev/null || true
wait "$program" || true
kill -TERM "$phone" 2>/dev/null || true
wait "$phone" || true
kill -TERM "$compositor" 2>/dev/null || true
INNER
chmod +x "$work/run.sh"
env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
    OZRA_REGISTRY_DIR="$work/registry" OZRA_IPC_NAMESPACE="shot-$$" WORK="$work" OUT="$out" \
    PHONE_OPTION="$phone_option" CODE="$code" \
    xvfb-run -a -s "-screen 0 1024x640x24" "$work/run.sh"
echo "notice screenshot: $out"
