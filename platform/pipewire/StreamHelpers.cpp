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
                              spa_direction direction, int* error) {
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
        pw_stream_destroy(stream);
        return nullptr;
    }
    return stream;
}

namespace {

// How long a rename waits for the daemon to take or refuse the new stream.
constexpr std::int64_t kAnnounceAnswerNs = 5 * SPA_NSEC_PER_SEC;

bool settled(pw_stream_state state) {
    return state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING;
}

}  // namespace

struct NodeStream::Stream {
    NodeStream* owner = nullptr;
    pw_stream* stream = nullptr;
    std::string description;
    spa_hook own{};     // NodeStream's state listener
    spa_hook owners{};  // the owner's listener, once the stream is the node's
    bool ownerListening = false;
    pw_stream_state state = PW_STREAM_STATE_UNCONNECTED;
    bool refused = false;
    int error = 0;  // why it was refused, a positive errno value
};

NodeStream::NodeStream(Connection& connection, pw_stream** slot, const pw_stream_events* events,
                       void* data, Make make, Adopting adopting)
    : connection_(connection),
      slot_(slot),
      events_(events),
      data_(data),
      make_(std::move(make)),
      adopting_(std::move(adopting)) {
    *slot_ = nullptr;
}

NodeStream::~NodeStream() {
    Connection::Lock lock(connection_);
    if (announce_ != nullptr) {
        pw_loop_destroy_source(pw_thread_loop_get_loop(connection_.threadLoop()), announce_);
    }
    destroy(std::move(successor_), false);
    destroy(std::move(current_), false);
    *slot_ = nullptr;
}

std::unique_ptr<NodeStream::Stream> NodeStream::make(const std::string& description, int* error) {
    static const pw_stream_events stateEvents = [] {
        pw_stream_events events{};
        events.version = PW_VERSION_STREAM_EVENTS;
        events.state_changed = &NodeStream::onStateChanged;
        return events;
    }();
    *error = 0;
    connection_.clearLastError();
    pw_stream* made = make_(description, error);
    if (made == nullptr) {
        if (*error == 0) {
            *error = EIO;
        }
        return nullptr;
    }
    auto stream = std::make_unique<Stream>();
    stream->owner = this;
    stream->stream = made;
    stream->description = description;
    // Connecting is asynchronous: the state the stream is in now is what
    // counts until the next event.
    stream->state = pw_stream_get_state(made, nullptr);
    pw_stream_add_listener(made, &stream->own, &stateEvents, stream.get());
    return stream;
}

void NodeStream::destroy(std::unique_ptr<Stream> stream, bool keepOwner) {
    if (!stream) {
        return;
    }
    spa_hook_remove(&stream->own);
    if (stream->ownerListening && !keepOwner) {
        spa_hook_remove(&stream->owners);
    }
    pw_stream_destroy(stream->stream);
}

int NodeStream::open(const std::string& description) {
    description_ = description;
    announce_ = pw_loop_add_event(pw_thread_loop_get_loop(connection_.threadLoop()),
                                  &NodeStream::onAnnounce, this);
    if (announce_ == nullptr) {
        return errno != 0 ? errno : ENOMEM;
    }
    int error = 0;
    current_ = make(description, &error);
    if (!current_) {
        return error;
    }
    // The first stream is the node's from the start (the loop lock is held:
    // no event of it has been seen yet).
    pw_stream_add_listener(current_->stream, &current_->owners, events_, data_);
    current_->ownerListening = true;
    *slot_ = current_->stream;
    listed_ = description;
    return 0;
}

