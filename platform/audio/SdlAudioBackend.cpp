/*
 * Plays and records sound through SDL, moving audio between SDL's callback thread and a consumer
 * or feeder thread. On capture, the callback copies each block into a ring of slots, and the
 * consumer waits, borrows the oldest slot and releases it. On render, the feeder fills a staging
 * buffer, release copies that into a byte ring, and the callback drains the ring. Each stream
 * guards its ring with one mutex, and the callback signals a condition variable after its work. A
 * stream must be opened before it is started, and it holds a shared reference to the audio
 * subsystem, so it may outlive the backend that opened it.
 */
#include "platform/audio/SdlAudioBackend.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <vector>

#include <SDL.h>

namespace platform::audio {

// Holds SDL's audio subsystem initialised while it lives.
class SdlAudioSubsystem {
public:
    // SDL counts initialisations per subsystem, so only a successful init is paired with a quit. A
    // failed object leaves the count alone when it is destroyed.
    SdlAudioSubsystem() : ok_(SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {}
    ~SdlAudioSubsystem() {
        if (ok_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    SdlAudioSubsystem(const SdlAudioSubsystem&) = delete;
    SdlAudioSubsystem& operator=(const SdlAudioSubsystem&) = delete;
    bool ok() const { return ok_; }

private:
    const bool ok_;
};

namespace {

// At 480 frames per packet and 48 kHz, 32 slots hold 320 ms of audio before packets are dropped.
constexpr std::size_t kCaptureSlots = 32;

// Only the rate and channel count are taken from the device. The open calls do not allow a format
// change, so SDL converts and the samples stay 32-bit float.
AudioFormat floatFormat(const SDL_AudioSpec& device) {
    return AudioFormat::make(SampleEncoding::Float, device.freq, device.channels, 32);
}

// SDL opens its default device when given a null name, so an empty id selects the default. The
// pointer belongs to the endpoint and is valid only while that string is unchanged.
const char* deviceName(const EndpointInfo& endpoint) {
    return endpoint.id.empty() ? nullptr : endpoint.id.c_str();
}

// ---- capture ----

class SdlCaptureStream : public CaptureStream {
public:
    explicit SdlCaptureStream(std::shared_ptr<SdlAudioSubsystem> subsystem)
        : subsystem_(std::move(subsystem)) {}
    // The device is closed before any member is destroyed, because the callback uses the slots,
    // the mutex and the condition variable through a raw pointer to this object.
    ~SdlCaptureStream() override { close(); }

    AudioResult open(const EndpointInfo& endpoint) {
        SDL_AudioSpec desired{};
        desired.freq = 48000;
        desired.format = AUDIO_F32SYS;
        desired.channels = 2;
        desired.samples = 480;
        desired.callback = &SdlCaptureStream::callback;
        desired.userdata = this;
        SDL_AudioSpec obtained{};
        // SDL opens the device paused, so the callback does not run until start(). That leaves
        // time to set the format and size the slots below without the lock.
        device_ =
            SDL_OpenAudioDevice(deviceName(endpoint), 1, &desired, &obtained,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        if (device_ == 0) {
            return AudioResult::NotFound;
        }
        format_ = floatFormat(obtained);
        periodFrames_ = obtained.samples;
        const std::size_t slotBytes = static_cast<std::size_t>(obtained.samples) *
                                      static_cast<std::size_t>(format_.blockAlign);
        // Slots get their full size here so that the callback only copies and does not allocate.
        // With 480 stereo float frames of 8 bytes, each slot takes 3840 bytes.
        for (auto& slot : slots_) {
            slot.data.resize(slotBytes);
        }
        return AudioResult::Ok;
    }

    AudioFormat format() const override { return format_; }
    std::uint32_t bufferFrames() const override { return periodFrames_ * 2; }

    AudioResult start() override {
        if (device_ == 0) {
            return AudioResult::WrongState;
        }
        SDL_PauseAudioDevice(device_, 0);
        return AudioResult::Ok;
    }

    void stop() override {
        if (device_ != 0) {
            SDL_PauseAudioDevice(device_, 1);
        }
    }

    AudioResult waitForData(int timeoutMs) override {
        std::unique_lock lock(mutex_);
        // The predicate is checked again at the timeout. A lost device sends no signal of its own,
        // so the loss may be noticed only then.
        const bool ready = wake_.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMs)),
                                          [&] { return count_ > 0 || lost(); });
        // Loss wins over queued packets: once the device is gone, the caller gets
        // DeviceInvalidated even if slots are still filled.
        if (lost()) {
            return AudioResult::DeviceInvalidated;
        }
        return ready ? AudioResult::Ok : AudioResult::Timeout;
    }

    AudioResult nextPacketFrames(std::uint32_t& frames) override {
        std::lock_guard lock(mutex_);
        // A borrowed packet still counts in count_, so it is skipped here and the one behind it is
        // reported. With one packet held and count_ at 1, the result is 0; with count_ at 2, it is
        // the size of the second packet.
        frames = count_ > (held_ ? 1u : 0u)
                     ? slots_[(head_ + (held_ ? 1 : 0)) % kCaptureSlots].frames
                     : 0;
        return lost() ? AudioResult::DeviceInvalidated : AudioResult::Ok;
    }

    AudioResult getBuffer(CapturePacket& packet) override {
        std::lock_guard lock(mutex_);
        packet = CapturePacket{};
        if (lost()) {
            return AudioResult::DeviceInvalidated;
        }
        if (held_) {
            return AudioResult::WrongState;
        }
        if (count_ == 0) {
            return AudioResult::BufferEmpty;
        }
        // The consumer reads the slot outside the lock; the callback never
        // overwrites a held slot (it drops the newest packet instead).
        Slot& slot = slots_[head_];
        // The slot stays at head_ and in count_ until releaseBuffer(), which keeps it out of the
        // callback's reach. Only one packet can be held at a time.
        held_ = true;
        packet.data = slot.data.data();
        packet.frames = slot.frames;
        packet.flags = slot.flags;
        packet.devicePosition = slot.devicePosition;
        packet.counterPosition = slot.counterPosition;
        return AudioResult::Ok;
    }

    // The frame count is ignored: the whole packet is given back, whatever part of it was read.
    // The data pointer from getBuffer() must not be used afterwards, as the callback may refill
    // the slot.
    AudioResult releaseBuffer(std::uint32_t) override {
        std::lock_guard lock(mutex_);
        if (!held_) {
            return AudioResult::WrongState;
        }
        held_ = false;
        head_ = (head_ + 1) % kCaptureSlots;
        --count_;
        return AudioResult::Ok;
    }

private:
    struct Slot {
        std::vector<std::uint8_t> data;
        std::uint32_t frames = 0;
        std::uint32_t flags = 0;
        std::uint64_t devicePosition = 0;
        std::uint64_t counterPosition = 0;
    };

    // Call with mutex_ held, since started_ is written by the callback. A stopped status counts as
    // loss only after a first block has arrived. A paused device has a different status, so stop()
    // does not look like a loss.
    bool lost() const {
        return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED && started_;
    }

    static void SDLCALL callback(void* userdata, Uint8* stream, int len) {
        static_cast<SdlCaptureStream*>(userdata)->onCapture(stream, len);
    }

    void onCapture(const Uint8* stream, int len) {
        const auto block = static_cast<std::size_t>(format_.blockAlign);
        const auto frames = static_cast<std::uint32_t>(static_cast<std::size_t>(len) / block);
        // The clock is read before taking the lock, so time spent waiting for the consumer does
        // not shift the timestamp.
        const std::uint64_t now = monotonicNow100ns();
        // Block length in 100 ns units: 480 frames at 48000 Hz give 480 * 10000000 / 48000 =
        // 100000, which is 10 ms. The multiplication is done in 64 bits because it would overflow
        // 32.
        const std::uint64_t duration = static_cast<std::uint64_t>(frames) * 10000000u /
                                       static_cast<std::uint64_t>(format_.sampleRate);
        {
            std::lock_guard lock(mutex_);
            started_ = true;
            if (count_ == kCaptureSlots) {
                // Full: the newest audio is lost; the next packet says so.
                position_ += frames;
                // The position moves on for dropped frames too, so the gap can be measured. If a
                // 480-frame block at position 15360 is dropped, the next stored packet starts at
                // 15840 and carries the discontinuity flag.
                dropped_ = true;
                return;
            }
            // First free slot after the queued ones, wrapping at the end: head_ 30 with count_ 3
            // gives slot 1.
            Slot& slot = slots_[(head_ + count_) % kCaptureSlots];
            const std::size_t bytes = std::min(slot.data.size(), static_cast<std::size_t>(len));
            std::memcpy(slot.data.data(), stream, bytes);
            slot.frames = static_cast<std::uint32_t>(bytes / block);
            slot.flags = dropped_ ? kPacketDiscontinuity : 0;
            slot.devicePosition = position_;
            // The block has just finished recording, so its first frame dates from one duration
            // ago. The subtraction is unsigned, and the check keeps it from wrapping when the
            // clock reads less than the duration.
            slot.counterPosition = now > duration ? now - duration : 1;
            position_ += frames;
            dropped_ = false;
            ++count_;
        }
        wake_.notify_one();
    }

    void close() {
        if (device_ != 0) {
            // SDL waits for a running callback to finish before this returns, so mutex_ must not
            // be held here: the callback needs it.
            SDL_CloseAudioDevice(device_);
            device_ = 0;
        }
    }

    std::shared_ptr<SdlAudioSubsystem> subsystem_;
    SDL_AudioDeviceID device_ = 0;
    AudioFormat format_;
    std::uint32_t periodFrames_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_:
    std::array<Slot, kCaptureSlots> slots_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    bool held_ = false;
    bool dropped_ = false;
    bool started_ = false;
    std::uint64_t position_ = 0;
};

// ---- render ----

class SdlRenderStream : public RenderStream {
public:
    explicit SdlRenderStream(std::shared_ptr<SdlAudioSubsystem> subsystem)
        : subsystem_(std::move(subsystem)) {}
    ~SdlRenderStream() override { close(); }

    AudioResult open(const EndpointInfo& endpoint, const StreamOptions& options) {
        SDL_AudioSpec desired{};
        desired.freq = 48000;
        desired.format = AUDIO_F32SYS;
        desired.channels = 2;
        desired.samples = 480;
        desired.callback = &SdlRenderStream::callback;
        desired.userdata = this;
        SDL_AudioSpec obtained{};
        device_ =
            SDL_OpenAudioDevice(deviceName(endpoint), 0, &desired, &obtained,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        if (device_ == 0) {
            return AudioResult::NotFound;
        }
        format_ = floatFormat(obtained);
        periodFrames_ = obtained.samples;
        // Converts the requested duration to frames in 64 bits, treating a negative one as zero.
        // At 48000 Hz, 500000 units (50 ms) become 2400 frames.
        const auto requested = static_cast<std::uint32_t>(
            static_cast<std::int64_t>(obtained.freq) *
            std::max<std::int64_t>(options.bufferDuration100ns, 0) / 10000000);
        // The ring holds at least two device periods, so one can be played while the next is
        // written. With a 480-frame period, a request of 0 gives 960 frames and a request of 2400
        // is kept.
        bufferFrames_ = std::max({requested, periodFrames_ * 2u, 1u});
        ring_.assign(
            static_cast<std::size_t>(bufferFrames_) * static_cast<std::size_t>(format_.blockAlign),
            0);
        // Staging is as large as the ring, so any size that getBuffer() grants fits in one
        // contiguous piece.
        staging_.assign(ring_.size(), 0);
        return AudioResult::Ok;
    }

    AudioFormat format() const override { return format_; }
    std::uint32_t bufferFrames() const override { return bufferFrames_; }
    std::int64_t defaultPeriod100ns() const override {
        return format_.sampleRate > 0
                   ? static_cast<std::int64_t>(periodFrames_) * 10000000 / format_.sampleRate
                   : 0;
    }

    AudioResult start() override {
        if (device_ == 0) {
            return AudioResult::WrongState;
        }
        SDL_PauseAudioDevice(device_, 0);
        return AudioResult::Ok;
    }

    void stop() override {
        if (device_ != 0) {
            SDL_PauseAudioDevice(device_, 1);
        }
    }

    // Waits for the next callback after this call, not for a given amount of room. Callers learn
    // the free space from currentPadding(). While the device is paused no callback comes, and the
    // wait ends in Timeout.
    AudioResult waitForSpace(int timeoutMs) override {
        std::unique_lock lock(mutex_);
        const std::uint64_t seen = callbacks_;
        wake_.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMs)),
                       [&] { return callbacks_ != seen; });
        return callbacks_ != seen ? AudioResult::Ok : AudioResult::Timeout;
    }

