/*
 * Publishes a PipeWire audio sink that counts the frames it is given and discards the sound.
 * publish() fills in the callback table and hands NodeStream a function that connects a stream
 * under a given description. From then on onProcess() adds to an atomic counter, which
 * framesTaken() reads from another thread without a lock.
 */
#include "platform/pipewire/AudioSinkNode.h"

#include <atomic>

#include "platform/pipewire/PipeWireConnection.h"
#include "platform/pipewire/StreamHelpers.h"

namespace platform::pipewire {

struct AudioSinkNode::Impl {
    pw_stream* stream = nullptr;  // the node's current stream
    std::unique_ptr<NodeStream> node;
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
            // The chunk size is in bytes: with two channels the stride is 4, so 4096 bytes count
            // as 1024 frames.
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
    // Two bytes for each 16-bit sample. Set before the stream opens, because onProcess() divides
    // by it.
    impl.stride = format.channels * 2;
    impl.events.version = PW_VERSION_STREAM_EVENTS;
    impl.events.process = &Impl::onProcess;
    impl.node = std::make_unique<NodeStream>(
        connection, &impl.stream, &impl.events, &impl,
        [&connection, nodeName, format](const std::string& text, int* failure) {
            return connectAudioStream(connection, "Audio/Sink", nodeName, text, format, 0,
                                      PW_DIRECTION_INPUT, failure);
        });
    // Declared after the node, so on a failed open the lock is released before the node is
    // destroyed.
    Connection::Lock lock(connection);
    result = impl.node->open(description);
    if (result != 0) {
        return nullptr;
    }
    return node;
}

AudioSinkNode::~AudioSinkNode() {
    // The stream goes first, while the callback table and counter it uses still exist; plain
    // member destruction would end those before it.
    impl_->node.reset();
}

int AudioSinkNode::rename(const std::string& description) {
    return impl_->node->rename(description);
}

std::uint64_t AudioSinkNode::framesTaken() const {
    return impl_->taken.load();
}

}  // namespace platform::pipewire
