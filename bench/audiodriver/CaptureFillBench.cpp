// bench_audiodriver_fill: the virtual microphone's capture path on a virtual
// clock, driven tick by tick as the 1 ms timer would.
//
// Prints:
//  - the cost of one 1 ms capture tick (position update, staging takes,
//    resampling, encoding) at 48000 Hz, 44100 Hz (FIR path) and 192000 Hz,
//    as wall time and as a share of the 1 ms real-time budget;
//  - the staging latency (section + staging ring) in buffered and direct
//    mode with a writer that delivers 10 ms blocks with 2 ms jitter;
//  - the silence frames inserted over a simulated hour with a writer clock
//    50 ppm slow (drift control and underrun debt at work).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include <unistd.h>

#include "audiodriver/DriverEntry.h"
#include "audiodriver/EndpointWaveStream.h"
#include "audiodriver/SectionBridge.h"
#include "platform/portdriver/DeviceHost.h"
#include "platform/portdriver/HighResTimer.h"
#include "platform/portdriver/PerformanceCounter.h"
#include "platform/shm/SharedSection.h"

namespace {

using namespace audiodriver;
namespace pd = platform::portdriver;
using vmic::SharedAudioHeader;

// Times are counted in nanoseconds of the virtual clock, so simulated time moves only when tick()
// advances it, however long the real work takes.
constexpr std::int64_t kSecond = 1000000000;
constexpr std::int64_t kMs = kSecond / 1000;

// The header's counters are plain 32-bit words in shared memory; this wraps one for a single
// atomic access without changing the layout.
std::atomic_ref<std::uint32_t> word(std::uint32_t& w) {
    return std::atomic_ref<std::uint32_t>(w);
}

// One complete capture setup: a shared section filled by a simulated writer, the bridge that
// drains it, and a driver host with one running capture stream. The constructor brings it up to
// Run and tick() then moves everything on by 1 ms in a fixed order, so no background thread
// decides when data arrives.
class Rig {
public:
    Rig(std::uint32_t rate, std::uint16_t bits, bool direct, double writerPpm, int jitterMs)
        : writerPpm_(writerPpm), jitterMs_(jitterMs) {
        // The process id and a counter give each rig its own section, so a later rig never opens
        // the ring of an earlier one.
        static int serial = 0;
        const std::string name =
            "bench_audiodriver_" + std::to_string(getpid()) + "_" + std::to_string(++serial);
        section_ = platform::SharedSection::createOrOpen("Global\\" + name, 96256).section;
        h_ = static_cast<SharedAudioHeader*>(section_->data());
        *h_ = SharedAudioHeader{};
        h_->magic = vmic::kSectionMagic;
        h_->version = 1;
        // The ring starts right behind a 256-byte header: 256 + 96000 = 96256 bytes in total.
        h_->headerSize = 256;
        h_->totalSize = 96256;
        h_->ringSize = 96000;
        // The section stays at 48000 Hz, 16-bit stereo whatever rate the stream is opened with;
        // the difference is what makes the capture path convert.
        h_->sampleRate = 48000;
        h_->channels = 2;
        h_->bitsPerSample = 16;
        h_->blockAlign = 4;
        h_->directMode = direct ? 1 : 0;
        h_->generation = 1;
        h_->active = 1;
        ring_ = reinterpret_cast<std::uint8_t*>(h_) + 256;
        bridge_ = std::make_unique<SectionBridge>(
            std::vector<std::string>{"\\BaseNamedObjects\\" + name});
        // With its own thread off, the bridge moves data only when tick() pumps it.
        bridge_->setThreadEnabled(false);
        EndpointWaveStream::useBridge(bridge_.get());
        host_.loadDriver(DriverEntry, "\\Registry\\Bench");
        host_.addDevice();
        host_.startDevice();
        // Bytes per stereo frame: 4 at 16 bits, 6 at 24 bits.
        const auto align = static_cast<std::uint16_t>(2 * bits / 8);
        pd::KsDataFormatWaveFormatExtensible f{};
        f.dataFormat = {104,
                        0,
                        0,
                        0,
                        pd::kKsDataFormatTypeAudio,
                        pd::kKsDataFormatSubtypePcm,
                        pd::kKsDataFormatSpecifierWaveFormatEx};
        f.waveFormatExt.format = {0xFFFE, 2, rate, rate * align, align, bits, 22};
        f.waveFormatExt.validBitsPerSample = bits;
        f.waveFormatExt.channelMask = 3;
        f.waveFormatExt.subFormat = pd::kKsDataFormatSubtypePcm;
        pd::IMiniportWaveRTStream* stream = nullptr;
        host_.openStream("WaveMicArray1", 1, true, &f, sizeof f, &stream);
        stream_ = dynamic_cast<EndpointWaveStream*>(stream);
        std::uint32_t offset = 0;
        std::uint32_t cache = 0;
        // Asks for 10 ms of the stream's format: 441 * 4 = 1764 bytes at 44100 Hz, 1920 * 6 =
        // 11520 at 192000 Hz with 24 bits. The destructor hands the resulting mdl_ and size_ back.
        stream_->allocateBufferWithNotification(1, rate / 100 * align, &mdl_, &size_, &offset,
                                                &cache);
        // Puts 30 ms (5760 bytes) in the ring before the stream runs, as a cushion against late
        // blocks.
        for (int i = 0; i < 3; ++i) {
            writeBlock();
        }
        stream_->setState(pd::KsState::Acquire);
        stream_->setState(pd::KsState::Pause);
        stream_->setState(pd::KsState::Run);
        // The next block falls due 10 ms after the start, on the tenth tick, continuing the grid
        // behind the preloaded blocks.
        nominal_ = clock_.now() + 10 * kMs;
    }
    // Teardown runs in reverse: stream, device, driver, then bridge. The driver side holds a raw
    // pointer to the bridge, so it is cleared here, before bridge_ is destroyed with the members.
    ~Rig() {
        stream_->setState(pd::KsState::Stop);
        stream_->freeBufferWithNotification(mdl_, size_);
        stream_->release();
        host_.removeDevice();
        host_.unloadDriver();
        bridge_->shutdownBridge();
        EndpointWaveStream::useBridge(nullptr);
    }

