#include "platform/pipewire/VideoSourceNode.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include "platform/pipewire/LinkRefusals.h"
#include "platform/pipewire/PipeWireConnection.h"
#include "platform/pipewire/PipeWireFaults.h"
#include "platform/pipewire/StreamHelpers.h"

namespace platform::pipewire {

namespace {

// The largest side the camera filter converts into.
constexpr std::uint32_t kMaxSide = 4096;
// Pixel formats a node offers at most.
constexpr int kMaxFormats = 4;

spa_video_format spaFormat(PixelFormat pixel) {
    return pixel == PixelFormat::Yuy2 ? SPA_VIDEO_FORMAT_YUY2 : SPA_VIDEO_FORMAT_NV12;
}

PixelFormat pixelFormat(std::uint32_t format) {
    switch (format) {
        case SPA_VIDEO_FORMAT_NV12:
            return PixelFormat::Nv12;
        case SPA_VIDEO_FORMAT_YUY2:
            return PixelFormat::Yuy2;
        default:
            return PixelFormat::Invalid;
    }
}

// The EnumFormat objects of an offer, one per pixel format in order of
// preference: video/raw at the camera's size (the size a client without
// wishes gets) or any other size the filter fits the picture into (even
// widths; even heights for NV12, whose chroma rows are pairs), one rate.
// A client asking for anything else fails to link (and is told so, see
// refuseLink()) instead of linking to a node that never gives it pictures.
int buildEnumFormats(spa_pod_builder* b, const VideoOffer& offer, const spa_pod** params,
                     int room) {
    int count = 0;
    for (PixelFormat pixel : offer.formats) {
        if (count == room) {
            break;
        }
        spa_pod_frame object{};
        spa_pod_builder_push_object(b, &object, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
        spa_pod_builder_add(b, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
                            SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
                            SPA_FORMAT_VIDEO_format, SPA_POD_Id(spaFormat(pixel)), 0);
        spa_pod_builder_prop(b, SPA_FORMAT_VIDEO_size, 0);
        spa_pod_frame sizes{};
        spa_pod_builder_push_choice(b, &sizes, SPA_CHOICE_Step, 0);
        spa_pod_builder_rectangle(b, static_cast<std::uint32_t>(offer.width),
                                  static_cast<std::uint32_t>(offer.height));
        spa_pod_builder_rectangle(b, 2, 2);
        spa_pod_builder_rectangle(b, kMaxSide, kMaxSide);
        spa_pod_builder_rectangle(b, 2, pixel == PixelFormat::Nv12 ? 2 : 1);
        spa_pod_builder_pop(b, &sizes);
        const spa_fraction rate{static_cast<std::uint32_t>(offer.fps), 1};
        spa_pod_builder_add(b, SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate), 0);
        params[count++] = static_cast<const spa_pod*>(spa_pod_builder_pop(b, &object));
    }
    return count;
}

bool validOffer(const VideoOffer& offer) {
    return !offer.formats.empty() && offer.width > 1 && offer.height > 1 && offer.fps > 0 &&
           std::none_of(offer.formats.begin(), offer.formats.end(),
                        [](PixelFormat p) { return p == PixelFormat::Invalid; });
}

}  // namespace

std::size_t VideoFormat::frameBytes() const {
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    return pixel == PixelFormat::Yuy2 ? pixels * 2 : pixels * 3 / 2;
}

int VideoFormat::strideBytes() const {
    return pixel == PixelFormat::Yuy2 ? width * 2 : width;
}

struct VideoSourceNode::Impl {
    VideoSourceNode* owner = nullptr;
    pw_stream* stream = nullptr;  // the node's current stream
    std::unique_ptr<NodeStream> node;
    // Tells clients that asked for what the node cannot give.
    std::unique_ptr<LinkRefusals> refusals;
    pw_stream_events events{};
    StateCallback onState;
    // Changed on the event thread, read under the loop lock:
    VideoFormat format;
    pw_stream_state state = PW_STREAM_STATE_UNCONNECTED;
    bool streaming = false;  // STREAMING with a format this node accepted
    // A dequeued buffer given back unused, kept for the next frame (under
    // the loop lock):
    pw_buffer* spare = nullptr;
    // Buffers the producer fills now (under the loop lock): a buffer is not
    // taken away from under it when the clients agree on new ones.
    std::vector<pw_buffer*> outstanding;
    // Buffers the stream is taking away, waiting for the producer (under
    // the loop lock): one handed back now is neither kept nor sent.
    std::vector<pw_buffer*> removing;
    pw_thread_loop* loop = nullptr;
    // Wakes a producer that waits for a free buffer.
    std::mutex freedMutex;
    std::condition_variable freed;

