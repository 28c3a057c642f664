#include "platform/pipewire/AudioSourceNode.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/pipewire/PipeWireConnection.h"
#include "platform/pipewire/StreamHelpers.h"
#include "platform/thread/ThreadPriority.h"

namespace platform::pipewire {

struct AudioSourceNode::Impl {
    pw_stream* stream = nullptr;  // the node's current stream
    std::unique_ptr<NodeStream> node;
    pw_stream_events events{};
    AudioFormat format;
    // Kept ahead after a gap: starts at the latency asked for and grows by
    // a step at every underrun (a machine that holds the producer up for
    // longer), up to a bound.
    std::size_t targetFrames = 0;
    std::size_t stepFrames = 0;
    std::size_t maxTargetFrames = 0;
    std::size_t headroomFrames = 0;  // above the target: the oldest is dropped
    std::uint64_t underruns = 0;

    std::mutex mutex;
    // Guarded by mutex: a ring of interleaved samples.
    std::vector<std::int16_t> ring;
    std::size_t readFrame = 0;  // position of the oldest frame in the ring
    std::size_t filled = 0;     // frames in the ring
    bool primed = false;        // enough gathered since the last gap

    std::atomic<std::uint64_t> silent{0};

    static void onProcess(void* data);
    // Copies up to `frames` frames out; returns how many.
    std::size_t take(std::int16_t* out, std::size_t frames);
};

std::size_t AudioSourceNode::Impl::take(std::int16_t* out, std::size_t frames) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!primed) {
        if (filled < targetFrames) {
            return 0;
        }
        primed = true;
    }
    const std::size_t capacity = ring.size() / format.channels;
    const std::size_t n = std::min(frames, filled);
    for (std::size_t done = 0; done < n;) {
        const std::size_t run = std::min(n - done, capacity - readFrame);
        std::memcpy(out + done * format.channels, ring.data() + readFrame * format.channels,
                    run * format.channels * sizeof(std::int16_t));
        readFrame = (readFrame + run) % capacity;
        done += run;
    }
    filled -= n;
    if (n < frames) {
        // A gap: gather again before giving sound, a little more than
        // before.
        primed = false;
        targetFrames = std::min(targetFrames + stepFrames, maxTargetFrames);
        ++underruns;
    }
    return n;
}

void AudioSourceNode::Impl::onProcess(void* data) {
    auto* impl = static_cast<Impl*>(data);
    // The graph's data thread: an audio thread where the system allows it
    // (a late cycle is a gap at every client).
    thread_local const bool raised = platform::thread::setCurrentThreadPriority(
                                         platform::thread::ThreadPriority::AudioCritical, "pw-data")
                                         .applied;
    (void)raised;
    pw_buffer* buffer = pw_stream_dequeue_buffer(impl->stream);
    if (buffer == nullptr) {
        return;
    }
    spa_data& d = buffer->buffer->datas[0];
    if (d.data == nullptr) {
        pw_stream_queue_buffer(impl->stream, buffer);
        return;
    }
    const std::uint32_t stride = impl->format.channels * sizeof(std::int16_t);
    std::size_t frames = d.maxsize / stride;
    if (buffer->requested != 0) {
        frames = std::min<std::size_t>(frames, buffer->requested);
    }
    auto* out = static_cast<std::int16_t*>(d.data);
    const std::size_t got = impl->take(out, frames);
    if (got < frames) {
        std::memset(out + got * impl->format.channels, 0, (frames - got) * stride);
        impl->silent += frames - got;
    }
    d.chunk->offset = 0;
    d.chunk->stride = static_cast<std::int32_t>(stride);
    d.chunk->size = static_cast<std::uint32_t>(frames * stride);
    buffer->size = frames;
    pw_stream_queue_buffer(impl->stream, buffer);
}

AudioSourceNode::AudioSourceNode(Connection& connection)
    : connection_(connection), impl_(std::make_unique<Impl>()) {
}

std::unique_ptr<AudioSourceNode> AudioSourceNode::publish(Connection& connection,
                                                          const std::string& nodeName,
                                                          const std::string& description,
                                                          const AudioFormat& format, int latencyMs,
                                                          int* error) {
    int ignored = 0;
    int& result = error != nullptr ? *error : ignored;
    std::unique_ptr<AudioSourceNode> node(new AudioSourceNode(connection));
    Impl& impl = *node->impl_;
    impl.format = format;
    const std::size_t perMs = format.sampleRateHz / 1000;
    impl.targetFrames = static_cast<std::size_t>(std::max(latencyMs, 1)) * perMs;
    impl.stepFrames = 20 * perMs;
    impl.maxTargetFrames = std::max<std::size_t>(impl.targetFrames, 200 * perMs);
    impl.headroomFrames = format.sampleRateHz / 4;
    impl.ring.assign((impl.maxTargetFrames + impl.headroomFrames + format.sampleRateHz) *
                         std::max(format.channels, 1u),
                     0);
    // The graph takes half the latency per cycle, at most 20 ms: a cycle
    // never waits for more than the producer keeps ahead.
    const auto quantum =
        static_cast<std::uint32_t>(std::min(impl.targetFrames / 2, impl.stepFrames));
    impl.events.version = PW_VERSION_STREAM_EVENTS;
    impl.events.process = &Impl::onProcess;
    impl.node = std::make_unique<NodeStream>(
        connection, &impl.stream, &impl.events, &impl,
        [&connection, nodeName, format, quantum](const std::string& text, int* failure) {
            return connectAudioStream(connection, "Audio/Source", nodeName, text, format, quantum,
                                      PW_DIRECTION_OUTPUT, failure);
        });
    Connection::Lock lock(connection);
    result = impl.node->open(description);
    if (result != 0) {
        return nullptr;
    }
    return node;
}

AudioSourceNode::~AudioSourceNode() {
    impl_->node.reset();
}

int AudioSourceNode::rename(const std::string& description) {
    return impl_->node->rename(description);
}

void AudioSourceNode::write(const std::int16_t* samples, std::size_t frames) {
    Impl& impl = *impl_;
    std::lock_guard<std::mutex> lock(impl.mutex);
    const std::size_t channels = impl.format.channels;
    const std::size_t capacity = impl.ring.size() / channels;
    if (frames > capacity) {
        samples += (frames - capacity) * channels;
        frames = capacity;
    }
    for (std::size_t done = 0; done < frames;) {
        const std::size_t writeFrame = (impl.readFrame + impl.filled) % capacity;
        const std::size_t run = std::min(frames - done, capacity - writeFrame);
        std::memcpy(impl.ring.data() + writeFrame * channels, samples + done * channels,
                    run * channels * sizeof(std::int16_t));
        done += run;
        impl.filled += run;
        if (impl.filled > capacity) {
            impl.readFrame = (impl.readFrame + impl.filled - capacity) % capacity;
            impl.filled = capacity;
        }
    }
    if (impl.filled > impl.targetFrames + impl.headroomFrames) {
        // The graph takes less than comes: keep the delay bounded.
        const std::size_t drop = impl.filled - impl.targetFrames;
        impl.readFrame = (impl.readFrame + drop) % capacity;
        impl.filled -= drop;
    }
}

std::uint64_t AudioSourceNode::silentFrames() const {
    return impl_->silent.load();
}

}  // namespace platform::pipewire
