#include "platform/pipewire/AudioSinkNode.h"

#include <atomic>

#include "platform/pipewire/PipeWireConnection.h"
#include "platform/pipewire/StreamHelpers.h"

namespace platform::pipewire {

struct AudioSinkNode::Impl {
    pw_stream* stream = nullptr;
    spa_hook listener{};
    pw_stream_events events{};
    std::uint32_t stride = 4;
    std::atomic<std::uint64_t> taken{0};

    static void onProcess(void* data) {
        auto* impl = static_cast<Impl*>(data);
        pw_buffer* buffer = pw_stream_dequeue_buffer(impl->stream);
        if (buffer == nullptr) {
            return;
        }
        // Rendered into nothing: the sound is counted and the buffer given
        // straight back.
        const spa_data& d = buffer->buffer->datas[0];
        if (d.chunk != nullptr) {
            impl->taken += d.chunk->size / impl->stride;
        }
        pw_stream_queue_buffer(impl->stream, buffer);
    }
};

AudioSinkNode::AudioSinkNode(Connection& connection)
    : connection_(connection), impl_(std::make_unique<Impl>()) {
}

std::unique_ptr<AudioSinkNode> AudioSinkNode::publish(Connection& connection,
                                                      const std::string& nodeName,
                                                      const std::string& description,
                                                      const AudioFormat& format, int* error) {
    int ignored = 0;
    int& result = error != nullptr ? *error : ignored;
    std::unique_ptr<AudioSinkNode> node(new AudioSinkNode(connection));
    Impl& impl = *node->impl_;
    impl.stride = format.channels * 2;
    impl.events.version = PW_VERSION_STREAM_EVENTS;
    impl.events.process = &Impl::onProcess;
    Connection::Lock lock(connection);
    impl.stream =
        connectAudioStream(connection, "Audio/Sink", nodeName, description, format,
                           PW_DIRECTION_INPUT, &impl.listener, &impl.events, &impl, &result);
    if (impl.stream == nullptr) {
        return nullptr;
    }
    return node;
}

AudioSinkNode::~AudioSinkNode() {
    if (impl_->stream == nullptr) {
        return;
    }
    Connection::Lock lock(connection_);
    spa_hook_remove(&impl_->listener);
    pw_stream_destroy(impl_->stream);
}

int AudioSinkNode::rename(const std::string& description) {
    return renameStream(connection_, impl_->stream, description);
}

std::uint64_t AudioSinkNode::framesTaken() const {
    return impl_->taken.load();
}

}  // namespace platform::pipewire