    AudioResult currentPadding(std::uint32_t& frames) override {
        std::lock_guard lock(mutex_);
        frames = static_cast<std::uint32_t>(fill_ / static_cast<std::size_t>(format_.blockAlign));
        return AudioResult::Ok;
    }

    AudioResult getBuffer(std::uint32_t frames, std::uint8_t*& data) override {
        std::lock_guard lock(mutex_);
        data = nullptr;
        if (held_) {
            return AudioResult::BufferPending;
        }
        const auto block = static_cast<std::size_t>(format_.blockAlign);
        // Queued and requested bytes together must fit the ring. The callback only shrinks fill_,
        // so room granted here is still there at release.
        if (static_cast<std::size_t>(frames) * block + fill_ > ring_.size()) {
            return AudioResult::BufferTooLarge;
        }
        held_ = true;
        // The caller writes to staging without the lock, and nothing reaches the callback until
        // releaseBuffer() copies it.
        data = staging_.data();
        return AudioResult::Ok;
    }

    AudioResult releaseBuffer(std::uint32_t frames) override {
        std::lock_guard lock(mutex_);
        if (!held_) {
            return AudioResult::WrongState;
        }
        held_ = false;
        // Fewer frames than requested may be committed, and zero commits nothing. A larger count
        // is cut to the free space, so unread audio is not overwritten.
        std::size_t bytes = std::min(
            static_cast<std::size_t>(frames) * static_cast<std::size_t>(format_.blockAlign),
            ring_.size() - fill_);
        std::size_t from = 0;
        while (bytes > 0) {
            // Runs twice when the data wraps. With a 7680-byte ring, read_ 3840 and fill_ 1920,
            // writing 3840 bytes puts 1920 at offset 5760 and the other 1920 at offset 0.
            const std::size_t writeAt = (read_ + fill_) % ring_.size();
            const std::size_t chunk = std::min(bytes, ring_.size() - writeAt);
            std::memcpy(ring_.data() + writeAt, staging_.data() + from, chunk);
            fill_ += chunk;
            from += chunk;
            bytes -= chunk;
        }
        return AudioResult::Ok;
    }

private:
    static void SDLCALL callback(void* userdata, Uint8* stream, int len) {
        static_cast<SdlRenderStream*>(userdata)->onRender(stream, len);
    }

