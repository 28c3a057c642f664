#pragma once

// Connection layer between the daemon and the request handlers: builds the
// per-connection record, classifies each request (RAOP, AirPlay, HLS),
// applies the one-client rule, routes the request and completes the
// response. Runs on the daemon thread only.

#include <cstddef>
#include <cstdint>

namespace airplay {

struct raop;
struct raop_ntp;
struct raop_rtp;
struct raop_rtp_mirror;
struct pairing_session;
struct daemon_request;
struct daemon_response;

struct raop_connection {
    raop* server = nullptr;
    raop_ntp* ntp = nullptr;
    raop_rtp* rtp = nullptr;
    raop_rtp_mirror* mirror = nullptr;
    pairing_session* session = nullptr;
    uint8_t local[16]{};
    int localLength = 0;
    uint8_t remote[16]{};
    int remoteLength = 0;
    uint32_t zoneId = 0;
    int type = 0;
    char* sessionId = nullptr;
    bool remoteControlReported = false;
    // The 16-byte audio key of the last accepted key exchange.
    uint8_t audioKey[16]{};
    bool haveAudioKey = false;
};

using raop_handler = void (*)(raop_connection* connection, daemon_request* request,
                              daemon_response* response, uint8_t** body, size_t* length);

// Which handler serves a request; "" when it is unrouted. hlsRequest: a
// request with "Host" but neither "CSeq" nor "X-Apple-Session-ID".
const char* raop_route_name(const char* protocol, const char* method, const char* url,
                            bool hlsRequest);
raop_handler raop_route_handler(const char* protocol, const char* method, const char* url,
                                bool hlsRequest);

void* raop_connection_open(void* server, const uint8_t* local, int localLength,
                           const uint8_t* remote, int remoteLength, uint32_t zoneId);
void conn_request(void* connection, daemon_request* request, daemon_response** response);
void raop_connection_close(void* connection);
// Whether the connection's session has a running stream (timing, audio or
// mirroring); *traffic grows with what those streams receive.
bool raop_connection_session(void* connection, uint64_t* traffic);

}  // namespace airplay
