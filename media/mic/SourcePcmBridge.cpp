/*
 * Feeds PCM blocks from the hub to the microphone library while the bridge runs. start() loads the
 * library, switches its input on and then registers takeBlock(), which passes each block to
 * deliver() for conversion and pushing. Stopping runs the other way: the slot is disabled first,
 * and only then are the converter and the input touched. Failures in delivery are recorded as text
 * and do not end the run; the next block is tried again.
 */
#include "media/mic/SourcePcmBridge.h"

#include <climits>

namespace media {

namespace {
constexpr auto kVirtualMic = SourcePcmConsumer::VirtualMicrophone;
}  // namespace

SourcePcmBridge& SourcePcmBridge::instance() {
    static SourcePcmBridge bridge(SourcePcmHub::instance(), kMorvaneMicLibraryName);
    return bridge;
}

SourcePcmBridge::SourcePcmBridge(SourcePcmHub& hub, std::string libraryPath)
    : hub_(hub), libraryPath_(std::move(libraryPath)) {
}

// The slot must be disabled before the library is unloaded, as a delivery calls straight into it.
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

// Errors have their own mutex because deliver() reports them too. stopLocked() waits for a running
// delivery while stateMutex_ is held, so taking that mutex in a delivery would deadlock.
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
    // After a stop() the library is still bound, so a restart gets 0 here without loading again.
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
    // Enables the slot (its backlog discarded): from the next write on, the
    // blocks come to deliver().
    hub_.setDirectReader(kVirtualMic, &SourcePcmBridge::takeBlock, this);
    running_ = true;
    return true;
}

void SourcePcmBridge::stop() {
    std::lock_guard lock(stateMutex_);
    stopLocked();
}

void SourcePcmBridge::stopLocked() {
    // Waits for a delivery in progress (the hub's lock); none starts after.
    hub_.setConsumerEnabled(kVirtualMic, false);
    // Dropping the resampler state keeps the tail of this run out of the next one.
    converter_.reset();
    if (systemAudioStarted_ && binding_.isLoaded()) {
        binding_.exports().startSystemAudioPlaying(0);
    }
    systemAudioStarted_ = false;
    running_ = false;
}

void SourcePcmBridge::takeBlock(void* context, const SourcePcmBlockHeader& header,
                                const std::int16_t* samples) {
    static_cast<SourcePcmBridge*>(context)->deliver(header, samples);
}

void SourcePcmBridge::deliver(const SourcePcmBlockHeader& header, const std::int16_t* samples) {
    // The hub hands over only blocks of its current session.
    const std::int16_t* converted = nullptr;
    std::uint32_t frames = 0;
    std::string error;
    if (!converter_.convert(samples, header.frames, header.sampleRate, header.channels, &converted,
                            &frames, error)) {
        setError(std::move(error));
        return;
    }
    // Not an error: the resampler may hold back a short block and return it with later ones.
    if (frames == 0) {
        return;
    }
    // Two channels of two bytes make 4 bytes a frame, so 480 frames are 1920 bytes. The 64-bit
    // product is checked before it is narrowed to the int the library takes.
    const std::uint64_t bytes = std::uint64_t{frames} * 4;
    if (bytes > static_cast<std::uint64_t>(INT_MAX)) {
        setError("virtual microphone PCM block is too large");
        return;
    }
    const int result =
        binding_.exports().playSystemAudioToMorvaneMic(converted, static_cast<int>(bytes));
    if (result != 0) {
        setError("push source PCM to virtual microphone, ret=" + std::to_string(result));
        return;
    }
    // Counts only frames the library accepted, and runs on across restarts.
    deliveredFrames_.fetch_add(frames, std::memory_order_relaxed);
}

}  // namespace media
