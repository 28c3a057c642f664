#include "platform/pipewire/StreamHelpers.h"

#include <cerrno>
#include <utility>

#include <spa/param/audio/format-utils.h>
#include <spa/pod/builder.h>

#include "platform/pipewire/PipeWireConnection.h"
#include "platform/pipewire/PipeWireFaults.h"

namespace platform::pipewire {

pw_stream* connectAudioStream(Connection& connection, const char* mediaClass,
                              const std::string& nodeName, const std::string& description,
                              const AudioFormat& format, std::uint32_t quantumFrames,
                              spa_direction direction, spa_hook* listener,
                              const pw_stream_events* events, void* data, int* error) {
    *error = 0;
    if (format.sampleRateHz == 0 || format.channels == 0 || format.channels > 8) {
        *error = EINVAL;
        return nullptr;
    }
    if (const int injected = takeInjectedFailure(Operation::Publish); injected != 0) {
        *error = injected;
        return nullptr;
    }
    pw_properties* props =
        pw_properties_new(PW_KEY_MEDIA_CLASS, mediaClass, PW_KEY_NODE_NAME, nodeName.c_str(),
                          PW_KEY_NODE_DESCRIPTION, description.c_str(), PW_KEY_MEDIA_NAME,
                          description.c_str(), PW_KEY_NODE_WANT_DRIVER, "true", nullptr);
    pw_properties_setf(props, PW_KEY_NODE_RATE, "1/%u", format.sampleRateHz);
    if (quantumFrames != 0) {
        pw_properties_setf(props, PW_KEY_NODE_LATENCY, "%u/%u", quantumFrames, format.sampleRateHz);
    }
    // With no sound device in its graph the daemon hands a node to a driver
    // already running, and that can be our camera node: it wakes the graph
    // 30 times a second and every wake takes a whole audio quantum (2048
    // frames), 61440 frames a second. The microphone then went out faster
    // than it is fed and ran dry (a 300 ms gap each time). The daemon's own
    // timer driver is in this group: a graph of our sound nodes alone runs
    // on it, in real time.
    pw_properties_set(props, PW_KEY_NODE_GROUP, "pipewire.dummy");
    pw_stream* stream = pw_stream_new(connection.core(), nodeName.c_str(), props);
    if (stream == nullptr) {
        *error = errno != 0 ? errno : ENOMEM;
        return nullptr;
    }
    pw_stream_add_listener(stream, listener, events, data);
    std::uint8_t storage[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(storage, sizeof storage);
    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_S16;
    info.rate = format.sampleRateHz;
    info.channels = format.channels;
    if (format.channels == 2) {
        info.position[0] = SPA_AUDIO_CHANNEL_FL;
        info.position[1] = SPA_AUDIO_CHANNEL_FR;
    } else if (format.channels == 1) {
        info.position[0] = SPA_AUDIO_CHANNEL_MONO;
    } else {
        info.flags = SPA_AUDIO_FLAG_UNPOSITIONED;
    }
    const spa_pod* params[1] = {spa_format_audio_raw_build(&b, SPA_PARAM_EnumFormat, &info)};
    const int connected = pw_stream_connect(
        stream, direction, PW_ID_ANY,
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS),
        params, 1);
    if (connected < 0) {
        *error = -connected;
        spa_hook_remove(listener);
        pw_stream_destroy(stream);
        return nullptr;
    }
    return stream;
}

NodeStream::NodeStream(Connection& connection, pw_stream** slot, Make make)
    : connection_(connection), slot_(slot), make_(std::move(make)) {
    *slot_ = nullptr;
}

NodeStream::~NodeStream() {
    Connection::Lock lock(connection_);
    if (announce_ != nullptr) {
        pw_loop_destroy_source(pw_thread_loop_get_loop(connection_.threadLoop()), announce_);
    }
    if (*slot_ != nullptr) {
        spa_hook_remove(&hook_);
        pw_stream_destroy(*slot_);
        *slot_ = nullptr;
    }
}

int NodeStream::open(const std::string& description) {
    description_ = description;
    announce_ = pw_loop_add_event(pw_thread_loop_get_loop(connection_.threadLoop()),
                                  &NodeStream::onAnnounce, this);
    if (announce_ == nullptr) {
        return errno != 0 ? errno : ENOMEM;
    }
    int error = 0;
    *slot_ = make_(description_, &hook_, &error);
    return *slot_ != nullptr ? 0 : (error != 0 ? error : EIO);
}

int NodeStream::rename(const std::string& description) {
    if (const int injected = takeInjectedFailure(Operation::Rename); injected != 0) {
        return injected;
    }
    Connection::Lock lock(connection_);
    if (*slot_ == nullptr) {
        return ENOTCONN;
    }
    description_ = description;
    const spa_dict_item items[] = {
        SPA_DICT_ITEM_INIT(PW_KEY_NODE_DESCRIPTION, description.c_str()),
        SPA_DICT_ITEM_INIT(PW_KEY_MEDIA_NAME, description.c_str()),
    };
    const spa_dict dict = SPA_DICT_INIT_ARRAY(items);
    const int updated = pw_stream_update_properties(*slot_, &dict);
    if (updated < 0) {
        return -updated;
    }
    stale_ = true;
    announceAgain();
    return 0;
}

void NodeStream::stateChanged(pw_stream_state state) {
    state_ = state;
    // Not from inside the stream's own callback: on the next loop turn.
    if (stale_ && state != PW_STREAM_STATE_STREAMING && state != PW_STREAM_STATE_ERROR &&
        state != PW_STREAM_STATE_UNCONNECTED && announce_ != nullptr) {
        pw_loop_signal_event(pw_thread_loop_get_loop(connection_.threadLoop()), announce_);
    }
}

bool NodeStream::listingStale() {
    Connection::Lock lock(connection_);
    return stale_;
}

void NodeStream::onAnnounce(void* data, std::uint64_t /*count*/) {
    static_cast<NodeStream*>(data)->announceAgain();
}

void NodeStream::announceAgain() {
    // A stream in error belongs to a daemon that went away: the owner
    // publishes anew on the next connection.
    if (!stale_ || *slot_ == nullptr || state_ == PW_STREAM_STATE_STREAMING ||
        state_ == PW_STREAM_STATE_ERROR) {
        return;
    }
    stale_ = false;
    // The listener stays until the stream is gone: the owner hears it stop
    // and gives back its buffers.
    pw_stream_destroy(*slot_);
    *slot_ = nullptr;
    hook_ = spa_hook{};
    state_ = PW_STREAM_STATE_UNCONNECTED;
    int error = 0;
    *slot_ = make_(description_, &hook_, &error);
}

}  // namespace platform::pipewire