    void onRender(Uint8* stream, int len) {
        std::size_t want = static_cast<std::size_t>(len);
        std::size_t done = 0;
        {
            std::lock_guard lock(mutex_);
            while (done < want && fill_ > 0) {
                // Each copy stops at the smallest of what SDL still wants, what is queued and what
                // lies before the end of the ring, so wrapped data takes two passes.
                const std::size_t chunk = std::min({want - done, fill_, ring_.size() - read_});
                std::memcpy(stream + done, ring_.data() + read_, chunk);
                read_ = (read_ + chunk) % ring_.size();
                fill_ -= chunk;
                done += chunk;
            }
            // Counted even when nothing was queued, so a feeder in waitForSpace() wakes after an
            // underrun as well.
            ++callbacks_;
        }
        if (done < want) {
            // SDL expects the callback to fill its whole buffer, so a shortfall is padded with
            // zeros, which are silence in float samples.
            std::memset(stream + done, 0, want - done);
        }
        wake_.notify_one();
    }

    void close() {
        if (device_ != 0) {
            SDL_CloseAudioDevice(device_);
            device_ = 0;
        }
    }

    std::shared_ptr<SdlAudioSubsystem> subsystem_;
    SDL_AudioDeviceID device_ = 0;
    AudioFormat format_;
    std::uint32_t periodFrames_ = 0;
    std::uint32_t bufferFrames_ = 0;
    std::vector<std::uint8_t> staging_;  // feeding thread only
    std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_:
    std::vector<std::uint8_t> ring_;
    std::size_t read_ = 0;
    std::size_t fill_ = 0;
    std::uint64_t callbacks_ = 0;
    bool held_ = false;
};

}  // namespace

