#pragma once

// The bytes of one reply (or, on a reversed connection, one request the
// server sends): status line, headers in call order, blank line, body.

#include <cstddef>
#include <cstdint>

namespace airplay {

struct daemon_response;

daemon_response* daemon_response_create();
void daemon_response_destroy(daemon_response* response);
void daemon_response_status_line(daemon_response* response, const char* protocol, int code,
                                 const char* reason);
void daemon_response_request_line(daemon_response* response, const char* method, const char* url,
                                  const char* protocol);
void daemon_response_header(daemon_response* response, const char* name, const char* value);
// With a body: Content-Length and the body. Without: "Content-Length: 0" only
// when a Content-Type was written, then the blank line.
void daemon_response_finish(daemon_response* response, const uint8_t* body, size_t length);
const uint8_t* daemon_response_bytes(const daemon_response* response, size_t* length);
void daemon_response_mark_close(daemon_response* response, bool close);
bool daemon_response_closes(const daemon_response* response);
bool daemon_response_is_complete(const daemon_response* response);

}  // namespace airplay
