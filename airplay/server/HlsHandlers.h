#pragma once

// The video-URL (HLS) side of the AirPlay server: a sender hands over a
// stream's master playlist address instead of mirroring; the server fetches
// the playlists through the sender over a reversed connection (FCUP
// requests), rewrites them for a local player, serves them on the local
// prefix ("http://localhost:" and the server port) and reports the host's
// playback state. The host plays through the video_play slot.
//
// The option "hls" switches this on; without it the connection layer never
// routes here. At most one session per server (the last "/server-info").
// Limits: session and playback ids of at most 36 characters (longer ones are
// refused), at most kHlsMaxMediaPlaylists media playlists per master, a media
// playlist that comes before any master playlist is ignored.
//
// Threads: the daemon thread only (the slots are called on it).

#include <cstddef>
#include <cstdint>
#include <string>

namespace airplay {

struct raop_connection;
struct daemon_request;
struct daemon_response;
struct hls_session;

constexpr size_t kHlsMaxIdLength = 36;
constexpr int kHlsMaxMediaPlaylists = 32;

void hls_session_destroy(hls_session* session);

// A condensed media playlist ("#YT-EXT-CONDENSED-URL") written out in full;
// any other playlist unchanged.
std::string hls_expand_media_playlist(const std::string& playlist);
// "#EXTINF:" entries and the sum of their durations.
int hls_count_chunks(const std::string& playlist, double* totalSeconds);

void http_handler_playlist(raop_connection*, daemon_request*, daemon_response*, uint8_t**, size_t*);
void http_handler_get_property(raop_connection*, daemon_request*, daemon_response*, uint8_t**,
                               size_t*);
void http_handler_reverse(raop_connection*, daemon_request*, daemon_response*, uint8_t**, size_t*);
void http_handler_play(raop_connection*, daemon_request*, daemon_response*, uint8_t**, size_t*);
void http_handler_scrub(raop_connection*, daemon_request*, daemon_response*, uint8_t**, size_t*);
void http_handler_rate(raop_connection*, daemon_request*, daemon_response*, uint8_t**, size_t*);
void http_handler_stop(raop_connection*, daemon_request*, daemon_response*, uint8_t**, size_t*);
void http_handler_action(raop_connection*, daemon_request*, daemon_response*, uint8_t**, size_t*);
void http_handler_server_info(raop_connection*, daemon_request*, daemon_response*, uint8_t**,
                              size_t*);
void http_handler_playback_info(raop_connection*, daemon_request*, daemon_response*, uint8_t**,
                                size_t*);
void http_handler_set_property(raop_connection*, daemon_request*, daemon_response*, uint8_t**,
                               size_t*);

}  // namespace airplay
