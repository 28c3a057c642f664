#pragma once

// Entry points of the video-URL (HLS) handlers. The front end keeps video-URL
// support off; until the player is built these answer without a body and
// log that the request was not served.

#include <cstddef>
#include <cstdint>

namespace airplay {

struct raop_connection;
struct daemon_request;
struct daemon_response;
struct hls_session;

void hls_session_destroy(hls_session* session);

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
