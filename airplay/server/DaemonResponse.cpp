/*
 * Builds a message as one growing string. A status or request line must come first because it
 * clears the buffer, headers are then appended in call order, and daemon_response_finish adds the
 * length, blank line and body. The close and complete flags are stored beside the bytes and never
 * appear in them.
 */
#include "airplay/server/DaemonResponse.h"

#include <cstdio>
#include <new>
#include <string>

namespace airplay {

struct daemon_response {
    bool complete = false;
    bool disconnect = false;
    std::string data;
    daemon_response() { data.reserve(1024); }
};

daemon_response* daemon_response_create() {
    return new (std::nothrow) daemon_response();
}

void daemon_response_destroy(daemon_response* r) {
    delete r;
}

void daemon_response_status_line(daemon_response* r, const char* protocol, int code,
                                 const char* reason) {
    char number[8];
    // Keeps the number within three digits, so it fits the buffer: 1404 would be written as 404.
    snprintf(number, sizeof number, "%d", code % 1000);
    r->data.clear();
    r->data.append(protocol).append(" ").append(number).append(" ").append(reason).append("\r\n");
}

void daemon_response_request_line(daemon_response* r, const char* method, const char* url,
                                  const char* protocol) {
    r->data.clear();
    r->data.append(method).append(" ").append(url).append(" ").append(protocol).append("\r\n");
}

void daemon_response_header(daemon_response* r, const char* name, const char* value) {
    r->data.append(name).append(": ").append(value).append("\r\n");
}

void daemon_response_finish(daemon_response* r, const uint8_t* body, size_t length) {
    if (body != nullptr && length > 0) {
        r->data.append("Content-Length: ").append(std::to_string(length)).append("\r\n\r\n");
        r->data.append(reinterpret_cast<const char*>(body), length);
    } else {
        // Searches all the text written so far, so the match is case-sensitive and not tied to a
        // header name.
        if (r->data.find("Content-Type") != std::string::npos) {
            r->data.append("Content-Length: 0\r\n");
        }
        r->data.append("\r\n");
    }
    r->complete = true;
}

// The pointer is into the buffer and is good only until the next append or clear.
const uint8_t* daemon_response_bytes(const daemon_response* r, size_t* length) {
    *length = r->data.size();
    return reinterpret_cast<const uint8_t*>(r->data.data());
}

void daemon_response_mark_close(daemon_response* r, bool close) {
    r->disconnect = close;
}

bool daemon_response_closes(const daemon_response* r) {
    return r->disconnect;
}

bool daemon_response_is_complete(const daemon_response* r) {
    return r->complete;
}

}  // namespace airplay
