/*
 * Simulates audio endpoints in memory. A test drives the endpoint objects while the code using
 * them works through streams, and both sides meet in the endpoint's state under its mutex, with
 * wake_ signalling changes. On the capture side queued packets go out in order, one held at a
 * time. On the render side released buffers join a queue, which a clock based on real time drains
 * into a log of played audio. The backend finds endpoints by id; where its mutex and an endpoint's
 * are both held, the backend's is taken first.
 */
#include "platform/audio/ScriptedAudioBackend.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace platform::audio {

// ---- capture endpoint ----

ScriptedCaptureEndpoint::ScriptedCaptureEndpoint(EndpointInfo info, AudioFormat format)
    : info_(std::move(info)), format_(format) {
}

// Takes mutex_, so code that already holds the lock reads format_ directly, as openCapture() does.
AudioFormat ScriptedCaptureEndpoint::format() const {
    std::lock_guard lock(mutex_);
    return format_;
}

// With 0, the next successful openCapture() works out a size from its options and stores it here,
// where later opens find it.
void ScriptedCaptureEndpoint::setBufferFrames(std::uint32_t frames) {
    std::lock_guard lock(mutex_);
    bufferFrames_ = frames;
}

// A period whose defaultFrames is 0 makes the backend's enginePeriod() report Failed.
void ScriptedCaptureEndpoint::setEnginePeriod(const EnginePeriod& period) {
    std::lock_guard lock(mutex_);
    enginePeriod_ = period;
}

EnginePeriod ScriptedCaptureEndpoint::enginePeriod() const {
    std::lock_guard lock(mutex_);
    return enginePeriod_;
}

void ScriptedCaptureEndpoint::queuePacket(Packet packet) {
    {
        std::lock_guard lock(mutex_);
        // Follows the packet queued last, not the highest position seen. A packet of 480 frames at
        // position 960 sets it to 1440, so a scripted gap or jump back carries over to the next
        // queueFrames().
        nextPosition_ = packet.devicePosition + packet.frames;
        packets_.push_back(std::move(packet));
    }
    // Notified after the lock is gone, so the woken consumer does not at once block on mutex_.
    wake_.notify_all();
}

void ScriptedCaptureEndpoint::queuePackets(std::vector<Packet> packets) {
    {
        // One lock covers the whole batch, so the consumer cannot see only part of it. An empty
        // batch leaves nextPosition_ as it was.
        std::lock_guard lock(mutex_);
        for (auto& packet : packets) {
            nextPosition_ = packet.devicePosition + packet.frames;
            packets_.push_back(std::move(packet));
        }
    }
    wake_.notify_all();
}

// Builds a packet that continues the stream where the last one ended. data must hold frames x
// blockAlign bytes; they are copied, so the caller's memory is free again on return.
void ScriptedCaptureEndpoint::queueFrames(const void* data, std::uint32_t frames,
                                          std::uint32_t flags) {
    Packet packet;
    {
        std::lock_guard lock(mutex_);
        packet.devicePosition = nextPosition_;
        const auto bytes =
            static_cast<std::size_t>(frames) * static_cast<std::size_t>(format_.blockAlign);
        packet.data.assign(static_cast<const std::uint8_t*>(data),
                           static_cast<const std::uint8_t*>(data) + bytes);
        // Length of the packet in 100 ns units: 480 frames at 48000 Hz give 100000, which is 10
        // ms. The timestamp belongs to the first frame, so it lies that far in the past, as if the
        // last frame had just arrived.
        const std::uint64_t duration = format_.sampleRate > 0
                                           ? static_cast<std::uint64_t>(frames) * 10000000u /
                                                 static_cast<std::uint64_t>(format_.sampleRate)
                                           : 0;
        const std::uint64_t now = monotonicNow100ns();
        // The comparison keeps the unsigned subtraction from wrapping when the clock reads less
        // than the packet's length.
        packet.counterPosition = now > duration ? now - duration : 1;
    }
    packet.frames = frames;
    packet.flags = flags;
    // queuePacket() takes mutex_ itself, hence the block above drops it first. It also moves
    // nextPosition_ past this packet.
    queuePacket(std::move(packet));
}

// Wakes a consumer blocked in waitForData(), which then returns DeviceInvalidated. Packets still
// queued stay there but can no longer be fetched, since getBuffer() tests this flag first.
void ScriptedCaptureEndpoint::unplug() {
    {
        std::lock_guard lock(mutex_);
        unplugged_ = true;
    }
    wake_.notify_all();
}

