#pragma once

// One HTTP/1.1 or RTSP/1.0 request collected incrementally with llhttp, and
// one response built into a growable buffer. Used by the daemon thread only.
// Limits keep a peer from growing a request without bound: the URL, the
// header block and the body each have a cap, past which the parser fails.

#include <cstddef>
#include <cstdint>

namespace airplay {

constexpr size_t kMaxRequestUrl = 4096;
constexpr size_t kMaxRequestHeaderBytes = 16384;
constexpr size_t kMaxRequestHeaders = 64;
constexpr size_t kMaxRequestBody = 4 * 1024 * 1024;

struct daemon_request;

daemon_request* daemon_request_create();
void daemon_request_destroy(daemon_request* request);
// The parser's result (0 ok); an upgrade pause is cleared and parsing goes on.
int daemon_request_feed(daemon_request* request, const char* data, size_t length);
bool daemon_request_complete(const daemon_request* request);
// Bytes of the last feed that belong to this request (the rest starts the
// next request on the connection).
size_t daemon_request_consumed(const daemon_request* request);
bool daemon_request_failed(const daemon_request* request);
const char* daemon_request_error_name(const daemon_request* request);
const char* daemon_request_method(const daemon_request* request);
const char* daemon_request_url(const daemon_request* request);
const char* daemon_request_protocol(const daemon_request* request);
// First header whose name equals name exactly; none when absent.
const char* daemon_request_header(const daemon_request* request, const char* name);
// "name: value\n" per header; none without headers. *length set when given.
const char* daemon_request_header_text(daemon_request* request, size_t* length);
const uint8_t* daemon_request_body(const daemon_request* request, size_t* length);
void daemon_request_mark_reversed(daemon_request* request, bool reversed);
bool daemon_request_reversed(const daemon_request* request);

}  // namespace airplay
