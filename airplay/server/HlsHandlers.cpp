#include "airplay/server/HlsHandlers.h"

#include "airplay/log/LibLog.h"
#include "airplay/server/DaemonRequest.h"
#include "airplay/server/RaopConnection.h"
#include "airplay/server/RaopInternal.h"

namespace airplay {

void hls_session_destroy(hls_session* /*session*/) {
}

namespace {
void notServed(raop_connection* c, daemon_request* request) {
    liblog_write(c->server->log, kLogInfo, "video-URL request %s %s not served",
                 daemon_request_method(request), daemon_request_url(request));
}
}  // namespace

#define OZRA_HLS_ENTRY(name)                                                                       \
    void name(raop_connection* c, daemon_request* request, daemon_response*, uint8_t**, size_t*) { \
        notServed(c, request);                                                                     \
    }

OZRA_HLS_ENTRY(http_handler_playlist)
OZRA_HLS_ENTRY(http_handler_get_property)
OZRA_HLS_ENTRY(http_handler_reverse)
OZRA_HLS_ENTRY(http_handler_play)
OZRA_HLS_ENTRY(http_handler_scrub)
OZRA_HLS_ENTRY(http_handler_rate)
OZRA_HLS_ENTRY(http_handler_stop)
OZRA_HLS_ENTRY(http_handler_action)
OZRA_HLS_ENTRY(http_handler_server_info)
OZRA_HLS_ENTRY(http_handler_playback_info)
OZRA_HLS_ENTRY(http_handler_set_property)

#undef OZRA_HLS_ENTRY

}  // namespace airplay
