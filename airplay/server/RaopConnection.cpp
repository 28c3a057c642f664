/*
 * Carries a connection from accept to close and answers its requests in between.
 * raop_connection_open builds the record that the daemon hands back as an opaque pointer.
 * conn_request then classifies the connection on its first usable request, prepares a 200 status,
 * lets a handler found in the route table add headers and a body, and finishes and logs the
 * response. The record holds the pairing session and the timing, audio and mirror streams, which
 * handlers create and raop_connection_close destroys. Server-wide state such as the callbacks and
 * the daemon is reached through the record's server pointer.
 */
#include "airplay/server/RaopConnection.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <openssl/crypto.h>
#include <plist/plist.h>

#include "airplay/log/LibLog.h"
#include "airplay/log/TextUtils.h"
#include "airplay/ntp/RaopNtp.h"
#include "airplay/pairing/Pairing.h"
#include "airplay/server/DaemonRequest.h"
#include "airplay/server/DaemonResponse.h"
#include "airplay/server/HlsHandlers.h"
#include "airplay/server/Httpd.h"
#include "airplay/server/RaopHandlers.h"
#include "airplay/server/RaopInternal.h"
#include "airplay/streams/RaopRtp.h"
#include "airplay/streams/RaopRtpMirror.h"

namespace airplay {

namespace {

// One row of the routing table. Protocol and method are compared exactly and are case-sensitive;
// the URL test depends on the two fields below.
struct Route {
    const char* protocol;
    const char* method;
    const char* url;  // nullptr: any
    // True compares just the leading part of the URL, for requests that carry a query: "/rate?"
    // accepts "/rate?value=1". False demands the whole URL, so "/pair-setup" does not catch
    // "/pair-setup-pin".
    bool prefix;
    const char* name;
    raop_handler handler;
};

// The table is searched from the top and the first match wins. A new row with a null URL or a
// prefix must therefore not stand above a more specific row for the same protocol and method.
// "/getProperty" appears twice because the RTSP form has no query while the HTTP form does.
const Route kRoutes[] = {
    {"RTSP/1.0", "POST", "/feedback", false, "feedback", raop_handler_feedback},
    {"RTSP/1.0", "POST", "/pair-pin-start", false, "pair-pin-start", raop_handler_pair_pin_start},
    {"RTSP/1.0", "POST", "/pair-setup-pin", false, "pair-setup-pin", raop_handler_pair_setup_pin},
    {"RTSP/1.0", "POST", "/pair-setup", false, "pair-setup", raop_handler_pair_setup},
    {"RTSP/1.0", "POST", "/pair-verify", false, "pair-verify", raop_handler_pair_verify},
    {"RTSP/1.0", "POST", "/getProperty", false, "getProperty", http_handler_get_property},
    {"RTSP/1.0", "GET", "/info", false, "info", raop_handler_info},
    {"RTSP/1.0", "OPTIONS", nullptr, false, "options", raop_handler_options},
    {"RTSP/1.0", "SETUP", nullptr, false, "setup", raop_handler_setup},
    {"RTSP/1.0", "GET_PARAMETER", nullptr, false, "get_parameter", raop_handler_get_parameter},
    {"RTSP/1.0", "SET_PARAMETER", nullptr, false, "set_parameter", raop_handler_set_parameter},
    {"RTSP/1.0", "RECORD", nullptr, false, "record", raop_handler_record},
    {"RTSP/1.0", "FLUSH", nullptr, false, "flush", raop_handler_flush},
    {"RTSP/1.0", "TEARDOWN", nullptr, false, "teardown", raop_handler_teardown},
    {"HTTP/1.1", "POST", "/reverse", false, "reverse", http_handler_reverse},
    {"HTTP/1.1", "POST", "/play", false, "play", http_handler_play},
    {"HTTP/1.1", "POST", "/getProperty?", true, "getProperty", http_handler_get_property},
    {"HTTP/1.1", "POST", "/scrub?", true, "scrub", http_handler_scrub},
    {"HTTP/1.1", "POST", "/rate?", true, "rate", http_handler_rate},
    {"HTTP/1.1", "POST", "/stop", false, "stop", http_handler_stop},
    {"HTTP/1.1", "POST", "/action", false, "action", http_handler_action},
    {"HTTP/1.1", "GET", "/server-info", false, "server-info", http_handler_server_info},
    {"HTTP/1.1", "GET", "/playback-info", false, "playback-info", http_handler_playback_info},
    {"HTTP/1.1", "PUT", "/setProperty?", true, "setProperty", http_handler_set_property},
};

// Returns a pointer to static storage, so callers may keep it and must not free it. Null means
// that no row matched or that one of the three strings was missing.
const Route* findRoute(const char* protocol, const char* method, const char* url, bool hlsRequest) {
    // Kept out of kRoutes because its protocol and method are null, and the loop below passes
    // those fields to strcmp without a check.
    static const Route kPlaylist = {nullptr, nullptr,    nullptr,
                                    false,   "playlist", http_handler_playlist};
    // Tested before the null check, so an HLS request is served whatever its protocol, method or
    // URL, and the playlist handler has to sort out the URL itself.
    if (hlsRequest) {
        return &kPlaylist;
    }
    if (protocol == nullptr || method == nullptr || url == nullptr) {
        return nullptr;
    }
    for (const Route& route : kRoutes) {
        if (strcmp(route.protocol, protocol) != 0 || strcmp(route.method, method) != 0) {
            continue;
        }
        if (route.url == nullptr || (route.prefix ? strncmp(url, route.url, strlen(route.url)) == 0
                                                  : strcmp(url, route.url) == 0)) {
            return &route;
        }
    }
    return nullptr;
}

// Picks a readable form for a body by searching the whole header text for a content type: property
// lists become XML, text is made printable, and the rest is hex-dumped. textAlsoHls widens the
// text case to playlists and is set for responses. The body stays the caller's.
void logBody(liblog* log, const char* headerText, const uint8_t* body, size_t length,
             bool textAlsoHls) {
    if (body == nullptr || length == 0) {
        return;
    }
    if (headerText != nullptr && strstr(headerText, "apple-binary-plist") != nullptr) {
        plist_t list = nullptr;
        // The list pointer starts as null, so a body that is announced as a property list but does
        // not parse logs nothing and is not hex-dumped either.
        plist_from_bin(reinterpret_cast<const char*>(body), static_cast<uint32_t>(length), &list);
        if (list != nullptr) {
            char* xml = nullptr;
            uint32_t xmlLength = 0;
            plist_to_xml(list, &xml, &xmlLength);
            if (xml != nullptr) {
                // The text goes in as an argument and not as the format, because a percent sign in
                // a client's data would otherwise be read as a conversion.
                liblog_write(log, kLogDebug, "%s", xml);
                free(xml);
            }
            plist_free(list);
        }
        return;
    }
    if (headerText != nullptr && (strstr(headerText, "text/") != nullptr ||
                                  (textAlsoHls && strstr(headerText, "x-mpegURL") != nullptr))) {
        char* text = printable_body_text(body, length);
        if (text != nullptr) {
            liblog_write(log, kLogDebug, "%s", text);
            free(text);
        }
        return;
    }
    char* dump = hex_dump_text(body, length, 16);
    if (dump != nullptr) {
        liblog_write(log, kLogDebug, "%s", dump);
        free(dump);
    }
}

// Silences another connection's streams without destroying them. Its pointers stay set, and that
// connection's own close still frees the objects, so nothing may be freed here.
void stopRaopStreamsFor(raop* server, raop_connection* other) {
    if (other->mirror != nullptr) {
        liblog_write(server->log, kLogDebug,
                     "New AirPlay connection: stopping RAOP mirror service on RAOP connection %p",
                     static_cast<void*>(other));
        raop_rtp_mirror_stop(other->mirror);
    }
    if (other->rtp != nullptr) {
        liblog_write(server->log, kLogDebug,
                     "New AirPlay connection: stopping RAOP audio service on RAOP connection %p",
                     static_cast<void*>(other));
        raop_rtp_stop(other->rtp);
        liblog_write(server->log, kLogDebug,
                     "New AirPlay connection: stopping NTP time service on RAOP connection %p",
                     static_cast<void*>(other));
        if (other->ntp != nullptr) {
            raop_ntp_stop(other->ntp);
        }
    }
}

}  // namespace

// Shares findRoute with raop_route_handler, so the name and the handler reported for one request
// come from the same row.
const char* raop_route_name(const char* protocol, const char* method, const char* url,
                            bool hlsRequest) {
    const Route* route = findRoute(protocol, method, url, hlsRequest);
    return route != nullptr ? route->name : "";
}

raop_handler raop_route_handler(const char* protocol, const char* method, const char* url,
                                bool hlsRequest) {
    const Route* route = findRoute(protocol, method, url, hlsRequest);
    return route != nullptr ? route->handler : nullptr;
}

// Returns the record as the opaque pointer that the other entry points cast back, or null when
// memory or the pairing session cannot be had. The connection_opened callback runs last, so the
// host is not told about a connection that failed to open.
void* raop_connection_open(void* opaque, const uint8_t* local, int localLength,
                           const uint8_t* remote, int remoteLength, uint32_t zoneId) {
    auto* server = static_cast<raop*>(opaque);
    auto* c = new (std::nothrow) raop_connection();
    if (c == nullptr) {
        return nullptr;
    }
    c->server = server;
    c->session = pairing_session_create(server->identity);
    // Nothing but the record exists at this point, so deleting it is the whole cleanup, and the
    // host has not been notified yet.
    if (c->session == nullptr) {
        delete c;
        return nullptr;
    }
    char text[64];
    address_to_text(local, localLength, zoneId, text, sizeof text);
    liblog_write(server->log, kLogInfo, "Local : %s", text);
    address_to_text(remote, remoteLength, zoneId, text, sizeof text);
    liblog_write(server->log, kLogInfo, "Remote: %s", text);
    // The address arrays hold 16 bytes, enough for IPv6, so the stored length is clipped before it
    // is used as the copy size below. An IPv4 address keeps its length of 4.
    c->localLength = localLength > 16 ? 16 : localLength;
    c->remoteLength = remoteLength > 16 ? 16 : remoteLength;
    if (local != nullptr) {
        memcpy(c->local, local, c->localLength);
    }
    if (remote != nullptr) {
        memcpy(c->remote, remote, c->remoteLength);
    }
    c->zoneId = zoneId;
    const raop_host_callbacks& cb = server->callbacks;
    if (cb.connection_opened != nullptr) {
        cb.connection_opened(cb.context);
    }
    return c;
}

// Undoes raop_connection_open and whatever SETUP added. Null is accepted and ignored. The record
// is gone on return, so the daemon must not use the pointer again.
void raop_connection_close(void* opaque) {
    auto* c = static_cast<raop_connection*>(opaque);
    if (c == nullptr) {
        return;
    }
    raop* server = c->server;
    liblog_write(server->log, kLogDebug, "Destroying connection");
    const raop_host_callbacks& cb = server->callbacks;
    if (cb.connection_closed != nullptr) {
        cb.connection_closed(cb.context);
    }
    // Audio and mirroring were given the timing object when they were created, so they are
    // destroyed first and the timing object last.
    raop_rtp_destroy(c->rtp);
    raop_rtp_mirror_destroy(c->mirror);
    raop_ntp_destroy(c->ntp);
    c->rtp = nullptr;
    c->mirror = nullptr;
    c->ntp = nullptr;
    // Called after the streams are gone, so the mirror of this connection can no longer deliver
    // video behind the flush.
    if (cb.video_flushed != nullptr) {
        cb.video_flushed(cb.context);
    }
    pairing_session_destroy(c->session);
    // The session ID was made with strdup, so it is released with free and not delete.
    free(c->sessionId);
    // Deleting the record would leave the key bytes in freed memory. OPENSSL_cleanse is used
    // because a plain memset just before the delete could be optimized away.
    OPENSSL_cleanse(c->audioKey, sizeof c->audioKey);
    delete c;
}

// Adds up the counters of the streams that are running now. A stopped stream contributes nothing
// even if its object still exists: 500 mirror packets, 200 audio packets and 3 timing samples give
// 703, or 203 once mirroring stops.
bool raop_connection_session(void* opaque, uint64_t* traffic) {
    auto* c = static_cast<raop_connection*>(opaque);
    bool live = false;
    uint64_t total = 0;
    if (c->mirror != nullptr && raop_rtp_mirror_is_running(c->mirror)) {
        live = true;
        total += raop_rtp_mirror_counts(c->mirror).packetsReceived;
    }
    if (c->rtp != nullptr && raop_rtp_is_running(c->rtp)) {
        live = true;
        total += raop_rtp_packets_received(c->rtp);
    }
    if (c->ntp != nullptr && raop_ntp_is_running(c->ntp)) {
        live = true;
        total += static_cast<uint64_t>(raop_ntp_sample_count(c->ntp));
    }
    *traffic = total;
    return live;
}

// Serves one request in a fixed order: read the identifying headers, create the response, settle
// the connection type, run the handler, add the closing headers, finish and log. Early returns
// leave *responseOut untouched, so the caller must have set it to null beforehand to tell that
// there is no answer.
void conn_request(void* opaque, daemon_request* request, daemon_response** responseOut) {
    auto* c = static_cast<raop_connection*>(opaque);
    raop* server = c->server;
    liblog* log = server->log;
    // Rendering a body as XML or hex costs time and memory, so it is skipped altogether when debug
    // lines would not be written.
    bool dump = liblog_level(log) >= kLogDebug;
    liblog_write(log, kLogDebug, "conn_request");
    const char* method = daemon_request_method(request);
    if (method == nullptr) {
        return;
    }
    const char* cseq = daemon_request_header(request, "CSeq");
    const char* sessionId = daemon_request_header(request, "X-Apple-Session-ID");
    const char* host = daemon_request_header(request, "Host");
    const char* url = daemon_request_url(request);
    const char* protocol = daemon_request_protocol(request);
    // Decided anew for each request from its headers, unlike c->type, which stays once it is set.
    bool hlsRequest = host != nullptr && cseq == nullptr && sessionId == nullptr;
    // A missing CSeq covers both the AirPlay video and the HLS case, so this one test turns both
    // off. RTSP requests with a CSeq pass whatever the setting.
    if (cseq == nullptr && !server->hlsSupport) {
        liblog_write(log, kLogInfo,
                     "ignoring AirPlay video streaming request (HLS support is switched off)");
        return;
    }
    daemon_response* response = daemon_response_create();
    if (response == nullptr) {
        return;
    }
    *responseOut = response;
    bool refused = false;
    httpd* daemon = server->daemon;
    // Classification happens once. Later requests skip this block and keep the type, so they are
    // not held against the one-client rule again.
    if (c->type == kConnectionUnknown) {
        if (cseq != nullptr) {
            // This connection has not been marked yet, so it is not in the count; anything above
            // zero is another RAOP client.
            if (httpd_count_by_kind(daemon, kConnectionRaop) > 0) {
                char remote[64];
                address_to_text(c->remote, c->remoteLength, c->zoneId, remote, sizeof remote);
                if (httpd_no_hold_flag(daemon)) {
                    liblog_write(log, kLogInfo,
                                 "\"nohold\" feature: switch to new connection request from %s",
                                 remote);
                    // The host restarts its video before the old connections are dropped, and this
                    // connection is marked after the drop, so it has no kind while the typed ones
                    // are being removed.
                    if (server->callbacks.video_restart != nullptr) {
                        server->callbacks.video_restart(server->callbacks.context);
                    }
                    httpd_drop_typed_connections(daemon);
                } else {
                    liblog_write(log, kLogWarning, "rejecting new connection request from %s",
                                 remote);
                    daemon_response_status_line(response, "RTSP/1.0", 409,
                                                "Conflict: Server is connected to another client");
                    // The type stays unknown after a refusal, so a further request on this
                    // connection is judged again and can succeed once the other client has left.
                    refused = true;
                }
            }
            if (!refused) {
                liblog_write(log, kLogDebug, "New connection %p identified as Connection type RAOP",
                             static_cast<void*>(c));
                httpd_mark_connection(daemon, c, kConnectionRaop);
                c->type = kConnectionRaop;
                daemon_response_status_line(response, protocol, 200, "OK");
            }
        } else if (sessionId != nullptr) {
            liblog_write(log, kLogDebug, "New connection %p identified as Connection type AirPlay",
                         static_cast<void*>(c));
            httpd_mark_connection(daemon, c, kConnectionAirPlay);
            c->type = kConnectionAirPlay;
            // Frees any earlier value before it is replaced. The header text belongs to the
            // request, so the record needs a copy that lasts as long as the connection.
            free(c->sessionId);
            c->sessionId = strdup(sessionId);
            auto* first = static_cast<raop_connection*>(
                httpd_nth_connection_of_kind(daemon, kConnectionRaop, 1));
            // An AirPlay video session takes over from RAOP playback, so the streams of the first
            // RAOP connection are stopped, while that connection itself stays open.
            if (first != nullptr) {
                stopRaopStreamsFor(server, first);
            }
            daemon_response_status_line(response, protocol, 200, "OK");
        } else {
            if (host != nullptr) {
                liblog_write(log, kLogDebug, "New connection %p identified as Connection type HLS",
                             static_cast<void*>(c));
                httpd_mark_connection(daemon, c, kConnectionHls);
                c->type = kConnectionHls;
            } else {
                // Without any identifying header the type remains unknown, and the request still
                // goes on to routing with a 200 status.
                liblog_write(log, kLogWarning, "connection from unknown connection type");
            }
            daemon_response_status_line(response, protocol, 200, "OK");
        }
    } else {
        daemon_response_status_line(response, protocol, 200, "OK");
    }

    uint8_t* body = nullptr;
    size_t bodyLength = 0;
    // A refused client gets the 409 with the closing headers and no body; no handler runs, so it
    // cannot touch any session state.
    if (!refused) {
        // RECORD is left out because its handler sets this header itself, with an analog type.
        if (cseq != nullptr && strcmp(method, "RECORD") != 0) {
            daemon_response_header(response, "Audio-Jack-Status", "connected; type=digital");
        }
        const char* activeRemote = daemon_request_header(request, "Active-Remote");
        if (!c->remoteControlReported && activeRemote != nullptr) {
            // Set even when the host has no callback, so the remote control details are offered at
            // most once per connection. The DACP-ID passed with them can be null.
            c->remoteControlReported = true;
            if (server->callbacks.remote_control_export != nullptr) {
                server->callbacks.remote_control_export(server->callbacks.context, activeRemote,
                                                        daemon_request_header(request, "DACP-ID"));
            }
        }
        size_t headerLength = 0;
        const char* headerText = daemon_request_header_text(request, &headerLength);
        liblog_write(log, kLogDebug, "\n%s %s %s", method, url, protocol);
        liblog_write(log, kLogDebug, "%s", headerText != nullptr ? headerText : "");
        size_t requestBodyLength = 0;
        const uint8_t* requestBody = daemon_request_body(request, &requestBodyLength);
        // Pairing bodies carry keys and proofs; they are never dumped.
        // SETUP carries the wrapped audio key ("ekey") and its IV.
        bool secretBody = strncmp(url, "/pair-", 6) == 0 || strcmp(method, "SETUP") == 0;
        if (dump && !secretBody) {
            logBody(log, headerText, requestBody, requestBodyLength, false);
        }
        liblog_write(log, kLogDebug, "Handling request %s with URL %s", method, url);
        raop_handler handler = raop_route_handler(protocol, method, url, hlsRequest);
        if (handler != nullptr) {
            // The handler starts from a 200 status and an empty body. If it simply returns, that
            // is the answer; if it sets a body, it must come from malloc, because it is released
            // with free at the end.
            handler(c, request, response, &body, &bodyLength);
        } else {
            liblog_write(log, kLogInfo, "Unhandled Client Request: %s %s %s", method, url,
                         protocol);
        }
    }
    // HLS answers go out without these RTSP-style headers. Where a CSeq came in, it is echoed so
    // that the client can match the answer to its request.
    if (!hlsRequest) {
        daemon_response_header(response, "Server", "AirTunes/220.68");
        if (cseq != nullptr) {
            daemon_response_header(response, "CSeq", cseq);
        }
    }
    // All headers must be added before this call, since the bytes read next are the complete
    // response.
    daemon_response_finish(response, body, bodyLength);
    size_t length = 0;
    const uint8_t* bytes = daemon_response_bytes(response, &length);
    // The body sits at the end of the response bytes, so taking off its length leaves the head:
    // 300 bytes with a 180-byte body give a 120-byte head. The copy also supplies the terminator
    // needed for logging.
    std::string head(reinterpret_cast<const char*>(bytes), length - bodyLength);
    for (char& ch : head) {
        ch = ch == '\r' ? ' ' : ch;
    }
    liblog_write(log, kLogDebug, "\n%s", head.c_str());
    // Pairing answers stay out of the log like pairing requests. A SETUP answer may be logged
    // because it lists ports and stream types and no key material.
    if (dump && body != nullptr && strncmp(url, "/pair-", 6) != 0) {
        logBody(log, head.c_str(), body, bodyLength, true);
    }
    free(body);
}

}  // namespace airplay
