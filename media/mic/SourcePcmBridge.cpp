#include "media/mic/SourcePcmBridge.h"

#include <chrono>
#include <climits>
#include <vector>

#include <pthread.h>

#include "media/mic/SourcePcmConverter.h"

namespace media {

namespace {
constexpr auto kVirtualMic = SourcePcmConsumer::VirtualMicrophone;
// An empty slot is waited on: a write wakes the worker at once, and so does
// stop() (it disables the slot). The limit only bounds a wait nothing ends.
constexpr auto kIdleWait = std::chrono::milliseconds(100);
}  // namespace

SourcePcmBridge& SourcePcmBridge::instance() {
    static SourcePcmBridge bridge(SourcePcmHub::instance(), kMorvaneMicLibraryName);
    return bridge;
}

SourcePcmBridge::SourcePcmBridge(SourcePcmHub& hub, std::string libraryPath)
    : hub_(hub), libraryPath_(std::move(libraryPath)) {
}

SourcePcmBridge::~SourcePcmBridge() {
    {
        std::lock_guard lock(stateMutex_);
        stopLocked();
    }
    binding_.unload();
}

std::string SourcePcmBridge::lastError() const {
    std::lock_guard lock(errorMutex_);
    return lastError_;
}

void SourcePcmBridge::setError(std::string text) {
    std::lock_guard lock(errorMutex_);
    lastError_ = std::move(text);
}

bool SourcePcmBridge::isRunning() const {
    std::lock_guard lock(stateMutex_);
    return running_;
}

bool SourcePcmBridge::start() {
    // A scoped lock: every early return below releases the state mutex.
    std::lock_guard lock(stateMutex_);
    if (running_) {
        return true;
    }
    setError({});
    const std::uint32_t loaded = binding_.load(libraryPath_);
    const MicBridgeExports& api = binding_.exports();
    if (loaded != 0 || api.startSystemAudioPlaying == nullptr ||
        api.playSystemAudioToMorvaneMic == nullptr) {
        setError("load MorvaneMic.dll for source PCM bridge");
        return false;
    }
    const int result = api.startSystemAudioPlaying(1);
    if (result != 0) {
        const int hr = api.morvaneMicGetLastError != nullptr ? api.morvaneMicGetLastError() : 0;
        setError("start MorvaneMic source PCM input, ret=" + std::to_string(result) +
                 ", hr=" + std::to_string(hr));
        return false;
    }
    systemAudioStarted_ = true;
    stopRequested_.store(false);
    try {
        worker_ = std::thread([this] { run(); });
    } catch (const std::exception& e) {
        hub_.setConsumerEnabled(kVirtualMic, false);
        api.startSystemAudioPlaying(0);
        systemAudioStarted_ = false;
        setError(std::string("start virtual microphone PCM worker: ") + e.what());
        return false;
    }
    running_ = true;
    return true;
}

void SourcePcmBridge::stop() {
    std::lock_guard lock(stateMutex_);
    stopLocked();
}

void SourcePcmBridge::stopLocked() {
    stopRequested_.store(true);
    hub_.setConsumerEnabled(kVirtualMic, false);
    if (worker_.joinable()) {
        // Joining from the worker itself throws resource_deadlock_would_occur.
        worker_.join();
        worker_ = std::thread();
    }
    if (systemAudioStarted_ && binding_.isLoaded()) {
        binding_.exports().startSystemAudioPlaying(0);
    }
    systemAudioStarted_ = false;
    running_ = false;
}

void SourcePcmBridge::run() {
    pthread_setname_np(pthread_self(), "mic-bridge");
    hub_.setConsumerEnabled(kVirtualMic, true);
    std::vector<std::int16_t> block(kSourcePcmBlockSamples);
    SourcePcmConverter converter;
    const MicBridgeExports& api = binding_.exports();
    while (!stopRequested_.load()) {
        SourcePcmBlockHeader header;
        if (!hub_.read(kVirtualMic, block.data(), block.size(), &header)) {
            hub_.waitForBlock(kVirtualMic, kIdleWait);
            continue;
        }
        if (header.sessionToken == 0 || header.sessionToken != hub_.currentSession()) {
            droppedStale_.fetch_add(1);
            continue;
        }
        const std::int16_t* samples = nullptr;
        std::uint32_t frames = 0;
        std::string error;
        if (!converter.convert(block.data(), header.frames, header.sampleRate, header.channels,
                               &samples, &frames, error)) {
            setError(std::move(error));
            continue;
        }
        if (frames == 0) {
            continue;
        }
        const std::uint64_t bytes = std::uint64_t{frames} * 4;
        if (bytes > static_cast<std::uint64_t>(INT_MAX)) {
            setError("virtual microphone PCM block is too large");
            continue;
        }
        const int result = api.playSystemAudioToMorvaneMic(samples, static_cast<int>(bytes));
        if (result != 0) {
            setError("push source PCM to virtual microphone, ret=" + std::to_string(result));
            continue;
        }
        deliveredFrames_.fetch_add(frames);
    }
    converter.reset();
    hub_.setConsumerEnabled(kVirtualMic, false);
}

}  // namespace media
