#!/usr/bin/env bash
# Screenshots of the real program during a phone cast, as a person sees it:
# the built ozracast in a private sandbox on its own Xvfb screen (1600 x 1000),
# without a compositing manager and with xcompmgr, a phone simulated by
# phone_sim.py, the windows opened with xdotool clicks.
#
#   tools/screenshots/cast_screenshots.sh <build bin folder> <out folder> [language index...]
#
# Default languages: 0 English, 1 simplified Chinese, 15 German, 11 Arabic.
# Per language and mode (plain, composited) it writes <word>-<mode>-<view>.png:
# main, main-menu, main-menu-closed, settings-1..5, settings-closed,
# preview-portrait, preview-camera-on, preview-speaker, preview-tools-menu,
# preview-microphone, preview-menu, push-dialog, preview-fullscreen,
# preview-landscape, local-media. Needs Xvfb, xcompmgr, xdotool, xwininfo, ImageMagick's import
# and ffmpeg (scripts/debian-packages.txt).
set -euo pipefail
bin="$(cd "$1" && pwd)"
out="$(realpath -m "$2")"
shift 2
languages=("$@")
[ ${#languages[@]} -gt 0 ] || languages=(0 1 15 11)
words=([0]=English [1]=Chinese [15]=German [11]=Arabic)
mkdir -p "$out"
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    sleep 1
    for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

ffmpeg -v error -y -f lavfi -i testsrc2=size=720x1280:rate=10 -t 20 -c:v libx264 \
    -profile:v baseline -g 10 -bf 0 -pix_fmt yuv420p "$work/portrait.h264"
ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=10 -t 20 -c:v libx264 \
    -profile:v baseline -g 10 -bf 0 -pix_fmt yuv420p "$work/landscape.h264"
ffmpeg -v error -y -f lavfi -i sine=frequency=1000:sample_rate=44100:duration=20 -ac 2 \
    -c:a aac "$work/tone.aac"
ffmpeg -v error -y -f lavfi -i testsrc=size=1280x720:rate=25 -f lavfi \
    -i sine=frequency=440:sample_rate=48000 -t 60 -c:v libx264 -pix_fmt yuv420p -c:a aac \
    "$work/local.mp4"

display=""
start_screen() {
    local fd_file="$work/display"
    Xvfb -displayfd 1 -screen 0 1600x1000x24 -nolisten tcp >"$fd_file" 2>/dev/null &
    pids+=($!)
    for _ in $(seq 1 100); do [ -s "$fd_file" ] && break; sleep 0.1; done
    display=":$(head -n1 "$fd_file")"
}
x() { DISPLAY="$display" "$@"; }
# The frame "x y w h" of the newest shown window named exactly $1.
frame_of() {
    local id
    id="$(x xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n1)" || true
    [ -n "$id" ] || return 1
    x xwininfo -id "$id" | awk '/Absolute upper-left X/{a=$NF}/Absolute upper-left Y/{b=$NF}
        /Width:/{c=$NF}/Height:/{d=$NF}END{print a, b, c, d}'
}
shot() {  # shot <file> <x> <y> <w> <h>
    x import -window root -crop "${4}x${5}+${2}+${3}" +repage -colors 256 "PNG8:$1"
}
wait_for() {  # wait_for <window name> -> frame
    local f
    for _ in $(seq 1 100); do
        if f="$(frame_of "$1")" && [ "$(echo "$f" | awk '{print $3}')" -gt 1 ]; then
            echo "$f"
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# The frame "x y w h" of the shown window named exactly $1 other than window
# $2, once there is one (the preview beside the main window of that name).
wait_for_other() {
    local id
    for _ in $(seq 1 150); do
        for id in $(x xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
            [ "$id" = "$2" ] && continue
            x xwininfo -id "$id" | awk '/Absolute upper-left X/{a=$NF}/Absolute upper-left Y/{b=$NF}
                /Width:/{c=$NF}/Height:/{d=$NF}END{print a, b, c, d}'
            return 0
        done
        sleep 0.2
    done
    return 1
}

run_language() {
    local lang=$1 mode=$2 word="${words[$1]:-lang$1}-$2" sandbox="$work/s-$1-$2"
    mkdir -p "$sandbox/app" "$sandbox/home/.config/Morvane" "$sandbox/run" "$sandbox/tmp" \
        "$sandbox/registry" "$sandbox/data"
    chmod 700 "$sandbox/run"
    cp "$bin/ozracast" "$sandbox/app/"
    cp -r "$bin/translations" "$sandbox/app/"
    local vport=$((30000 + RANDOM % 20000)) aport
    aport=$((vport + 1))
    printf '[Receivers]\ndiscovery=false\nandroidVideoPort=%s\nandroidAudioPort=%s\ndiscoveryHttpPort=0\n' \
        "$vport" "$aport" >"$sandbox/app/ozracast.conf"
    printf '[FormatInfo]\nvcamName=Morvane\nvcamDefaultStatus=false\nfps=30\nresolution=1080\ntipWhenClose=false\npinTopCkbx=false\nwifiCast=720P\n[CacheInfo]\nlastlanguage=%s\nmicIndex=-1\nspeakerVolume=50\nmicVolume=50\nnoiseVolume=50\naudioSceneMode=0\n[UserInfo]\nemail=shot@example.test\nuserid=u-shot\ntoken=tok-shot-0001\n' \
        "$lang" >"$sandbox/home/.config/Morvane/morvane.ini"
    launch() {
        (cd "$sandbox" && exec env -i PATH="$PATH" HOME="$sandbox/home" \
            XDG_CONFIG_HOME="$sandbox/home/.config" XDG_DATA_HOME="$sandbox/data" \
            XDG_RUNTIME_DIR="$sandbox/run" TMPDIR="$sandbox/tmp" SDL_AUDIODRIVER=disk \
            SDL_DISKAUDIOFILE="$sandbox/speaker.raw" OZRA_REGISTRY_DIR="$sandbox/registry" \
            OZRA_IPC_NAMESPACE="shots-$lang-$mode-$$" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
            ./app/ozracast "$@" >/dev/null 2>&1) &
        program=$!
        pids+=($program)
    }
    local program rtl=0
    [ "$lang" = 11 ] && rtl=1
    launch
    local f
    f="$(wait_for Morvane)"
    local main_id
    main_id="$(x xdotool search --onlyvisible --name '^Morvane$' 2>/dev/null | head -n1)"
    sleep 1
    shot "$out/$word-main.png" 0 0 900 540
    # The title bar's menu open, then closed again (nothing of it may stay).
    local bx=796
    [ $rtl = 1 ] && bx=95
    x xdotool mousemove $bx 25 click 1
    sleep 0.8
    shot "$out/$word-main-menu.png" 0 0 1000 600
    x xdotool key Escape
    sleep 1
    shot "$out/$word-main-menu-closed.png" 0 0 1000 600
    # Settings: the title bar's menu, its first row, then each page.
    x xdotool mousemove $bx 25 click 1
    sleep 0.5
    x xdotool mousemove $((bx + 10)) 52 click 1
    sleep 1
    # The settings window: the shown window of its size.
    local sx=0 sy=0 id
    for id in $(x xdotool search --onlyvisible --name "" 2>/dev/null); do
        read -r wx wy ww wh < <(x xwininfo -id "$id" | awk '/Absolute upper-left X/{a=$NF}
            /Absolute upper-left Y/{b=$NF}/Width:/{c=$NF}/Height:/{d=$NF}END{print a, b, c, d}')
        if [ "$ww" = 461 ] && [ "$wh" = 330 ]; then
            sx=$wx
            sy=$wy
        fi
    done
    for page in 1 2 3 4 5; do
        local lx=$((sx + 10 + 78))
        [ $rtl = 1 ] && lx=$((sx + 10 + 441 - 78))
        x xdotool mousemove $lx $((sy + 10 + 40 + 20 + 40 * (page - 1))) click 1
        sleep 0.6
        shot "$out/$word-settings-$page.png" "$sx" "$sy" 461 330
    done
    # Closed by its close button: nothing of it may stay over the main window.
    local cx=$((sx + 420))
    [ $rtl = 1 ] && cx=$((sx + 41))
    x xdotool mousemove $cx $((sy + 20)) click 1
    sleep 1
    shot "$out/$word-settings-closed.png" 0 0 1000 600
    # A portrait phone.
    python3 "$bin/phone_sim.py" --video-port $vport --audio-port $aport --width 720 \
        --height 1280 --fps 10 --hold-ms 600000 --video "$work/portrait.h264" \
        --audio "$work/tone.aac" >/dev/null 2>&1 &
    local phone=$!
    pids+=($phone)
    read -r px py pw ph < <(wait_for_other Morvane "$main_id")
    sleep 3
    read -r px py pw ph < <(wait_for_other Morvane "$main_id")
    shot "$out/$word-preview-portrait.png" "$px" "$py" "$pw" "$ph"
    # The camera switched on from the badge's camera end (its red dot beside
    # the tier word), then off again.
    local camx=14
    [ $rtl = 1 ] && camx=$((pw - 14))
    x xdotool mousemove $((px + camx)) $((py + 17)) click 1
    sleep 1
    x xdotool mousemove $((px + pw / 2)) $((py + 300))
    sleep 0.5
    shot "$out/$word-preview-camera-on.png" "$px" "$py" "$pw" 80
    x xdotool mousemove $((px + camx)) $((py + 17)) click 1
    sleep 0.5
    # The speaker pop-up and the tools menu of the title bar, whose icons
    # keep their distance from the window's end (mirrored in a right-to-left
    # language).
    local speakerx=$((pw - 141)) toolsx=$((pw - 91)) micx=$((pw - 166))
    [ $rtl = 1 ] && speakerx=141 && toolsx=91 && micx=166
    x xdotool mousemove $((px + speakerx)) $((py + 17)) click 1
    sleep 0.8
    shot "$out/$word-preview-speaker.png" "$px" "$py" "$pw" 200
    x xdotool key Escape || true
    sleep 0.5
    x xdotool mousemove $((px + toolsx)) $((py + 17)) click 1
    sleep 0.8
    local tx=$((px - 200))
    [ $tx -lt 0 ] && tx=0
    shot "$out/$word-preview-tools-menu.png" $tx "$py" $((pw + 400)) 400
    x xdotool key Escape || true
    sleep 0.5
    # The microphone pop-up.
    x xdotool mousemove $((px + micx)) $((py + 17)) click 1
    sleep 0.8
    shot "$out/$word-preview-microphone.png" "$px" "$py" "$pw" 200
    x xdotool key Escape || true
    sleep 0.5
    # The push dialog from the right-click menu's push row.
    x xdotool mousemove $((px + 40)) $((py + 60)) click 3
    sleep 0.8
    shot "$out/$word-preview-menu.png" "$px" "$py" "$pw" 420
    x xdotool mousemove $((px + 90)) $((py + 60 + 5 + 5 * 32 + 16)) click 1
    sleep 1.5
    shot "$out/$word-push-dialog.png" 0 0 1600 1000
    x xdotool key Escape || true
    sleep 0.5
    # Full screen: a double click on the picture.
    x xdotool mousemove $((px + 60)) $((py + ph / 2)) click --repeat 2 --delay 80 1
    sleep 1.5
    shot "$out/$word-preview-fullscreen.png" 0 0 1600 1000
    x xdotool key Escape || true
    kill "$phone" 2>/dev/null || true
    sleep 3
    python3 "$bin/phone_sim.py" --video-port $vport --audio-port $aport --width 1280 \
        --height 720 --fps 10 --hold-ms 600000 --video "$work/landscape.h264" \
        --audio "$work/tone.aac" >/dev/null 2>&1 &
    phone=$!
    pids+=($phone)
    sleep 6
    if read -r px py pw ph < <(wait_for_other Morvane "$main_id"); then
        shot "$out/$word-preview-landscape.png" "$px" "$py" "$pw" "$ph"
    fi
    kill "$phone" 2>/dev/null || true
    kill "$program" 2>/dev/null || true
    sleep 2
    kill -9 "$program" 2>/dev/null || true
    # Local media from the command line.
    launch "$work/local.mp4"
    sleep 8
    if read -r px py pw ph < <(frame_of Morvane); then
        shot "$out/$word-local-media.png" "$px" "$py" "$pw" "$ph"
    fi
    kill "$program" 2>/dev/null || true
    sleep 2
    kill -9 "$program" 2>/dev/null || true
}

for mode in plain composited; do
    start_screen
    if [ $mode = composited ]; then
        DISPLAY="$display" xcompmgr >/dev/null 2>&1 &
        pids+=($!)
        sleep 0.5
    fi
    for lang in "${languages[@]}"; do
        run_language "$lang" "$mode"
    done
done
echo "screenshots in $out"
