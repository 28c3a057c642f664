#pragma once

// The AirPlay server library's top object. The host creates it with a table
// of callbacks, sets options and ports, starts it and then hears everything
// (connections, audio, video, volume, teardown, lost clients) through that
// table, on the library's threads:
//   daemon thread "ap-httpd": requests, pairing, SETUP, TEARDOWN;
//   per connection "ap-ntp" (timing), "ap-audio" and "ap-mirror" (streams).
// Slots of different connections may run at the same time.
// Results: 0 success, small negative numbers for failures.

#include <cstddef>
#include <cstdint>

namespace airplay {

struct raop_ntp;

// What the host's player reports at GET "/playback-info" (video-URL casting).
struct time_range {
    double start;
    double duration;
};
struct playback_info {
    double duration;  // seconds; -1: playback is finishing
    double position;  // seconds; -1: no information
    float rate;
    bool readyToPlay;
    bool playbackBufferEmpty;
    bool playbackBufferFull;
    bool playbackLikelyToKeepUp;
    int32_t loadedRangeCount;
    int32_t seekableRangeCount;
    time_range* loadedRanges;
    time_range* seekableRanges;
};

struct decoded_audio_frame {
    uint8_t* data;
    uint32_t length;
    int32_t sampleRate;
    uint16_t channels;
    uint16_t bitsPerSample;
};

struct mirror_video_frame {
    bool isH265;
    int32_t unitCount;
    uint8_t* data;
    int32_t length;
    uint64_t localTimeNs;
    uint64_t remoteTimeNs;
};

// 30 pointer-sized slots; slot 0 is the context passed to every call. Any
// function may be left unset, except audio_data and video_data.
struct raop_host_callbacks {
    void* context;
    void (*audio_data)(void* context, decoded_audio_frame* frame);
    void (*video_data)(void* context, raop_ntp* ntp, mirror_video_frame* frame);
    void (*mirror_pause)(void* context);
    void (*mirror_resume)(void* context);
    void (*connection_opened)(void* context);
    void (*connection_closed)(void* context);
    void (*connection_lost)(void* context, int32_t timeouts, bool resetVideo);
    void (*teardown)(void* context, bool* audioNamed, bool* mirrorNamed);
    void (*audio_flushed)(void* context);
    void (*video_flushed)(void* context);
    void (*volume)(void* context, float volumeDb);
    void (*metadata)(void* context, const uint8_t* data, int length);
    void (*coverart)(void* context, const uint8_t* data, int length);
    void (*dacp_ids)(void* context, const char* dacpId, const char* activeRemote);
    void (*progress)(void* context, uint32_t start, uint32_t current, uint32_t end);
    void (*audio_format)(void* context, uint8_t* compressionType, uint16_t* samplesPerFrame,
                         bool* usingScreen, bool* isMedia, uint64_t* audioFormat);
    void (*video_size)(void* context, float* sourceWidth, float* sourceHeight, float* width,
                       float* height);
    void (*client_request)(void* context, const char* deviceId, const char* model, const char* name,
                           bool* admit);
    // The PIN reaches the host only through this slot; it is never logged.
    void (*show_pin)(void* context, const char* pin);
    void (*client_registered)(void* context, const char* deviceId, const char* publicKeyBase64,
                              const char* name);
    bool (*client_known)(void* context, const char* publicKeyBase64);
    void (*remote_control_export)(void* context, const char* activeRemote, const char* dacpId);
    void (*video_restart)(void* context);
    void (*video_codec)(void* context, int32_t codec);
    void (*video_play)(void* context, const char* location, float startSeconds);
    void (*video_scrub)(void* context, float positionSeconds);
    void (*video_rate)(void* context, float rate);
    void (*video_stop)(void* context);
    void (*video_playback_info)(void* context, playback_info* info);
};

// What GET "/info" needs of the service registration object. The
// registration client fills it; `object` is passed back to every function.
struct raop_registration {
    void* object;
    const char* (*server_name)(void* object, int* length);
    const char* (*hw_address)(void* object, int* length);
    uint64_t (*feature_bits)(void* object);
    const char* (*airplay_txt)(void* object, int* length);
    // Gives the registration the 64-character public key text (not copied;
    // it lives as long as the raop object).
    void (*set_public_key)(void* object, const char* text);
};

// Obtains the 16-byte audio key from the 72-byte "ekey" of SETUP; 0 on
// success. Real senders need a component outside this system for it; see
// airplay/crypto/AudioKeyDecoder.h for the test implementation.
using raop_ekey_decoder_fn = int (*)(void* context, const uint8_t* ekey, size_t length,
                                     uint8_t key[16]);

using raop_log_sink_fn = void (*)(void* context, int level, const char* text);

struct raop;

raop* raop_create(const raop_host_callbacks* callbacks);
// Identity from the key file (an empty path: the per-user default file).
int raop_init_server(raop* server, bool noHold, const char* device, const char* keyFilePath);
void raop_log_sink(raop* server, raop_log_sink_fn sink, void* context);
void raop_log_level(raop* server, int level);
// 0 stored, 1 out of range (see the option table), -1 unknown name. After
// raop_init_server also the server port's time-outs in milliseconds (1 to
// 86400000; airplay/server/Httpd.h): "idle_timeout_ms",
// "session_idle_timeout_ms", "progress_timeout_ms".
int raop_set_option(raop* server, const char* name, int32_t value);
void raop_assign_udp_ports(raop* server, uint16_t timing, uint16_t audioControl,
                           uint16_t audioData);
void raop_assign_tcp_ports(raop* server, uint16_t mirrorData, uint16_t serverPort);
uint16_t raop_get_port(raop* server);
// Lines of raop_start go to the program's own log (not the library
// logger): the host installs a writer once (level 4 warning, 6 information);
// without one they go to standard error. Process-wide.
using raop_program_log_fn = void (*)(int level, const char* line);
void raop_set_program_log(raop_program_log_fn writer);
// Writes one line through the installed writer (library modules use it for
// the few lines that go to the program's log rather than the library's).
void raop_program_log(int level, const char* line);
int raop_start(raop* server, uint16_t* port);
void raop_set_port(raop* server, uint16_t port);
void raop_set_dnssd(raop* server, const raop_registration* registration);
void raop_set_ekey_decoder(raop* server, raop_ekey_decoder_fn decoder, void* context);
// How audio payloads are decoded for later SETUPs: "aac-eld" (the default)
// or "pcm16", the stand-in for tests that have no AAC-ELD encoder (see
// airplay/streams/AudioPayloadDecoder.h). 0, or -1 for another name.
int raop_set_audio_decoder(raop* server, const char* name);
bool raop_is_running(raop* server);
void raop_stop(raop* server);
// Any thread: every connection whose type is known is closed by the daemon
// thread on its next pass.
void raop_drop_typed_connections(raop* server);
void raop_destroy(raop* server);
// The 64-character public key text (valid while the server lives).
const char* raop_public_key_text(raop* server);

constexpr uint16_t kRaopDefaultServerPort = 35101;
constexpr uint16_t kRaopDefaultMirrorPort = 35100;
constexpr uint16_t kRaopDefaultTimingPort = 35100;
constexpr uint16_t kRaopDefaultAudioControlPort = 35101;
constexpr uint16_t kRaopDefaultAudioDataPort = 35102;

}  // namespace airplay