bool ScriptedCaptureEndpoint::unplugged() const {
    std::lock_guard lock(mutex_);
    return unplugged_;
}

// Works once: the open that reports the failure sets it back to Ok. An open refused because the
// endpoint is unplugged does not use it up. Passing Ok cancels a pending failure.
void ScriptedCaptureEndpoint::failNextOpen(AudioResult result) {
    std::lock_guard lock(mutex_);
    openFailure_ = result;
}

// Counts successful opens only; refused ones return before the counter is raised.
int ScriptedCaptureEndpoint::openCount() const {
    std::lock_guard lock(mutex_);
    return openCount_;
}

bool ScriptedCaptureEndpoint::streaming() const {
    std::lock_guard lock(mutex_);
    return streaming_;
}

// A packet that a stream has fetched with getBuffer() has left the queue and is not counted, even
// before its release.
std::size_t ScriptedCaptureEndpoint::pendingPackets() const {
    std::lock_guard lock(mutex_);
    return packets_.size();
}

StreamOptions ScriptedCaptureEndpoint::lastOptions() const {
    std::lock_guard lock(mutex_);
    return lastOptions_;
}

std::uint64_t ScriptedCaptureEndpoint::nextDevicePosition() const {
    std::lock_guard lock(mutex_);
    return nextPosition_;
}

// ---- capture stream ----

class ScriptedCaptureStream : public CaptureStream {
public:
    // Sharing ownership keeps the endpoint usable for this stream even after the backend that
    // listed it is gone.
    explicit ScriptedCaptureStream(std::shared_ptr<ScriptedCaptureEndpoint> endpoint)
        : endpoint_(std::move(endpoint)) {}
    ~ScriptedCaptureStream() override { stop(); }

    AudioFormat format() const override { return endpoint_->format(); }
    std::uint32_t bufferFrames() const override {
        std::lock_guard lock(endpoint_->mutex_);
        return endpoint_->bufferFrames_;
    }

    // The queue is left alone, so packets scripted before start() are delivered.
    AudioResult start() override {
        std::lock_guard lock(endpoint_->mutex_);
        if (endpoint_->unplugged_) {
            return AudioResult::DeviceInvalidated;
        }
        endpoint_->streaming_ = true;
        endpoint_->stopping_ = false;
        return AudioResult::Ok;
    }

    // Packets not yet fetched stay queued, and a later start() goes on with them.
    void stop() override {
        {
            std::lock_guard lock(endpoint_->mutex_);
            endpoint_->streaming_ = false;
        }
        endpoint_->wake_.notify_all();
    }

    // A negative timeout is treated as 0, which makes this a poll. Ok does not consume anything:
    // the call keeps returning Ok at once while a packet is queued. Unplugging wins over a waiting
    // packet.
    AudioResult waitForData(int timeoutMs) override {
        std::unique_lock lock(endpoint_->mutex_);
        const bool woke = endpoint_->wake_.wait_for(
            lock, std::chrono::milliseconds(std::max(0, timeoutMs)),
            [&] { return endpoint_->unplugged_ || !endpoint_->packets_.empty(); });
        if (endpoint_->unplugged_) {
            return AudioResult::DeviceInvalidated;
        }
        return woke ? AudioResult::Ok : AudioResult::Timeout;
    }

    AudioResult nextPacketFrames(std::uint32_t& frames) override {
        std::lock_guard lock(endpoint_->mutex_);
        frames = 0;
        if (endpoint_->unplugged_) {
            return AudioResult::DeviceInvalidated;
        }
        // frames is 0 both for an empty queue and for a front packet of 0 frames; getBuffer()
        // tells the two apart.
        if (!endpoint_->packets_.empty()) {
            frames = endpoint_->packets_.front().frames;
        }
        return AudioResult::Ok;
    }