int NodeStream::rename(const std::string& description) {
    if (const int injected = takeInjectedFailure(Operation::Rename); injected != 0) {
        return injected;
    }
    Connection::Lock lock(connection_);
    if (!current_) {
        return ENOTCONN;
    }
    if (description == description_ && description == listed_ && !successor_) {
        return 0;
    }
    pw_thread_loop* loop = connection_.threadLoop();
    timespec until{};
    pw_thread_loop_get_time(loop, &until, kAnnounceAnswerNs);
    // An announcement started by the event thread is answered first.
    renameWaiting_ = true;
    while (successor_ && !successor_->refused && !settled(successor_->state)) {
        if (pw_thread_loop_timed_wait_full(loop, &until) != 0) {
            break;
        }
    }
    renameWaiting_ = false;
    if (successor_) {
        if (!successor_->refused) {
            return EBUSY;
        }
        destroy(std::move(successor_), false);
    }
    if (current_->state == PW_STREAM_STATE_STREAMING) {
        // A client streams: the info now, the listing once it is done.
        const spa_dict_item items[] = {
            SPA_DICT_ITEM_INIT(PW_KEY_NODE_DESCRIPTION, description.c_str()),
            SPA_DICT_ITEM_INIT(PW_KEY_MEDIA_NAME, description.c_str()),
        };
        const spa_dict dict = SPA_DICT_INIT_ARRAY(items);
        const int updated = pw_stream_update_properties(current_->stream, &dict);
        if (updated < 0) {
            return -updated;
        }
        description_ = description;
        retryAfterChange_ = false;
        return 0;
    }
    int error = 0;
    successor_ = make(description, &error);
    if (!successor_) {
        return error;
    }
    renameWaiting_ = true;
    pw_thread_loop_get_time(loop, &until, kAnnounceAnswerNs);
    while (successor_ && !successor_->refused && !settled(successor_->state)) {
        if (pw_thread_loop_timed_wait_full(loop, &until) != 0) {
            break;
        }
    }
    renameWaiting_ = false;
    if (!successor_) {
        // Taken: adopt() made it the node's stream.
        description_ = description;
        retryAfterChange_ = false;
        return 0;
    }
    const int result = successor_->refused ? successor_->error : ETIMEDOUT;
    destroy(std::move(successor_), false);
    return result;
}

void NodeStream::onStateChanged(void* data, pw_stream_state /*old*/, pw_stream_state state,
                                const char* /*error*/) {
    auto* stream = static_cast<Stream*>(data);
    NodeStream* self = stream->owner;
    stream->state = state;
    if (stream == self->successor_.get()) {
        if (settled(state)) {
            // Adopted in this very event: a client can link to the new
            // node only after it was taken, and the owner hears all of it.
            self->adopt();
            self->wakeWaiter();
        } else if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
            // The stream tells only that it failed; why is the daemon's
            // error that came with it.
            stream->refused = true;
            stream->error = self->connection_.lastError(nullptr);
            if (stream->error == 0) {
                stream->error = EIO;
            }
            self->wakeWaiter();
            // Not destroyed inside its own event: on the next loop turn.
            pw_loop_signal_event(pw_thread_loop_get_loop(self->connection_.threadLoop()),
                                 self->announce_);
        }
        return;
    }
    if (stream != self->current_.get()) {
        return;
    }
    self->retryAfterChange_ = false;
    if (self->description_ != self->listed_ && state != PW_STREAM_STATE_STREAMING &&
        state != PW_STREAM_STATE_ERROR && state != PW_STREAM_STATE_UNCONNECTED) {
        pw_loop_signal_event(pw_thread_loop_get_loop(self->connection_.threadLoop()),
                             self->announce_);
    }
}

void NodeStream::onAnnounce(void* data, std::uint64_t /*count*/) {
    static_cast<NodeStream*>(data)->settle();
}

void NodeStream::adopt() {
    std::unique_ptr<Stream> old = std::move(current_);
    current_ = std::move(successor_);
    if (adopting_) {
        adopting_();
    }
    pw_stream_add_listener(current_->stream, &current_->owners, events_, data_);
    current_->ownerListening = true;
    *slot_ = current_->stream;
    listed_ = current_->description;
    // The owner still listens while the old one goes: it hears its buffers
    // taken away.
    destroy(std::move(old), true);
}

void NodeStream::settle() {
    if (successor_ && successor_->refused && !renameWaiting_) {
        // An announcement of the event thread's own: kept for the next
        // time the node stops streaming.
        destroy(std::move(successor_), false);
        retryAfterChange_ = true;
    }
    // A stream in error belongs to a daemon that went away: the owner
    // publishes anew on the next connection.
    if (successor_ || retryAfterChange_ || !current_ || description_ == listed_ ||
        current_->state == PW_STREAM_STATE_STREAMING || current_->state == PW_STREAM_STATE_ERROR ||
        current_->state == PW_STREAM_STATE_UNCONNECTED) {
        return;
    }
    int error = 0;
    successor_ = make(description_, &error);
    if (!successor_) {
        retryAfterChange_ = true;
    }
}

void NodeStream::wakeWaiter() {
    if (renameWaiting_) {
        pw_thread_loop_signal(connection_.threadLoop(), false);
    }
}

}  // namespace platform::pipewire