// Drops only the backend's own reference. SDL audio shuts down when the last open stream has gone
// too.
SdlAudioBackend::~SdlAudioBackend() = default;

// Initialises SDL audio on first use and shares it from then on. A failure is not stored, so the
// next call tries again.
std::shared_ptr<SdlAudioSubsystem> SdlAudioBackend::subsystem() {
    std::lock_guard lock(mutex_);
    if (!subsystem_) {
        auto created = std::make_shared<SdlAudioSubsystem>();
        if (!created->ok()) {
            return nullptr;
        }
        subsystem_ = std::move(created);
    }
    return subsystem_;
}

AudioResult SdlAudioBackend::enumerate(Flow flow, std::vector<EndpointInfo>& out) {
    out.clear();
    if (!subsystem()) {
        return AudioResult::Failed;
    }
    const int capture = flow == Flow::Capture ? 1 : 0;
    const int count = SDL_GetNumAudioDevices(capture);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, capture);
        // SDL opens devices by name, so the name serves as both id and label. Devices without a
        // name are left out, and a negative count from SDL yields an empty list with Ok.
        if (name != nullptr) {
            out.push_back(EndpointInfo{name, name, flow});
        }
    }
    return AudioResult::Ok;
}

AudioResult SdlAudioBackend::defaultEndpoint(Flow flow, EndpointInfo& out) {
    if (!subsystem()) {
        return AudioResult::Failed;
    }
    char* name = nullptr;
    SDL_AudioSpec info{};
    if (SDL_GetDefaultAudioInfo(&name, &info, flow == Flow::Capture ? 1 : 0) == 0 &&
        name != nullptr) {
        out = EndpointInfo{name, name, flow};
        // SDL allocates this name and the caller must free it, which is done after the endpoint
        // has been built from it.
        SDL_free(name);
        return AudioResult::Ok;
    }
    // When SDL cannot name a default, the first enumerated device stands in. An empty list gives
    // NotFound.
    std::vector<EndpointInfo> all;
    const AudioResult result = enumerate(flow, all);
    if (result != AudioResult::Ok) {
        return result;
    }
    if (all.empty()) {
        return AudioResult::NotFound;
    }
    out = all.front();
    return AudioResult::Ok;
}