    AudioResult getBuffer(CapturePacket& packet) override {
        std::lock_guard lock(endpoint_->mutex_);
        // Cleared before the checks, so a failed call leaves no pointer from an earlier packet
        // behind.
        packet = CapturePacket{};
        if (endpoint_->unplugged_) {
            return AudioResult::DeviceInvalidated;
        }
        // Tested before the queue, so a second get without a release is WrongState even when no
        // packet is left.
        if (held_) {
            return AudioResult::WrongState;
        }
        if (endpoint_->packets_.empty()) {
            return AudioResult::BufferEmpty;
        }
        // The packet moves into the stream, so the data pointer handed out stays valid while the
        // test queues more. The next successful getBuffer() overwrites current_ and ends that.
        current_ = std::move(endpoint_->packets_.front());
        endpoint_->packets_.pop_front();
        held_ = true;
        // A packet marked as having no data gives a null pointer but keeps its frame count, which
        // convertToStereoFloat() turns into that many frames of zeros.
        packet.data = current_.hasData ? current_.data.data() : nullptr;
        packet.frames = current_.frames;
        packet.flags = current_.flags;
        packet.devicePosition = current_.devicePosition;
        packet.counterPosition = current_.counterPosition;
        return AudioResult::Ok;
    }

    // The frame count is ignored: the packet is given back whole, never in part.
    AudioResult releaseBuffer(std::uint32_t) override {
        std::lock_guard lock(endpoint_->mutex_);
        if (!held_) {
            return AudioResult::WrongState;
        }
        held_ = false;
        return AudioResult::Ok;
    }

private:
    std::shared_ptr<ScriptedCaptureEndpoint> endpoint_;
    // Consumer thread only:
    ScriptedCaptureEndpoint::Packet current_;
    bool held_ = false;
};

// ---- render endpoint ----

ScriptedRenderEndpoint::ScriptedRenderEndpoint(EndpointInfo info, AudioFormat format)
    : info_(std::move(info)), format_(format) {
}

AudioFormat ScriptedRenderEndpoint::format() const {
    std::lock_guard lock(mutex_);
    return format_;
}

// Used by later opens only; an open stream keeps the size it was created with. With 0,
// openRender() derives the size from its options.
void ScriptedRenderEndpoint::setBufferFrames(std::uint32_t frames) {
    std::lock_guard lock(mutex_);
    bufferFrames_ = frames;
}

// Read again on each waitForSpace(), so a change also alters the pace of a stream that is already
// open.
void ScriptedRenderEndpoint::setDefaultPeriod100ns(std::int64_t period) {
    std::lock_guard lock(mutex_);
    defaultPeriod100ns_ = period;
}

// Returns a copy of the log as of the last clock step. The clock moves only in stream calls, so
// audio that has come due since then is not included yet.
std::vector<std::uint8_t> ScriptedRenderEndpoint::rendered() const {
    std::lock_guard lock(mutex_);
    return rendered_;
}

std::uint64_t ScriptedRenderEndpoint::renderedFrames() const {
    std::lock_guard lock(mutex_);
    return renderedFrames_;
}

// Frames the clock called for while too little audio was queued.
std::uint64_t ScriptedRenderEndpoint::underrunFrames() const {
    std::lock_guard lock(mutex_);
    return underrunFrames_;
}

void ScriptedRenderEndpoint::unplug() {
    {
        std::lock_guard lock(mutex_);
        unplugged_ = true;
    }
    wake_.notify_all();
}

void ScriptedRenderEndpoint::failNextOpen(AudioResult result) {
    std::lock_guard lock(mutex_);
    openFailure_ = result;
}

int ScriptedRenderEndpoint::openCount() const {
    std::lock_guard lock(mutex_);
    return openCount_;
}

bool ScriptedRenderEndpoint::streaming() const {
    std::lock_guard lock(mutex_);
    return streaming_;
}

