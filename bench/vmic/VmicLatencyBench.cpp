// Timing of the real mixer thread: the jitter of its 10 ms tick grid (p50 and
// p99 of the deviation of tick completions from the grid) and the latency
// from a push into the PCM queue to the block's arrival in the shared
// section, in buffered and in direct mode. The reference is the 10 ms tick.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "platform/audio/ScriptedAudioBackend.h"
#include "vmic/engine/MicEngine.h"

namespace {

using namespace vmic;
using Clock = std::chrono::steady_clock;

// Takes the vector by value because it sorts it. The index is cut down to a whole number: with 100
// values and p = 0.99, 0.99 * 99 = 98.01 picks index 98, the second largest. `p` must lie between
// 0 and 1.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

MicEngineOptions options() {
    MicEngineOptions o;
    o.audio = std::make_shared<platform::audio::ScriptedAudioBackend>();
    return o;
}

// Watches the tick counter from this thread for three seconds and stamps each change it sees. The
// stamps can lag a tick by the 50 us poll sleep, so that is about the finest deviation the figures
// can show.
void jitter() {
    MicEngine engine(options());
    engine.startMic(1);
    std::vector<double> stamps;
    std::uint64_t seen = engine.ticksDone();
    const auto end = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < end) {
        const std::uint64_t now = engine.ticksDone();
        // Two ticks between polls leave one stamp, so the gap reads as about 20000 us and counts
        // as a deviation of 10000.
        if (now != seen) {
            seen = now;
            stamps.push_back(
                std::chrono::duration<double, std::micro>(Clock::now().time_since_epoch()).count());
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    engine.startMic(0);
    std::vector<double> deviation;
    // Starts at 1 because each interval needs the stamp before it; with fewer than two stamps the
    // list stays empty and percentile() gives 0.
    for (std::size_t i = 1; i < stamps.size(); ++i) {
        // Early and late ticks count alike: intervals of 9880 and 10120 us both give 120.
        deviation.push_back(std::abs(stamps[i] - stamps[i - 1] - 10000.0));
    }
    std::printf(
        "tick grid jitter over %zu ticks: p50 %.0f us, p99 %.0f us (reference tick 10000 us)\n",
        deviation.size(), percentile(deviation, 0.5), percentile(deviation, 0.99));
}

void latency(int mode) {
    MicEngine engine(options());
    engine.setWorkingMode(mode);
    engine.startPcmPlaying(1);
    auto view = [&] {
        MicPcmQueueState state{};
        engine.getPcmQueueState(&state, sizeof state);
        return state;
    };
    std::vector<double> samples;
    // 960 samples are 480 stereo frames, 1920 bytes, or 10 ms at 48 kHz: one tick's worth.
    std::vector<std::int16_t> block(960, 1000);
    for (int i = 0; i < 100; ++i) {
        // Pauses of 3 to 9 ms in turn spread the pushes over the tick period, so the samples do
        // not all catch the same phase of it.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + i % 7));
        // Read before the push, so a block written straight after it still shows as a change.
        const std::uint64_t written = engine.blocksWritten();
        const auto pushed = Clock::now();
        engine.playPcm(block.data(), 1920);
        // Both conditions are needed: a new block alone may have been mixed without this push, and
        // an empty queue alone does not show that a block was written.
        while (engine.blocksWritten() == written || view().queueFrames != 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - pushed).count());
    }
    engine.startPcmPlaying(0);
    std::printf(
        "queue-to-section latency, %s mode: p50 %.0f us, p99 %.0f us (reference tick 10000 us)\n",
        mode == 0 ? "buffered" : "direct", percentile(samples, 0.5), percentile(samples, 0.99));
}

}  // namespace

int main() {
    // The process id keeps benches running at once apart. The variable is set before any engine
    // exists, as setenv() must not run while other threads may read the environment.
    const std::string ns = "vmiclat" + std::to_string(getpid());
    setenv("OZRA_IPC_NAMESPACE", ns.c_str(), 1);
    jitter();
    latency(MicWorkingModeBuffered);
    latency(MicWorkingModeDirect);
    return 0;
}
