#pragma once

// The AirPlay server's listener: one thread ("ap-httpd") accepts TCP clients
// on IPv4 and IPv6 on one port, keeps at most 12 connections, collects each
// request without blocking on a slow client, hands complete requests to the
// connection layer and sends its responses without waiting on the client: a
// client that takes none of its answer bytes for the send time-out is
// dropped, and it is not read while an answer waits.
//
// Time rules, so that no peer holds a slot for nothing:
// - A new connection waits outside the 12 slots (at most kHttpdWaitingMax of
//   them; see HttpdSlotRule.h for who gives way) until its first bytes come;
//   none within the progress time-out closes it, and a request still not
//   whole there after the idle time-out closes it as well.
// - A request under way must receive bytes within the progress time-out and
//   be whole within the idle time-out.
// - A connection with nothing under way (its answer sent, or its request
//   left unanswered) that sends nothing for the idle time-out is closed. The
//   client whose session has live streams (and a reversed connection) has
//   the longer session time-out, and its streams' traffic counts as its own.
// - Slots go to waiting clients by the slot rule (HttpdSlotRule.h): with
//   every slot taken, the longest idle connection that is neither the RAOP
//   client, reversed, nor part of a live session, idle for at least
//   kHttpdEvictAfterMs, gives its slot up to a client with bytes; and a
//   request of such a connection that has been under way for the overdue
//   time (kHttpdOverdueRequestMs) gives its slot up to a client whose whole
//   request waits. So clients that drip their requests cannot keep a sender
//   out for longer than that.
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
constexpr int kHttpdListenBacklog = 128;
constexpr int kHttpdWaitingMax = 128;
constexpr int kHttpdProgressTimeoutMs = 5000;
constexpr int kHttpdIdleTimeoutMs = 30000;
constexpr int kHttpdSessionIdleTimeoutMs = 120000;
constexpr int kHttpdEvictAfterMs = 250;
constexpr int kHttpdOverdueRequestMs = 4000;

struct httpd_callbacks {
    void* opaque;
    // Returns the connection state, or none to refuse the client.
    void* (*conn_init)(void* opaque, const uint8_t* local, int localLength, const uint8_t* remote,
                       int remoteLength, uint32_t zoneId);
    // Fills *response (or leaves none).
    void (*conn_request)(void* connection, daemon_request* request, daemon_response** response);
    void (*conn_destroy)(void* connection);
    // Optional: whether the connection has a live session, and a count that
    // grows with its streams' traffic (any change counts as activity).
    bool (*conn_session)(void* connection, uint64_t* traffic);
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
// Time-outs (any thread; values below 1 are ignored).
void httpd_set_idle_timeout(httpd* daemon, int milliseconds);
void httpd_set_session_idle_timeout(httpd* daemon, int milliseconds);
void httpd_set_progress_timeout(httpd* daemon, int milliseconds);
void httpd_set_send_timeout(httpd* daemon, int milliseconds);
void httpd_set_overdue_request_timeout(httpd* daemon, int milliseconds);
// Connections accepted and waiting for their first bytes (daemon thread, or
// for checks while it runs).
int httpd_waiting_connections(httpd* daemon);
// Drops the client in slot 0 of the most recently created daemon, as if it
// had closed its connection; nothing when slot 0 is free.
void httpd_close_first_connection();

}  // namespace airplay
