// Key frames of the Android Wi-Fi encoder under load. Its thread runs on its
// own 30 ticks per second and forces an IDR picture whenever the source's
// sequence jumped between two ticks (a source frame it never took) or ticks
// were dropped because it was late; both clocks run at 30 fps without a
// common phase, so jitter alone can make jumps. Measured: IDR pictures per
// minute of the Android Wi-Fi member, against the frame-driven Android cable
// member under the same input (the peer, whose only key frames are the
// regular one in 60 and the first), each with the machine as it is and with
// one busy thread per processor added.
//
//   AndroidWifiIdrBench [seconds per run]

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "livestream/encoders/device/DeviceRtmpVideoEncoder.h"
#include "livestream/encoders/tests/support/LiveStreamTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
using livestream::testing::FramePtr;

struct Figures {
    double pictures = 0;
    double keyPackets = 0;
    double forced = 0;
    double sequenceJumps = 0;
    double ticksDropped = 0;
    double seconds = 0;
    double perMinute(double n) const { return seconds > 0 ? n * 60.0 / seconds : 0.0; }
};

// One busy thread per processor while alive.
class Load {
public:
    explicit Load(bool on) {
        if (!on) {
            return;
        }
        for (unsigned i = 0; i < std::thread::hardware_concurrency(); ++i) {
            threads_.emplace_back([this] {
                volatile double sink = 0;
                while (!stop_.load(std::memory_order_relaxed)) {
                    for (int k = 0; k < 10000; ++k) {
                        sink = sink + k * 0.5;
                    }
                }
            });
        }
    }
    ~Load() {
        stop_.store(true);
        for (auto& thread : threads_) {
            thread.join();
        }
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

template <livestream::DeviceSource S>
Figures run(const std::vector<FramePtr>& pictures, int seconds, bool loaded) {
    using Source = livestream::DeviceRtmpVideoSource<S>;
    using Encoder = livestream::DeviceRtmpVideoEncoder<S>;
    const TeskarStream::VideoEncodingParameters settings;
    Source::instance().start(settings, 1, false, nullptr);
    Encoder::instance().start(settings, 1, nullptr);
    const auto before = Encoder::instance().stats();
    Load load(loaded);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> gapMs(22, 44);
    const auto start = Clock::now();
    auto next = start;
    for (std::size_t k = 0; Clock::now() < start + std::chrono::seconds(seconds); ++k) {
        std::this_thread::sleep_until(next);
        Source::instance().submitFrame(pictures[k % pictures.size()].get());
        next += std::chrono::milliseconds(gapMs(random));
    }
    const auto after = Encoder::instance().stats();
    Figures figures;
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.pictures = static_cast<double>(after.picturesEncoded - before.picturesEncoded);
    figures.keyPackets = static_cast<double>(after.keyPacketsQueued - before.keyPacketsQueued);
    figures.forced = static_cast<double>(after.keyPicturesForced - before.keyPicturesForced);
    figures.sequenceJumps = static_cast<double>(after.sequenceJumps - before.sequenceJumps);
    figures.ticksDropped = static_cast<double>(after.ticksDropped - before.ticksDropped);
    Encoder::instance().stop();
    Source::instance().stop();
    return figures;
}

void print(const char* what, const Figures& f) {
    std::printf(
        "%-34s %6.1f pictures/s  %6.1f IDR/min  (forced %5.1f/min: %5.1f source jumps, "
        "%5.1f dropped ticks per min)\n",
        what, f.pictures / f.seconds, f.perMinute(f.keyPackets), f.perMinute(f.forced),
        f.perMinute(f.sequenceJumps), f.perMinute(f.ticksDropped));
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    std::vector<FramePtr> pictures;
    for (int i = 0; i < 30; ++i) {
        pictures.push_back(livestream::testing::makePicture(1080, 2340, i));
    }
    using livestream::DeviceSource;
    const Figures wifi = run<DeviceSource::AndroidWifi>(pictures, seconds, false);
    const Figures cable = run<DeviceSource::AndroidCable>(pictures, seconds, false);
    const Figures wifiLoaded = run<DeviceSource::AndroidWifi>(pictures, seconds, true);
    const Figures cableLoaded = run<DeviceSource::AndroidCable>(pictures, seconds, true);
    std::printf(
        "IDR pictures per minute, 1080x2340 phone pictures 22-44 ms apart, %d s per run "
        "(%u processors)\n",
        seconds, std::thread::hardware_concurrency());
    print("Android Wi-Fi (ours)", wifi);
    print("Android cable (peer)", cable);
    print("Android Wi-Fi (ours), loaded", wifiLoaded);
    print("Android cable (peer), loaded", cableLoaded);
    std::printf("ratio IDR/min: %.2fx, loaded %.2fx (the regular rate is 30/min)\n",
                cable.perMinute(cable.keyPackets) > 0
                    ? wifi.perMinute(wifi.keyPackets) / cable.perMinute(cable.keyPackets)
                    : 0.0,
                cableLoaded.perMinute(cableLoaded.keyPackets) > 0
                    ? wifiLoaded.perMinute(wifiLoaded.keyPackets) /
                          cableLoaded.perMinute(cableLoaded.keyPackets)
                    : 0.0);
    return 0;
}
