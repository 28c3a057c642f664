#!/usr/bin/env bash
# Screenshot of the program's main window as a person sees it: the built
# ozracast in a private sandbox (its own HOME, configuration and IPC names),
# on a virtual X display, in the interface language with the given index of
# the language page (0 English, 1 simplified Chinese, 11 Arabic, ...).
#
#   tools/main_window_shot/main_window_shot.sh <build bin folder> <language index> <out.png>
#
# Needs xvfb-run and ImageMagick's import (both in scripts/debian-packages.txt).
set -euo pipefail
bin="$(cd "$1" && pwd)"
language="$2"
out="$(realpath -m "$3")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app" "$work/home/.config/Morvane" "$work/run" "$work/tmp" "$work/registry"
chmod 700 "$work/run"
cp "$bin/ozracast" "$work/app/"
cp -r "$bin/translations" "$work/app/"
printf '[Receivers]\ndiscovery=false\nandroidVideoPort=0\nandroidAudioPort=0\ndiscoveryHttpPort=0\n' \
    > "$work/app/ozracast.conf"
printf '[CacheInfo]\nlastlanguage=%s\n' "$language" > "$work/home/.config/Morvane/morvane.ini"

cat > "$work/run.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
cd "$WORK"
./app/ozracast &
program=$!
for _ in $(seq 1 300); do
    grep -q "1000 ms: phone-app link request" app/morvane_log.txt 2>/dev/null && break
    sleep 0.1
done
import -window root -crop 910x550+0+0 "$OUT"
kill -TERM "$program"
kill -INT "$program"
wait "$program" || true
INNER
chmod +x "$work/run.sh"
env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp" SDL_AUDIODRIVER=dummy \
    OZRA_REGISTRY_DIR="$work/registry" OZRA_IPC_NAMESPACE="shot-$$" WORK="$work" OUT="$out" \
    xvfb-run -a -s "-screen 0 1024x640x24" "$work/run.sh"
echo "main window screenshot: $out"
