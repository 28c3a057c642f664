#pragma once

// The desktop program's side of the AirPlay server: the process-wide front-end
// state, the start and stop steps of the service registration and the server,
// the handlers of the server's callback table and the front end's log.
//
// The handlers turn the server's callbacks into actions of the media
// pipeline: access units go to the video hand-off (AirplayVideoHandoff.h),
// PCM to the audio output (AppleWifiAudioPlayer.h), a lost connection to one
// restart request on the event hub, the end of the last connection (1.5 s
// later, when nobody came back) to the end of the cast session. They also
// apply the admission rule: only iPhone model identifiers (six characters,
// a major number, a comma, a minor number) get a session.
//
// Threads: the start and stop steps run on the worker's thread
// (AppleWifiCastSorvo); the handlers on the server's threads (request,
// audio, mirroring, timing); the delayed close on the GUI thread. The
// front-end mutex guards only the connection count and generation and is
// never held while calling out.

#include <cstdint>
#include <string>
#include <vector>

namespace airplay {

class AppleWifiAudioPlayer;
struct decoded_audio_frame;
struct mirror_video_frame;
struct raop_ntp;

// The ports of the receiver (keys of the program's configuration; the
// defaults are the ones senders and the registration expect).
struct AirplayPorts {
    uint16_t mirrorData = 35100;    // TCP
    uint16_t server = 35101;        // TCP, RTSP/HTTP
    uint16_t timing = 35100;        // UDP
    uint16_t audioControl = 35101;  // UDP
    uint16_t audioData = 35102;     // UDP
};

// Set by the shell before the receiver starts; read at each start.
void airplay_set_ports(const AirplayPorts& ports);
AirplayPorts airplay_ports();
// How long a connection to the server port may stay silent with nothing
// under way (airplay/server/Httpd.h); 0 keeps the library's 30 s. Read at
// each start.
void airplay_set_idle_timeout_ms(int milliseconds);

constexpr int kAirplayLogLevel = 6;
constexpr int kAirplayMaxNtpTimeouts = 5;
constexpr int kAirplayMaxFps = 30;
constexpr int kAirplayHevcFeatureBit = 42;
// The delay after the last connection closed before the cast ends.
constexpr int kAirplayLastCloseDelayMs = 1500;

// The front end's log: levels 0-3 critical "[VEZOZUDI ERROR]", 4 warning
// "[VEZOZUDI WARN ]", the rest debug "[VEZOZUDI INFO ]"; above level 6
// dropped. At most 2047 characters.
void airplay_log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void on_library_log(void* context, int level, const char* text);

// The identity fixed at construction of the worker (GUI thread, before any
// server thread exists).
void airplay_set_identity(const std::string& serverName, const std::string& deviceIdText);
std::string airplay_server_name_text();
std::string airplay_device_id_text();

// Start and stop steps (worker thread). Results as the worker's log reports
// them: start_dnssd 0, 1 (registration failed) or 2 (one exists);
// start_raop_server 0, -1 (server not created), -2 (no registration), -3
// (cannot listen); register_dnssd 0, -3 (_raop._tcp) or -4 (_airplay._tcp).
int start_dnssd(const std::vector<char>& hardwareAddress, const std::string& serverName);
int start_raop_server(uint16_t width, uint16_t height, int maxFps, const AirplayPorts& ports);
int register_dnssd();
void stop_raop_server();
void stop_dnssd();
// The registration object's features (after start_dnssd), 0 without one.
uint64_t airplay_registration_features();
// The server's bound RTSP/HTTP port, 0 while none runs.
uint16_t airplay_server_port();

// The front end's connection bookkeeping (start of a receiver).
void airplay_begin_receiver();
uint32_t airplay_open_connections();
uint64_t airplay_connection_generation();

// The admission rule of the client_request handler.
bool airplay_admits_model(const char* model);

// The audio output, created by the first audio block; none before.
AppleWifiAudioPlayer* airplay_audio_output();

// The sender's reported picture size (video_size); 0 x 0 after a reset.
void airplay_reported_size(float* width, float* height);

// The AirPlay share of the shell's cast-session reset: a new decoder may be
// created by the next access unit, the reported size is 0 x 0.
void airplay_reset_cast_state();

// Handlers of the callback table (slot 0, the context, stays empty).
void on_audio_data(void* context, decoded_audio_frame* frame);
void on_mirror_video_data(void* context, raop_ntp* ntp, mirror_video_frame* frame);
void on_connection_open(void* context);
void on_connection_close(void* context);
void on_connection_lost(void* context, int32_t timeouts, bool resetVideo);
void on_last_connection_closed(uint64_t generation);
void on_client_request(void* context, const char* deviceId, const char* model, const char* name,
                       bool* admit);
void on_audio_volume(void* context, float volumeDb);
void on_audio_metadata(void* context, const uint8_t* data, int length);
void on_audio_progress(void* context, uint32_t start, uint32_t current, uint32_t end);

}  // namespace airplay