    static void onStateChanged(void* data, pw_stream_state old, pw_stream_state state,
                               const char* error);
    static void onParamChanged(void* data, std::uint32_t id, const spa_pod* param);
    static void onProcess(void* data);
    static void onRemoveBuffer(void* data, pw_buffer* buffer);
    // Asks the daemon to suspend the node: it clears the node's format and
    // takes its buffers away, so the next client starts afresh.
    void suspend();
    // Tells the owner when streaming starts or stops (the state and the
    // format come in either order), or goes on in a new format.
    void follow(bool formatChanged);
};

void VideoSourceNode::Impl::suspend() {
    // A client killed while it reads leaves the node's output in a state
    // the daemon does not clear when it drops the link: the pictures
    // queued for the next client are never taken (none of the node's
    // buffers comes free again, so the producer has nothing to fill and
    // the client nothing to read), and the buffers stay allocated, and
    // stuck, for every later client of the same format. The session
    // manager suspends an idle node only after seconds; a new client
    // within them found a camera that never sent a picture. Suspended at
    // once, the node gives up its format and buffers, and the next client
    // agrees on new ones.
    const std::uint32_t id = pw_stream_get_node_id(stream);
    if (id == SPA_ID_INVALID) {
        return;
    }
    auto* registry = pw_core_get_registry(owner->connection_.core(), PW_VERSION_REGISTRY, 0);
    if (registry == nullptr) {
        return;
    }
    auto* node = static_cast<pw_node*>(
        pw_registry_bind(registry, id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, 0));
    if (node != nullptr) {
        const spa_command command = SPA_NODE_COMMAND_INIT(SPA_NODE_COMMAND_Suspend);
        pw_node_send_command(node, &command);
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(node));
    }
    pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
}

void VideoSourceNode::Impl::onStateChanged(void* data, pw_stream_state old, pw_stream_state state,
                                           const char* /*error*/) {
    auto* impl = static_cast<Impl*>(data);
    impl->state = state;
    if (old == PW_STREAM_STATE_STREAMING && state == PW_STREAM_STATE_PAUSED) {
        // The last client went away.
        impl->suspend();
    }
    impl->follow(false);
}

void VideoSourceNode::Impl::follow(bool formatChanged) {
    const bool now = state == PW_STREAM_STATE_STREAMING && format.pixel != PixelFormat::Invalid;
    if (now == streaming && !(now && formatChanged)) {
        return;
    }
    streaming = now;
    freed.notify_all();
    if (onState) {
        onState(streaming, format);
    }
}

void VideoSourceNode::Impl::onParamChanged(void* data, std::uint32_t id, const spa_pod* param) {
    auto* impl = static_cast<Impl*>(data);
    if (id != SPA_PARAM_Format) {
        return;
    }
    if (param == nullptr) {
        impl->format = VideoFormat{};
        impl->follow(false);
        return;
    }
    std::uint32_t mediaType = 0;
    std::uint32_t mediaSubtype = 0;
    spa_video_info_raw raw{};
    if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 ||
        mediaType != SPA_MEDIA_TYPE_video || mediaSubtype != SPA_MEDIA_SUBTYPE_raw ||
        spa_format_video_raw_parse(param, &raw) < 0) {
        impl->format = VideoFormat{};
        if (impl->refusals) {
            impl->refusals->refuseUnsettled("not this format");
        }
        impl->follow(false);
        return;
    }
    const VideoOffer& offer = impl->owner->offer_;
    VideoFormat format{pixelFormat(raw.format), static_cast<int>(raw.size.width),
                       static_cast<int>(raw.size.height),
                       raw.framerate.denom != 0
                           ? static_cast<int>(raw.framerate.num / raw.framerate.denom)
                           : offer.fps};
    // The filter's own limits: even widths, even heights for NV12.
    if (format.pixel == PixelFormat::Invalid || format.width < 2 || format.height < 2 ||
        format.width > static_cast<int>(kMaxSide) || format.height > static_cast<int>(kMaxSide) ||
        format.width % 2 != 0 || (format.pixel == PixelFormat::Nv12 && format.height % 2 != 0)) {
        // Refused: the client is told and its link taken away; the node
        // itself stays as it was for the next one.
        impl->format = VideoFormat{};
        if (impl->refusals) {
            const std::string asked =
                "not " + std::to_string(format.width) + "x" + std::to_string(format.height);
            impl->refusals->refuseUnsettled(asked.c_str());
        }
        impl->follow(false);
        return;
    }
    impl->format = format;
    std::uint8_t storage[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(storage, sizeof storage);
    const spa_pod* params[1];
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
        SPA_PARAM_BUFFERS_size, SPA_POD_Int(static_cast<int>(format.frameBytes())),
        SPA_PARAM_BUFFERS_stride, SPA_POD_Int(format.strideBytes()), SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
    pw_stream_update_params(impl->stream, params, 1);
    // A new format while streaming (the offer changed): the producer starts
    // over with it. A stream that went STREAMING before its format came
    // starts now.
    impl->follow(true);
}