// Plays what has come due since the last call; the caller must hold mutex_. The due count is
// computed from the start time rather than summed up step by step, so rounding does not build up.
// At 48000 Hz, 105000 units (10.5 ms) make 504 frames due; with 480 already counted, 24 are new.
// If only 10 are queued, 10 are played and 14 are added to the underrun.
void ScriptedRenderEndpoint::advanceClockLocked() {
    if (!streaming_ || format_.sampleRate <= 0 || format_.blockAlign <= 0) {
        return;
    }
    const std::uint64_t elapsed = monotonicNow100ns() - clockStart100ns_;
    const std::uint64_t due = elapsed * static_cast<std::uint64_t>(format_.sampleRate) / 10000000u;
    // Less than one new frame has passed. Leaving clockFrames_ alone lets the fraction count
    // towards a later call.
    if (due <= clockFrames_) {
        return;
    }
    const std::uint64_t frames = due - clockFrames_;
    // Advanced by the full amount even if the queue runs short, so missed frames are lost as
    // underrun instead of being played later in a burst.
    clockFrames_ = due;
    const auto block = static_cast<std::uint64_t>(format_.blockAlign);
    const std::uint64_t available = queued_.size() / block;
    const std::uint64_t played = std::min(frames, available);
    const auto bytes = static_cast<std::size_t>(played * block);
    // The played log is bounded to 60 s of audio; tests read far less.
    const std::size_t cap = static_cast<std::size_t>(format_.sampleRate) * 60u * block;
    // A chunk that would pass the limit is left out of the log as a whole, but still leaves the
    // queue and counts in renderedFrames_. At 48000 Hz with 8-byte frames the limit is 23,040,000
    // bytes.
    if (rendered_.size() + bytes <= cap) {
        rendered_.insert(rendered_.end(), queued_.begin(),
                         queued_.begin() + static_cast<std::ptrdiff_t>(bytes));
    }
    queued_.erase(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(bytes));
    renderedFrames_ += played;
    underrunFrames_ += frames - played;
}

// ---- render stream ----

class ScriptedRenderStream : public RenderStream {
public:
    ScriptedRenderStream(std::shared_ptr<ScriptedRenderEndpoint> endpoint,
                         std::uint32_t bufferFrames)
        : endpoint_(std::move(endpoint)), bufferFrames_(bufferFrames) {
        // Sized for a full buffer once, so whatever getBuffer() grants fits and the pointer it
        // hands out is not moved by a reallocation.
        staging_.resize(static_cast<std::size_t>(bufferFrames_) *
                        static_cast<std::size_t>(endpoint_->format().blockAlign));
    }
    ~ScriptedRenderStream() override { stop(); }

    AudioFormat format() const override { return endpoint_->format(); }
    std::uint32_t bufferFrames() const override { return bufferFrames_; }
    std::int64_t defaultPeriod100ns() const override {
        std::lock_guard lock(endpoint_->mutex_);
        return endpoint_->defaultPeriod100ns_;
    }

    // Restarts the clock from zero, so time spent stopped is not counted as underrun. Audio
    // released before start() stays queued and is played first.
    AudioResult start() override {
        std::lock_guard lock(endpoint_->mutex_);
        if (endpoint_->unplugged_) {
            return AudioResult::DeviceInvalidated;
        }
        endpoint_->streaming_ = true;
        endpoint_->clockStart100ns_ = monotonicNow100ns();
        endpoint_->clockFrames_ = 0;
        return AudioResult::Ok;
    }

    void stop() override {
        {
            std::lock_guard lock(endpoint_->mutex_);
            // Has to come before streaming_ is cleared, because the clock does nothing on a
            // stopped stream and the audio due up to now would go uncounted.
            endpoint_->advanceClockLocked();
            endpoint_->streaming_ = false;
        }
        endpoint_->wake_.notify_all();
    }

    // Sleeps for one device period or the timeout, whichever is shorter: a period of 100000 units
    // is 10 ms, so a timeout of 2000 ms still returns after about 10 ms. The result is Ok whether
    // or not space was freed; currentPadding() tells how much there is.
    AudioResult waitForSpace(int timeoutMs) override {
        std::unique_lock lock(endpoint_->mutex_);
        // The device clock ticks once per default period.
        const std::int64_t periodMs =
            std::max<std::int64_t>(1, endpoint_->defaultPeriod100ns_ / 10000);
        const auto wait =
            std::chrono::milliseconds(std::min<std::int64_t>(periodMs, std::max(0, timeoutMs)));
        // Only unplugging ends the wait early; otherwise it runs its full time.
        endpoint_->wake_.wait_for(lock, wait, [&] { return endpoint_->unplugged_; });
        if (endpoint_->unplugged_) {
            return AudioResult::DeviceInvalidated;
        }
        endpoint_->advanceClockLocked();
        return AudioResult::Ok;
    }

    AudioResult currentPadding(std::uint32_t& frames) override {
        std::lock_guard lock(endpoint_->mutex_);
        frames = 0;
        if (endpoint_->unplugged_) {
            return AudioResult::DeviceInvalidated;
        }
        // Brings the queue up to the present first, so the padding does not include audio that has
        // already come due.
        endpoint_->advanceClockLocked();
        frames = static_cast<std::uint32_t>(
            endpoint_->queued_.size() / static_cast<std::size_t>(endpoint_->format_.blockAlign));
        return AudioResult::Ok;
    }