    // One millisecond: the writer and the bridge thread do their part, then
    // the timer fires. Returns the wall time of the timer's work.
    std::chrono::nanoseconds tick() {
        clock_.advance(kMs);
        ++ms_;
        // Blocks are due on a nominal 10 ms grid (stretched by the writer's
        // clock error); each one arrives up to jitterMs late.
        while (clock_.now() >= nominal_ + lateness_) {
            writeBlock();
            // The grid moves by the period alone, without the lateness, so jitter never adds up.
            // At 50 ppm a period is 10000500 ns: the second block is due at 20.0005 ms and, with
            // no lateness, is seen on tick 21.
            nominal_ += static_cast<std::int64_t>(10 * kMs * (1.0 + writerPpm_ * 1e-6));
            std::uniform_int_distribution<int> jitter(0, jitterMs_);
            lateness_ = jitter(random_) * kMs;
        }
        // Pumping comes after the writer, so a block arriving on tick 10 can be taken in the same
        // tick, and before the start time is read, so its cost stays out of the result.
        if (ms_ % 5 == 0) {
            bridge_->pumpSection(0);
        }
        const auto start = std::chrono::steady_clock::now();
        pd::HighResTimer::fireArmedTimers();
        return std::chrono::steady_clock::now() - start;
    }
    // Converts at the section's 192 bytes per ms (48 frames of 4 bytes), so 5760 bytes count as 30
    // ms.
    double levelMs() const {
        const std::int32_t section = static_cast<std::int32_t>(word(h_->filledBytes).load());
        return (section + bridge_->snapshot().stagingFill) / 192.0;
    }
    std::uint64_t underrunFrames() const { return bridge_->snapshot().underrunBytes / 4; }

private:
    void writeBlock() {
        std::uint32_t pos = word(h_->writeOffset).load();
        const std::uint32_t filled = word(h_->filledBytes).load();
        // A full block is 480 frames, or 10 ms. When less room is left the block is cut short,
        // down to nothing on a full ring, so unread data is not overwritten.
        const std::uint32_t bytes = std::min<std::uint32_t>(1920, 96000 - filled);
        for (std::uint32_t i = 0; i < bytes; i += 4) {
            // A ramp in steps of 7, the same in both channels, masked to 0..16383 so it fits a
            // signed sample: frame 2340 gives 16380, frame 2341 wraps to 3.
            const auto v = static_cast<std::int16_t>((frame_++ * 7) & 0x3FFF);
            std::memcpy(ring_ + pos, &v, 2);
            std::memcpy(ring_ + pos + 2, &v, 2);
            pos = (pos + 4) % 96000;
        }
        // The samples are in place before the offset and fill level are published, so a reader
        // that sees the higher level finds the data there. The level is added to, not stored, to
        // keep any decrease made since it was read.
        word(h_->writeOffset).store(pos);
        word(h_->filledBytes).fetch_add(bytes);
        word(h_->changeCounter).fetch_add(1);
    }