AudioResult SdlAudioBackend::enginePeriod(const EndpointInfo&, EnginePeriod& out) {
    // SDL does not publish the engine's period range.
    out = EnginePeriod{};
    return AudioResult::Failed;
}

// The stream options are not used for capture: the format and period come from the device. On
// failure the result holds the reason and the pointer is null.
std::unique_ptr<CaptureStream> SdlAudioBackend::openCapture(const EndpointInfo& endpoint,
                                                            const StreamOptions&,
                                                            AudioResult& result) {
    auto sub = subsystem();
    if (!sub) {
        result = AudioResult::Failed;
        return nullptr;
    }
    auto stream = std::make_unique<SdlCaptureStream>(std::move(sub));
    result = stream->open(endpoint);
    if (result != AudioResult::Ok) {
        return nullptr;
    }
    return stream;
}

std::unique_ptr<RenderStream> SdlAudioBackend::openRender(const EndpointInfo& endpoint,
                                                          const StreamOptions& options,
                                                          AudioResult& result) {
    auto sub = subsystem();
    if (!sub) {
        result = AudioResult::Failed;
        return nullptr;
    }
    // The stream takes over the subsystem reference before opening, so SDL audio stays initialised
    // for as long as the device may be open.
    auto stream = std::make_unique<SdlRenderStream>(std::move(sub));
    result = stream->open(endpoint, options);
    if (result != AudioResult::Ok) {
        return nullptr;
    }
    return stream;
}

}  // namespace platform::audio
