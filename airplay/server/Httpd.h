#pragma once

// The AirPlay server's listener: one thread ("ap-httpd") accepts TCP clients
// on IPv4 and IPv6 on one port, keeps at most 12 connections, collects each
// request without blocking on a slow client, hands complete requests to the
// connection layer and sends its responses without waiting on the client: a
// client that takes none of its answer bytes for the send time-out is
// dropped, and it is not read while an answer waits.
// Threads: all slot work runs on the daemon thread; httpd_close_first_connection
// may be called from any thread and hands its work to the daemon thread.

#include <cstddef>
#include <cstdint>

namespace airplay {

struct liblog;
struct daemon_request;
struct daemon_response;
struct httpd;

enum httpd_connection_kind : int {
    kConnectionUnknown = 0,
    kConnectionRaop = 1,
    kConnectionAirPlay = 2,
    kConnectionReversed = 3,
    kConnectionHls = 4,
};

constexpr int kHttpdMaxConnections = 12;
constexpr int kHttpdSendTimeoutMs = 5000;
// A connection that has completed no request this long may be dropped when
// all slots are taken and another client waits.
constexpr int kHttpdIdleFirstRequestMs = 10000;

struct httpd_callbacks {
    void* opaque;
    // Returns the connection state, or none to refuse the client.
    void* (*conn_init)(void* opaque, const uint8_t* local, int localLength, const uint8_t* remote,
                       int remoteLength, uint32_t zoneId);
    // Fills *response (or leaves none).
    void (*conn_request)(void* connection, daemon_request* request, daemon_response** response);
    void (*conn_destroy)(void* connection);
};

const char* httpd_kind_name(int kind);

httpd* httpd_create(liblog* log, const httpd_callbacks* callbacks, bool noHold);
// 1 started, 0 already running, -1 socket error, -2 listen error.
int httpd_start(httpd* daemon, uint16_t* port);
void httpd_stop(httpd* daemon);
bool httpd_running(httpd* daemon);
void httpd_destroy(httpd* daemon);
int httpd_mark_connection(httpd* daemon, void* connection, int kind);
int httpd_count_by_kind(httpd* daemon, int kind);
void* httpd_nth_connection_of_kind(httpd* daemon, int kind, int n);
int httpd_socket_of(httpd* daemon, void* connection);
int httpd_nth_socket_of_kind(httpd* daemon, int kind, int n);
bool httpd_no_hold_flag(httpd* daemon);
// Daemon thread only (the connection layer's callbacks).
void httpd_drop_typed_connections(httpd* daemon);
// Any thread: the daemon thread drops every typed connection on its next
// pass (at once when called on it or when no thread runs).
void httpd_request_drop_typed(httpd* daemon);
void httpd_free_slot(httpd* daemon, int slot);
int httpd_open_connections(httpd* daemon);
void httpd_set_idle_limit(httpd* daemon, int milliseconds);
void httpd_set_send_timeout(httpd* daemon, int milliseconds);
// Drops the client in slot 0 of the most recently created daemon, as if it
// had closed its connection; nothing when slot 0 is free.
void httpd_close_first_connection();

}  // namespace airplay
