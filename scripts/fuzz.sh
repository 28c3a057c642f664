#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (FUZZ_SECONDS, default 10) on a copy of its seed corpus, FUZZ_JOBS (default:
# the number of processors) at once. Fails on a finding; the crashing input
# is left in build/fuzz/findings/.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${FUZZ_SECONDS:-10}"
cd "$top"

# target  seed corpus (relative to the repository; "-" for none)
targets=(
    "AirplayRequestFuzz airplay/tests/fuzz/corpus/request"
    "AirplayMirrorPacketFuzz airplay/tests/fuzz/corpus/mirror"
    "AirplayAudioPacketFuzz airplay/tests/fuzz/corpus/audio"
    "MdnsQueryFuzz mdns/tests/fuzz/corpus/mdns_query"
    "PipeCommandFuzz mdns/tests/fuzz/corpus/pipe_command"
    "AudioDriverFormatFuzz audiodriver/tests/fuzz/corpus/format_request"
    "AndroidCastPacketFuzz receivers/framing/tests/fuzz/corpus/android_cast_packet"
    "QtCaptureFuzz receivers/qtcapture/tests/fuzz/corpus/qtcapture"
    "VcamBmpFuzz vcam/tests/fuzz/corpus/bmp"
    "LocalMediaProbeFuzz localmedia/probe/tests/fuzz/corpus/media"
    "StoredPresetsFuzz livestream/publisher/tests/fuzz/corpus/stored_presets"
    "LauncherArgumentsFuzz launcher/tests/fuzz/corpus/arguments"
    "ProcTextFuzz platform/process/tests/fuzz/corpus/proc_text"
    "DefaultRouteFuzz platform/net/tests/fuzz/corpus/route"
    "SupportReplyFuzz shell/support/tests/fuzz/corpus/support_reply"
    "SsdpFuzz receivers/ssdp/tests/fuzz/corpus/ssdp"
    "SettingsFileFuzz shell/tests/fuzz/corpus/settings_file"
    "AccountServiceReplyFuzz account/tests/fuzz/corpus/service_reply"
)

names=()
for entry in "${targets[@]}"; do
    names+=("${entry%% *}")
done
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target "${names[@]}"

# Undefined behaviour ends the run like a memory error does.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
findings="$top/build/fuzz/findings"
mkdir -p "$findings"
# One run per target, as many at once as there are processors (FUZZ_JOBS).
run_one() {
    local name="$1" seeds="$2" work
    work="$(mktemp -d)"
    local dirs=("$work")
    if [ "$seeds" != "-" ]; then
        dirs+=("$top/$seeds")
    fi
    echo "fuzz: $name for ${seconds}s"
    local status=0
    "$top/build/fuzz/bin/$name" -max_total_time="$seconds" -rss_limit_mb=2048 \
        -artifact_prefix="$findings/$name-" -print_final_stats=0 "${dirs[@]}" \
        >"$work.log" 2>&1 || status=1
    if [ "$status" != 0 ]; then
        tail -40 "$work.log"
        echo "fuzz: $name found a failure (input in $findings)"
    fi
    rm -rf "$work" "$work.log"
    return "$status"
}
jobs_max="${FUZZ_JOBS:-$(nproc)}"
running=0
failed=0
for entry in "${targets[@]}"; do
    if [ "$running" -ge "$jobs_max" ]; then
        wait -n || failed=1
        running=$((running - 1))
    fi
    [ "$failed" = 0 ] || break
    run_one "${entry%% *}" "${entry#* }" &
    running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done
if [ "$failed" != 0 ]; then
    exit 1
fi
echo "fuzz: all targets ran without a finding"