    AudioResult getBuffer(std::uint32_t frames, std::uint8_t*& data) override {
        std::lock_guard lock(endpoint_->mutex_);
        data = nullptr;
        if (endpoint_->unplugged_) {
            return AudioResult::DeviceInvalidated;
        }
        if (held_) {
            return AudioResult::BufferPending;
        }
        const auto block = static_cast<std::size_t>(endpoint_->format_.blockAlign);
        // The clock is not advanced here, so the free space is that of the last waitForSpace() or
        // currentPadding() call.
        const std::size_t queuedFrames = endpoint_->queued_.size() / block;
        // With a buffer of 960 frames and 480 queued, a request for 480 passes and one for 481 is
        // refused.
        if (frames > bufferFrames_ || queuedFrames + frames > bufferFrames_) {
            return AudioResult::BufferTooLarge;
        }
        held_ = true;
        // The memory is not cleared and may still hold an earlier buffer's samples, so the caller
        // must write each frame it releases.
        data = staging_.data();
        return AudioResult::Ok;
    }

    AudioResult releaseBuffer(std::uint32_t frames) override {
        std::lock_guard lock(endpoint_->mutex_);
        if (!held_) {
            return AudioResult::WrongState;
        }
        // Cleared before the unplug test, so the buffer counts as returned even when its audio is
        // dropped.
        held_ = false;
        if (endpoint_->unplugged_) {
            return AudioResult::DeviceInvalidated;
        }
        // The cap keeps the copy within staging_. Releasing fewer frames than were requested
        // queues just those, and 0 queues nothing.
        const auto bytes = static_cast<std::size_t>(std::min(frames, bufferFrames_)) *
                           static_cast<std::size_t>(endpoint_->format_.blockAlign);
        endpoint_->queued_.insert(endpoint_->queued_.end(), staging_.begin(),
                                  staging_.begin() + static_cast<std::ptrdiff_t>(bytes));
        return AudioResult::Ok;
    }

private:
    std::shared_ptr<ScriptedRenderEndpoint> endpoint_;
    const std::uint32_t bufferFrames_;
    // Feeding thread only:
    std::vector<std::uint8_t> staging_;
    bool held_ = false;
};

// ---- backend ----

std::shared_ptr<ScriptedCaptureEndpoint> ScriptedAudioBackend::addCaptureEndpoint(
    const std::string& name, const AudioFormat& format) {
    std::lock_guard lock(mutex_);
    // Both directions draw on the same counter, and the id, not the name, identifies an endpoint,
    // so two endpoints may share a name.
    EndpointInfo info{"scripted-capture-" + std::to_string(nextId_++), name, Flow::Capture};
    auto endpoint = std::make_shared<ScriptedCaptureEndpoint>(info, format);
    captures_.push_back(endpoint);
    return endpoint;
}

std::shared_ptr<ScriptedRenderEndpoint> ScriptedAudioBackend::addRenderEndpoint(
    const std::string& name, const AudioFormat& format) {
    std::lock_guard lock(mutex_);
    EndpointInfo info{"scripted-render-" + std::to_string(nextId_++), name, Flow::Render};
    auto endpoint = std::make_shared<ScriptedRenderEndpoint>(info, format);
    renders_.push_back(endpoint);
    return endpoint;
}

// Stays in force until set back to Ok, unlike failNextOpen(). It also reaches defaultEndpoint(),
// which goes through enumerate().
void ScriptedAudioBackend::setEnumerateFailure(AudioResult result) {
    std::lock_guard lock(mutex_);
    enumerateFailure_ = result;
}

AudioResult ScriptedAudioBackend::enumerate(Flow flow, std::vector<EndpointInfo>& out) {
    std::lock_guard lock(mutex_);
    out.clear();
    if (enumerateFailure_ != AudioResult::Ok) {
        return enumerateFailure_;
    }
    if (flow == Flow::Capture) {
        for (const auto& endpoint : captures_) {
            // unplugged() locks the endpoint while the backend's mutex_ is held. Code that holds
            // an endpoint's mutex must therefore not call into the backend, or the two orders
            // could deadlock.
            if (!endpoint->unplugged()) {
                out.push_back(endpoint->info());
            }
        }
    } else {
        for (const auto& endpoint : renders_) {
            std::lock_guard endpointLock(endpoint->mutex_);
            if (!endpoint->unplugged_) {
                out.push_back(endpoint->info());
            }
        }
    }
    return AudioResult::Ok;
}

