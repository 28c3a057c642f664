// libFuzzer target for the AirPlay request parser: the input is split into
// pieces as the daemon receives them (first byte: piece size), every
// accessor is read, and pipelined requests are continued as the daemon does.
// The whole input is also judged as the bytes of a client that waits for a
// slot (the slot rule's look at them).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "airplay/server/DaemonRequest.h"
#include "airplay/server/DaemonResponse.h"
#include "airplay/server/HttpdSlotRule.h"

namespace {

void readAll(airplay::daemon_request* r) {
    size_t length = 0;
    airplay::daemon_request_complete(r);
    airplay::daemon_request_failed(r);
    airplay::daemon_request_error_name(r);
    const char* method = airplay::daemon_request_method(r);
    const char* url = airplay::daemon_request_url(r);
    const char* protocol = airplay::daemon_request_protocol(r);
    const char* cseq = airplay::daemon_request_header(r, "CSeq");
    airplay::daemon_request_header_text(r, &length);
    airplay::daemon_request_body(r, &length);
    airplay::daemon_response* response = airplay::daemon_response_create();
    airplay::daemon_response_status_line(response, protocol != nullptr ? protocol : "RTSP/1.0", 200,
                                         "OK");
    if (cseq != nullptr) {
        airplay::daemon_response_header(response, "CSeq", cseq);
    }
    if (method != nullptr && url != nullptr) {
        airplay::daemon_response_header(response, method, url);
    }
    airplay::daemon_response_finish(response, nullptr, 0);
    airplay::daemon_response_bytes(response, &length);
    airplay::daemon_response_destroy(response);
}

}  // namespace

// Also used by the replay test that g++ builds (no libFuzzer there).
extern "C" int ozraAirplayParseOne(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    size_t piece = 1 + data[0] % 64;
    data++;
    size--;
    airplay::httpd_readiness_of(
        reinterpret_cast<const char*>(data),
        size < airplay::kHttpdReadinessPeekBytes ? size : airplay::kHttpdReadinessPeekBytes);
    airplay::daemon_request* r = airplay::daemon_request_create();
    size_t at = 0;
    while (at < size) {
        size_t n = size - at < piece ? size - at : piece;
        airplay::daemon_request_feed(r, reinterpret_cast<const char*>(data + at), n);
        if (airplay::daemon_request_failed(r)) {
            break;
        }
        if (airplay::daemon_request_complete(r)) {
            size_t used = airplay::daemon_request_consumed(r);
            readAll(r);
            airplay::daemon_request_destroy(r);
            r = airplay::daemon_request_create();
            at += used > 0 ? used : n;
            continue;
        }
        at += n;
    }
    readAll(r);
    airplay::daemon_request_destroy(r);
    return 0;
}

#ifndef OZRA_AIRPLAY_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return ozraAirplayParseOne(data, size);
}
#endif
