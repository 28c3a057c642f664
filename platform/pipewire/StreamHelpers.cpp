#include "platform/pipewire/StreamHelpers.h"

#include <cerrno>

#include <spa/param/audio/format-utils.h>
#include <spa/pod/builder.h>

#include "platform/pipewire/PipeWireConnection.h"
#include "platform/pipewire/PipeWireFaults.h"

namespace platform::pipewire {

pw_stream* connectAudioStream(Connection& connection, const char* mediaClass,
                              const std::string& nodeName, const std::string& description,
                              const AudioFormat& format, spa_direction direction,
                              spa_hook* listener, const pw_stream_events* events, void* data,
                              int* error) {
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

int renameStream(Connection& connection, pw_stream* stream, const std::string& description) {
    if (const int injected = takeInjectedFailure(Operation::Rename); injected != 0) {
        return injected;
    }
    const spa_dict_item items[] = {
        SPA_DICT_ITEM_INIT(PW_KEY_NODE_DESCRIPTION, description.c_str()),
        SPA_DICT_ITEM_INIT(PW_KEY_MEDIA_NAME, description.c_str()),
    };
    const spa_dict dict = SPA_DICT_INIT_ARRAY(items);
    Connection::Lock lock(connection);
    const int updated = pw_stream_update_properties(stream, &dict);
    return updated < 0 ? -updated : 0;
}

}  // namespace platform::pipewire