// Picks the first endpoint added that is still plugged in, so unplugging the default passes the
// role to the next one. out is left untouched on failure.
AudioResult ScriptedAudioBackend::defaultEndpoint(Flow flow, EndpointInfo& out) {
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

// Looks through capture endpoints only, so a render endpoint's id gives NotFound. out is written
// even when the result is Failed.
AudioResult ScriptedAudioBackend::enginePeriod(const EndpointInfo& endpoint, EnginePeriod& out) {
    std::lock_guard lock(mutex_);
    for (const auto& capture : captures_) {
        if (capture->info().id == endpoint.id) {
            out = capture->enginePeriod();
            return out.defaultFrames == 0 ? AudioResult::Failed : AudioResult::Ok;
        }
    }
    return AudioResult::NotFound;
}

std::unique_ptr<CaptureStream> ScriptedAudioBackend::openCapture(const EndpointInfo& endpoint,
                                                                 const StreamOptions& options,
                                                                 AudioResult& result) {
    std::shared_ptr<ScriptedCaptureEndpoint> found;
    {
        // The lookup copies the shared_ptr and drops the backend's lock before the endpoint's is
        // taken, so the two are not nested here.
        std::lock_guard lock(mutex_);
        for (const auto& capture : captures_) {
            if (capture->info().id == endpoint.id) {
                found = capture;
            }
        }
    }
    if (!found) {
        result = AudioResult::NotFound;
        return nullptr;
    }
    {
        std::lock_guard lock(found->mutex_);
        if (found->unplugged_) {
            result = AudioResult::DeviceInvalidated;
            return nullptr;
        }
        if (found->openFailure_ != AudioResult::Ok) {
            result = found->openFailure_;
            // Reset so that the failure hits a single open.
            found->openFailure_ = AudioResult::Ok;
            return nullptr;
        }
        ++found->openCount_;
        found->lastOptions_ = options;
        // The default 200000 units at 48000 Hz give 960 frames. The product, 9,600,000,000, does
        // not fit in 32 bits, hence the 64-bit cast.
        if (found->bufferFrames_ == 0 && found->format_.sampleRate > 0) {
            found->bufferFrames_ =
                static_cast<std::uint32_t>(static_cast<std::int64_t>(found->format_.sampleRate) *
                                           options.bufferDuration100ns / 10000000);
        }
    }
    result = AudioResult::Ok;
    return std::make_unique<ScriptedCaptureStream>(found);
}

std::unique_ptr<RenderStream> ScriptedAudioBackend::openRender(const EndpointInfo& endpoint,
                                                               const StreamOptions& options,
                                                               AudioResult& result) {
    std::shared_ptr<ScriptedRenderEndpoint> found;
    {
        std::lock_guard lock(mutex_);
        for (const auto& render : renders_) {
            if (render->info().id == endpoint.id) {
                found = render;
            }
        }
    }
    if (!found) {
        result = AudioResult::NotFound;
        return nullptr;
    }
    std::uint32_t bufferFrames = 0;
    {
        std::lock_guard lock(found->mutex_);
        if (found->unplugged_) {
            result = AudioResult::DeviceInvalidated;
            return nullptr;
        }
        if (found->openFailure_ != AudioResult::Ok) {
            result = found->openFailure_;
            found->openFailure_ = AudioResult::Ok;
            return nullptr;
        }
        ++found->openCount_;
        // Drops audio that an earlier stream left unplayed, so it cannot leak into this one. The
        // played log and the frame counters carry on.
        found->queued_.clear();
        bufferFrames = found->bufferFrames_;
        if (bufferFrames == 0) {
            // Durations under 100000 units are raised to that, so even a request of 0 gives 480
            // frames at 48000 Hz. The result goes to the stream and not to the endpoint, so each
            // open works it out afresh.
            bufferFrames = static_cast<std::uint32_t>(
                static_cast<std::int64_t>(found->format_.sampleRate) *
                std::max<std::int64_t>(options.bufferDuration100ns, 100000) / 10000000);
        }
    }
    result = AudioResult::Ok;
    // Built after the lock above has ended, because the constructor calls the endpoint's format(),
    // which takes the same mutex.
    return std::make_unique<ScriptedRenderStream>(found, bufferFrames);
}

}  // namespace platform::audio