    // Declared first, the clock is built before the section, bridge and host, and destroyed after
    // them.
    pd::VirtualPerformanceCounter clock_{kSecond, kSecond};
    std::unique_ptr<platform::SharedSection> section_;
    SharedAudioHeader* h_ = nullptr;
    std::uint8_t* ring_ = nullptr;
    std::unique_ptr<SectionBridge> bridge_;
    pd::DeviceHost host_;
    EndpointWaveStream* stream_ = nullptr;
    pd::Mdl* mdl_ = nullptr;
    std::uint32_t size_ = 0;
    double writerPpm_;
    int jitterMs_;
    // The fixed seed gives the same jitter sequence in each run, which keeps results comparable.
    std::mt19937 random_{1234};
    std::int64_t nominal_ = 0;
    std::int64_t lateness_ = 0;
    std::int64_t ms_ = 0;
    std::uint32_t frame_ = 0;
};

void fillCost(std::uint32_t rate, std::uint16_t bits, const char* label) {
    Rig rig(rate, bits, false, 0, 0);
    // These 200 ticks are left out of the mean, so start-up work and cold caches do not weigh on
    // it.
    for (int i = 0; i < 200; ++i) {
        rig.tick();
    }
    constexpr int kTicks = 20000;
    std::chrono::nanoseconds total{0};
    for (int i = 0; i < kTicks; ++i) {
        total += rig.tick();
    }
    const double us = std::chrono::duration<double, std::micro>(total).count() / kTicks;
    // The budget is 1000 us, so the percentage is us / 1000 * 100: 2.5 us prints as 0.25%.
    std::printf("fill per 1 ms tick, %-22s %8.2f us  (%5.2f%% of the 1 ms budget)\n", label, us,
                us / 10.0);
}

void latency(bool direct) {
    Rig rig(48000, 16, direct, 0, 2);
    double sum = 0;
    double worst = 0;
    constexpr int kTicks = 60000;
    for (int i = 0; i < kTicks; ++i) {
        rig.tick();
        // Sampled after the timer has fired, so it shows what is left once this tick has taken its
        // share. The start-up cushion counts too, as there is no warm-up here.
        const double level = rig.levelMs();
        sum += level;
        worst = std::max(worst, level);
    }
    std::printf(
        "staging latency %-8s (2 ms writer jitter, 60 s): mean %6.2f ms, max %6.2f ms, "
        "silence %llu frames\n",
        direct ? "direct" : "buffered", sum / kTicks, worst,
        static_cast<unsigned long long>(rig.underrunFrames()));
}

// Over 3600 s, 50 ppm leaves the writer 180 ms, or 8640 frames, short. That is far more than the
// 30 ms cushion, so the shortfall has to show up in how the capture path copes.
void simulatedHour() {
    Rig rig(48000, 16, false, 50, 1);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3600 * 1000; ++i) {
        rig.tick();
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "simulated hour (48 kHz, writer 50 ppm slow, 1 ms jitter): %llu silence frames "
        "(%.1f ms), level now %.2f ms, %.1f s of wall time\n",
        static_cast<unsigned long long>(rig.underrunFrames()), rig.underrunFrames() / 48.0,
        rig.levelMs(), wall);
}

}  // namespace

int main(int argc, char** argv) {
    // Set before the first rig creates its section; the process id keeps parallel runs apart.
    setenv("OZRA_IPC_NAMESPACE", ("bench" + std::to_string(getpid())).c_str(), 1);
    // Must come before any stream starts, since tick() fires the timers itself and measures that
    // call.
    pd::HighResTimer::setManualMode(true);
    fillCost(48000, 16, "48000 Hz 16-bit:");
    fillCost(44100, 16, "44100 Hz 16-bit (FIR):");
    fillCost(192000, 24, "192000 Hz 24-bit:");
    latency(false);
    latency(true);
    if (argc > 1 && std::string(argv[1]) == "--quick") {
        return 0;
    }
    simulatedHour();
    return 0;
}