void VideoSourceNode::Impl::onRemoveBuffer(void* data, pw_buffer* buffer) {
    auto* impl = static_cast<Impl*>(data);
    if (impl->spare == buffer) {
        impl->spare = nullptr;
    }
    // Waits (lock released) until the producer is done with it; a producer
    // holds a buffer for at most about one frame.
    impl->removing.push_back(buffer);
    timespec until{};
    pw_thread_loop_get_time(impl->loop, &until, 500 * SPA_NSEC_PER_MSEC);
    auto& outstanding = impl->outstanding;
    while (std::find(outstanding.begin(), outstanding.end(), buffer) != outstanding.end()) {
        if (pw_thread_loop_timed_wait_full(impl->loop, &until) != 0) {
            break;
        }
    }
    // Gone from the stream: a producer still holding it hands it back to
    // nothing (the stream may give the same buffer slot to a new buffer).
    outstanding.erase(std::remove(outstanding.begin(), outstanding.end(), buffer),
                      outstanding.end());
    impl->removing.erase(std::remove(impl->removing.begin(), impl->removing.end(), buffer),
                         impl->removing.end());
}

void VideoSourceNode::Impl::onProcess(void* data) {
    // A graph cycle ran: buffers the clients are done with are free again.
    static_cast<Impl*>(data)->freed.notify_all();
}

VideoSourceNode::VideoSourceNode(Connection& connection)
    : connection_(connection), impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
}

std::unique_ptr<VideoSourceNode> VideoSourceNode::publish(Connection& connection,
                                                          const std::string& nodeName,
                                                          const std::string& description,
                                                          const VideoOffer& offer,
                                                          StateCallback onState, int* error) {
    int ignored = 0;
    int& result = error != nullptr ? *error : ignored;
    result = 0;
    if (!validOffer(offer)) {
        result = EINVAL;
        return nullptr;
    }
    std::unique_ptr<VideoSourceNode> node(new VideoSourceNode(connection));
    node->offer_ = offer;
    Impl& impl = *node->impl_;
    impl.onState = std::move(onState);
    impl.events.version = PW_VERSION_STREAM_EVENTS;
    impl.events.state_changed = &Impl::onStateChanged;
    impl.events.param_changed = &Impl::onParamChanged;
    impl.events.process = &Impl::onProcess;
    impl.events.remove_buffer = &Impl::onRemoveBuffer;
    impl.loop = connection.threadLoop();

    Impl* data = &impl;
    const VideoSourceNode* self = node.get();
    impl.node = std::make_unique<NodeStream>(
        connection, &impl.stream, &impl.events, &impl,
        [&connection, nodeName, self](const std::string& text, int* failure) -> pw_stream* {
            if (const int injected = takeInjectedFailure(Operation::Publish); injected != 0) {
                *failure = injected;
                return nullptr;
            }
            pw_properties* props = pw_properties_new(
                PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_NODE_NAME, nodeName.c_str(),
                PW_KEY_NODE_DESCRIPTION, text.c_str(), PW_KEY_MEDIA_NAME, text.c_str(),
                PW_KEY_MEDIA_ROLE, "Camera", nullptr);
            pw_stream* stream = pw_stream_new(connection.core(), nodeName.c_str(), props);
            if (stream == nullptr) {
                *failure = errno != 0 ? errno : ENOMEM;
                return nullptr;
            }
            std::uint8_t storage[2048];
            spa_pod_builder b = SPA_POD_BUILDER_INIT(storage, sizeof storage);
            const spa_pod* params[kMaxFormats];
            const int count = buildEnumFormats(&b, self->offer_, params, kMaxFormats);
            const int connected = pw_stream_connect(
                stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS),
                params, static_cast<std::uint32_t>(count));
            if (connected < 0) {
                *failure = -connected;
                pw_stream_destroy(stream);
                return nullptr;
            }
            return stream;
        },
        [data] {
            // A stream made anew starts with no client.
            data->format = VideoFormat{};
            data->state = PW_STREAM_STATE_UNCONNECTED;
            data->streaming = false;
            data->spare = nullptr;
        });
    Connection::Lock lock(connection);
    result = impl.node->open(description);
    if (result != 0) {
        return nullptr;
    }
    impl.refusals = std::make_unique<LinkRefusals>(
        connection,
        [data] {
            return data->stream != nullptr ? pw_stream_get_node_id(data->stream) : SPA_ID_INVALID;
        },
        "the camera gives NV12 or YUY2 pictures of even sizes up to " + std::to_string(kMaxSide) +
            "x" + std::to_string(kMaxSide) + " at " + std::to_string(offer.fps) + " fps");
    return node;
}

