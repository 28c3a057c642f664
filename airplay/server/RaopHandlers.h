#pragma once

// Handlers of the RTSP/1.0 requests of a mirroring sender: "/info",
// OPTIONS, "/feedback", RECORD, GET_/SET_PARAMETER, FLUSH, SETUP, TEARDOWN
// and the pairing exchanges. Each runs on the daemon thread with the
// response already set to 200 "OK".

#include <cstddef>
#include <cstdint>

namespace airplay {

struct raop_connection;
struct daemon_request;
struct daemon_response;

#define OZRA_RAOP_HANDLER(name)                                                                \
    void name(raop_connection* connection, daemon_request* request, daemon_response* response, \
              uint8_t** body, size_t* length)

OZRA_RAOP_HANDLER(raop_handler_info);
OZRA_RAOP_HANDLER(raop_handler_options);
OZRA_RAOP_HANDLER(raop_handler_feedback);
OZRA_RAOP_HANDLER(raop_handler_record);
OZRA_RAOP_HANDLER(raop_handler_get_parameter);
OZRA_RAOP_HANDLER(raop_handler_set_parameter);
OZRA_RAOP_HANDLER(raop_handler_flush);
OZRA_RAOP_HANDLER(raop_handler_setup);
OZRA_RAOP_HANDLER(raop_handler_teardown);
OZRA_RAOP_HANDLER(raop_handler_pair_pin_start);
OZRA_RAOP_HANDLER(raop_handler_pair_setup_pin);
OZRA_RAOP_HANDLER(raop_handler_pair_setup);
OZRA_RAOP_HANDLER(raop_handler_pair_verify);

#undef OZRA_RAOP_HANDLER

}  // namespace airplay