VideoSourceNode::~VideoSourceNode() {
    {
        Connection::Lock lock(connection_);
        impl_->refusals.reset();
    }
    impl_->node.reset();
}

int VideoSourceNode::rename(const std::string& description) {
    return impl_->node->rename(description);
}

int VideoSourceNode::offer(const VideoOffer& offer) {
    if (!validOffer(offer)) {
        return EINVAL;
    }
    Connection::Lock lock(connection_);
    offer_ = offer;
    if (impl_->stream == nullptr) {
        return ENOTCONN;
    }
    std::uint8_t storage[2048];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(storage, sizeof storage);
    const spa_pod* params[kMaxFormats];
    const int count = buildEnumFormats(&b, offer, params, kMaxFormats);
    const int updated =
        pw_stream_update_params(impl_->stream, params, static_cast<std::uint32_t>(count));
    return updated < 0 ? -updated : 0;
}

bool VideoSourceNode::dequeue(Frame* frame, std::chrono::milliseconds wait) {
    *frame = Frame{};
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        {
            Connection::Lock lock(connection_);
            if (!impl_->streaming) {
                return false;
            }
            pw_buffer* buffer = impl_->spare;
            impl_->spare = nullptr;
            if (buffer == nullptr) {
                buffer = pw_stream_dequeue_buffer(impl_->stream);
            }
            if (buffer != nullptr) {
                spa_data& d = buffer->buffer->datas[0];
                if (d.data != nullptr && d.maxsize >= impl_->format.frameBytes()) {
                    impl_->outstanding.push_back(buffer);
                    frame->buffer = buffer;
                    frame->data = static_cast<std::uint8_t*>(d.data);
                    frame->capacity = d.maxsize;
                    return true;
                }
                // A buffer of an earlier format: back to the stream, empty.
                d.chunk->size = 0;
                pw_stream_queue_buffer(impl_->stream, buffer);
            }
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return false;
        }
        // Every buffer is with the clients; the next graph cycle returns one.
        std::unique_lock<std::mutex> lock(impl_->freedMutex);
        impl_->freed.wait_for(lock, std::min<std::chrono::steady_clock::duration>(
                                        deadline - now, std::chrono::milliseconds(5)));
    }
}

void VideoSourceNode::queue(Frame* frame, std::size_t bytes, bool deliver) {
    if (frame->buffer == nullptr) {
        return;
    }
    Connection::Lock lock(connection_);
    auto& outstanding = impl_->outstanding;
    const auto held = std::find(outstanding.begin(), outstanding.end(), frame->buffer);
    if (held == outstanding.end()) {
        // The stream took it away meanwhile.
        *frame = Frame{};
        return;
    }
    outstanding.erase(held);
    pw_thread_loop_signal(impl_->loop, false);
    const auto& removing = impl_->removing;
    if (std::find(removing.begin(), removing.end(), frame->buffer) != removing.end()) {
        // Being taken away (the clients agree on new buffers): neither kept
        // as the spare, where it would outlive its removal, nor sent.
    } else if (!deliver) {
        impl_->spare = frame->buffer;
    } else {
        spa_data& d = frame->buffer->buffer->datas[0];
        d.chunk->offset = 0;
        d.chunk->size = static_cast<std::uint32_t>(std::min<std::size_t>(bytes, d.maxsize));
        d.chunk->stride = impl_->format.strideBytes();
        d.chunk->flags = 0;
        pw_stream_queue_buffer(impl_->stream, frame->buffer);
        pw_stream_trigger_process(impl_->stream);
    }
    *frame = Frame{};
}

bool VideoSourceNode::streamingFormat(VideoFormat* format) {
    Connection::Lock lock(connection_);
    *format = impl_->format;
    return impl_->streaming && impl_->format.pixel != PixelFormat::Invalid;
}

void VideoSourceNode::refuseClients(const std::string& why) {
    Connection::Lock lock(connection_);
    if (impl_->refusals) {
        impl_->refusals->refuseAll(why.c_str());
    }
}

}  // namespace platform::pipewire
