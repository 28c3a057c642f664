/*
 * Answers the RTSP requests of a RAOP client: device information, pairing, stream setup, playback
 * control and teardown. conn_request has already set a 200 status, so a handler that returns early
 * sends an empty success unless it changes the status, and a body it hands back is freed by the
 * caller. Pairing leaves its result in the connection's session, and SETUP combines that with the
 * client's wrapped key to create the timing, audio and mirror objects. The parameter, flush and
 * teardown handlers act on those objects and must cope with their absence. The PIN is kept on the
 * server and is thus shared by its connections.
 */
#include "airplay/server/RaopHandlers.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <openssl/crypto.h>
#include <plist/plist.h>

#include "airplay/crypto/AudioKeyDecoder.h"
#include "airplay/crypto/Crypto.h"
#include "airplay/log/LibLog.h"
#include "airplay/log/TextUtils.h"
#include "airplay/ntp/RaopNtp.h"
#include "airplay/pairing/Pairing.h"
#include "airplay/server/DaemonRequest.h"
#include "airplay/server/DaemonResponse.h"
#include "airplay/server/Httpd.h"
#include "airplay/server/PlistBodies.h"
#include "airplay/server/RaopConnection.h"
#include "airplay/server/RaopInternal.h"
#include "airplay/streams/RaopRtp.h"
#include "airplay/streams/RaopRtpMirror.h"

namespace airplay {

namespace {

constexpr const char* kOctetStream = "application/octet-stream";

// Hands over a malloc copy, so callers can answer from stack buffers. If the allocation fails,
// body and length stay empty and no Content-Type is added, which sends an empty answer instead of
// a broken one.
void answerBytes(daemon_response* response, const uint8_t* data, size_t size, uint8_t** body,
                 size_t* length) {
    *body = static_cast<uint8_t*>(malloc(size));
    if (*body == nullptr) {
        return;
    }
    memcpy(*body, data, size);
    *length = size;
    daemon_response_header(response, "Content-Type", kOctetStream);
}

void authenticationFailure(daemon_response* response) {
    daemon_response_status_line(response, "RTSP/1.0", 470, "Client Authentication Failure");
}

// Reads one text from the host's registration and never returns null, so callers can use the
// result without a check. The text comes with a length and need not be terminated. Without a
// registration or a getter the result is "" with length 0.
const char* registrationText(raop* s, const char* (*fn)(void*, int*), int* length) {
    *length = 0;
    if (!s->hasRegistration || fn == nullptr) {
        return "";
    }
    const char* text = fn(s->registration.object, length);
    return text != nullptr ? text : "";
}

// Both branches hold the same keys and values and differ just in the order of insertion.
// libplist's dictionary takes ownership of each item put into it, so freeing the outermost
// dictionary later releases these too.
plist_t latencyEntry(uint64_t type, bool typeFirst) {
    plist_t d = plist_new_dict();
    if (typeFirst) {
        plist_dict_set_item(d, "type", plist_new_uint(type));
        plist_dict_set_item(d, "inputLatencyMicros", plist_new_uint(0));
        plist_dict_set_item(d, "audioType", plist_new_string("default"));
    } else {
        plist_dict_set_item(d, "type", plist_new_uint(type));
        plist_dict_set_item(d, "audioType", plist_new_string("default"));
        plist_dict_set_item(d, "inputLatencyMicros", plist_new_uint(0));
    }
    plist_dict_set_item(d, "outputLatencyMicros", plist_new_bool(0));
    return d;
}

// The caller owns the returned dictionary until it is appended to an array. Input and output
// advertise the same format mask, so a change to one usually belongs in both.
plist_t formatEntry(uint64_t type) {
    plist_t d = plist_new_dict();
    plist_dict_set_item(d, "audioOutputFormats", plist_new_uint(67108860));
    plist_dict_set_item(d, "type", plist_new_uint(type));
    plist_dict_set_item(d, "audioInputFormats", plist_new_uint(67108860));
    return d;
}

// Clears the pointers as well, since later requests on this connection and raop_connection_close
// test or destroy them again. The timing object is left alone; callers that replace it must do so
// after this call, because the streams were created with it.
void destroyStreams(raop_connection* c) {
    raop_rtp_destroy(c->rtp);
    raop_rtp_mirror_destroy(c->mirror);
    c->rtp = nullptr;
    c->mirror = nullptr;
}

}  // namespace

// Builds the device description from server settings and the host's registration. It needs no
// pairing or streams, so a client may ask for it first. Missing registration data turns into empty
// strings and zero features, not an error.
void raop_handler_info(raop_connection* c, daemon_request*, daemon_response* response,
                       uint8_t** body, size_t* length) {
    raop* s = c->server;
    int hwLength = 0;
    const char* hw = registrationText(s, s->registration.hw_address, &hwLength);
    // Sized at three characters for each of 16 bytes plus one. A 6-byte address such as
    // 02:00:00:00:00:01 needs 17 characters and the terminator.
    char deviceId[3 * 16 + 1] = "";
    // A missing or overlong address leaves the text empty, and both deviceID and macAddress are
    // then sent empty.
    if (hwLength > 0 && hwLength <= 16) {
        hwaddr_colon_text(deviceId, sizeof deviceId, reinterpret_cast<const uint8_t*>(hw),
                          static_cast<size_t>(hwLength));
    }
    int nameLength = 0;
    const char* name = registrationText(s, s->registration.server_name, &nameLength);
    int txtLength = 0;
    const char* txt = registrationText(s, s->registration.airplay_txt, &txtLength);
    uint64_t features = s->hasRegistration && s->registration.feature_bits != nullptr
                            ? s->registration.feature_bits(s->registration.object)
                            : 0;
    // The key is stored as hex, so 64 digits make the 32 bytes announced below. A failed
    // conversion gives null and is sent as empty data.
    uint8_t* pk = hex_text_to_bytes(s->publicKeyText, strlen(s->publicKeyText));

    plist_t r = plist_new_dict();
    plist_dict_set_item(r, "deviceID", plist_new_string(deviceId));
    plist_dict_set_item(r, "pk",
                        plist_new_data(reinterpret_cast<const char*>(pk), pk != nullptr ? 32 : 0));
    plist_dict_set_item(r, "txtAirPlay", plist_new_data(txt, static_cast<uint64_t>(txtLength)));
    plist_dict_set_item(r, "features", plist_new_uint(features));
    // The name is bounded by its length, while plist_new_string needs a terminated string, hence
    // the temporary copy.
    plist_dict_set_item(r, "name", plist_new_string(std::string(name, nameLength).c_str()));
    plist_t latencies = plist_new_array();
    plist_array_append_item(latencies, latencyEntry(100, true));
    plist_array_append_item(latencies, latencyEntry(101, false));
    // From here the array belongs to the dictionary and must not be freed separately. The same
    // goes for the formats and displays arrays.
    plist_dict_set_item(r, "audioLatencies", latencies);
    plist_t formats = plist_new_array();
    plist_array_append_item(formats, formatEntry(100));
    plist_array_append_item(formats, formatEntry(101));
    plist_dict_set_item(r, "audioFormats", formats);
    plist_dict_set_item(r, "pi", plist_new_string("2e388006-13ba-4041-9a67-25dd4a43d536"));
    plist_dict_set_item(r, "vv", plist_new_uint(2));
    plist_dict_set_item(r, "statusFlags", plist_new_uint(68));
    plist_dict_set_item(r, "keepAliveLowPower", plist_new_uint(1));
    plist_dict_set_item(r, "sourceVersion", plist_new_string("220.68"));
    plist_dict_set_item(r, "keepAliveSendStatsAsBody", plist_new_bool(1));
    plist_dict_set_item(r, "model", plist_new_string("AppleTV3,2"));
    plist_dict_set_item(r, "macAddress", plist_new_string(deviceId));
    plist_t displays = plist_new_array();
    plist_t d = plist_new_dict();
    plist_dict_set_item(d, "uuid", plist_new_string("e0ff8a27-6738-3d56-8a16-cc53aacee925"));
    plist_dict_set_item(d, "widthPhysical", plist_new_uint(0));
    plist_dict_set_item(d, "heightPhysical", plist_new_uint(0));
    plist_dict_set_item(d, "width", plist_new_uint(s->width));
    plist_dict_set_item(d, "height", plist_new_uint(s->height));
    plist_dict_set_item(d, "widthPixels", plist_new_uint(s->width));
    plist_dict_set_item(d, "heightPixels", plist_new_uint(s->height));
    plist_dict_set_item(d, "rotation", plist_new_bool(0));
    // Sent as the time between frames and not as a frequency: a setting of 60 becomes about
    // 0.0167. The check keeps a setting of zero from being divided by.
    plist_dict_set_item(d, "refreshRate",
                        plist_new_real(s->refreshRate > 0 ? 1.0 / s->refreshRate : 0.0));
    plist_dict_set_item(d, "maxFPS", plist_new_uint(s->maxFps));
    plist_dict_set_item(d, "overscanned", plist_new_bool(s->overscanned ? 1 : 0));
    plist_dict_set_item(d, "features", plist_new_uint(14));
    plist_array_append_item(displays, d);
    plist_dict_set_item(r, "displays", displays);
    plist_answer_binary(response, r, body, length);
    // Frees the whole tree with its nested arrays. The key bytes are freed separately because
    // libplist stored its own copy of them.
    plist_free(r);
    free(pk);
}

// Works from constants alone, so it can be answered at any time. The URL plays no part in the
// route, and the list goes out as a header without a body.
void raop_handler_options(raop_connection*, daemon_request*, daemon_response* response, uint8_t**,
                          size_t*) {
    daemon_response_header(
        response, "Public",
        "SETUP, RECORD, PAUSE, FLUSH, TEARDOWN, OPTIONS, GET_PARAMETER, SET_PARAMETER");
}

// Changes nothing; the prepared 200 status is all the client gets back.
void raop_handler_feedback(raop_connection* c, daemon_request*, daemon_response*, uint8_t**,
                           size_t*) {
    liblog_write(c->server->log, kLogDebug, "raop_handler_feedback");
}

// Starts no stream itself, since SETUP has done that, and just tells the client the delay and the
// jack type.
void raop_handler_record(raop_connection* c, daemon_request*, daemon_response* response, uint8_t**,
                         size_t*) {
    liblog_write(c->server->log, kLogDebug, "raop_handler_record");
    char latency[32];
    // Converts microseconds to samples at 44100 Hz: a delay of 250000 gives 11025. Multiplying
    // before dividing keeps the fraction of a second, and the 64-bit type keeps the product from
    // overflowing for ordinary delays.
    snprintf(latency, sizeof latency, "%lld",
             static_cast<long long>(c->server->audioDelayMicros) * 44100LL / 1000000LL);
    daemon_response_header(response, "Audio-Latency", latency);
    daemon_response_header(response, "Audio-Jack-Status", "connected; type=analog");
}

// Walks the body line by line and answers the first "volume" line, ignoring what follows it. Other
// content types and bodies without that line get the prepared status and no body. The volume
// reported is a constant and not the value last set.
void raop_handler_get_parameter(raop_connection* c, daemon_request* request,
                                daemon_response* response, uint8_t** body, size_t* length) {
    const char* type = daemon_request_header(request, "Content-Type");
    if (type == nullptr || strcmp(type, "text/parameters") != 0) {
        return;
    }
    size_t size = 0;
    const uint8_t* data = daemon_request_body(request, &size);
    // The body is not terminated: every look stays inside its length.
    std::string text(reinterpret_cast<const char*>(data != nullptr ? data : nullptr),
                     data != nullptr ? size : 0);
    size_t pos = 0;
    while (pos < text.size()) {
        // Eight characters cover "volume" and its line end, so a longer name such as "volumes"
        // does not match. For "foo\r\nvolume\r\n" the first pass logs foo and moves to position 5,
        // where this test succeeds.
        if (text.compare(pos, 8, "volume\r\n") == 0) {
            static const char kAnswer[] = "volume: 0.0\r\n";
            *body = static_cast<uint8_t*>(malloc(sizeof kAnswer - 1));
            if (*body != nullptr) {
                // The array's terminator is not part of the answer: 13 characters are copied out
                // of 14 bytes.
                memcpy(*body, kAnswer, sizeof kAnswer - 1);
                *length = sizeof kAnswer - 1;
                daemon_response_header(response, "Content-Type", "text/parameters");
            }
            return;
        }
        size_t end = text.find("\r\n", pos);
        // A last line without its line end is dropped, since it may be incomplete; this also ends
        // the loop.
        if (end == std::string::npos) {
            return;
        }
        if (end > pos) {
            liblog_write(c->server->log, kLogWarning, "Found an unknown parameter: %.*s",
                         static_cast<int>(end - pos), text.c_str() + pos);
        }
        // Steps over both line-end characters, so the position advances on every pass, even for an
        // empty line.
        pos = end + 2;
    }
}

// The Content-Type decides what the body means: text for volume or progress, an image for cover
// art, or tagged metadata. Other types are ignored. The values go to the audio stream, so a client
// that sends them before the key exchange gets a logged warning and the prepared status.
void raop_handler_set_parameter(raop_connection* c, daemon_request* request, daemon_response*,
                                uint8_t**, size_t*) {
    liblog* log = c->server->log;
    const char* type = daemon_request_header(request, "Content-Type");
    if (type == nullptr) {
        return;
    }
    size_t size = 0;
    const uint8_t* data = daemon_request_body(request, &size);
    if (strcmp(type, "text/parameters") == 0) {
        // strtof and sscanf below need a terminated string, which the request body is not, so it
        // is copied first.
        std::string text(reinterpret_cast<const char*>(data != nullptr ? data : nullptr),
                         data != nullptr ? size : 0);
        if (c->rtp == nullptr) {
            liblog_write(log, kLogWarning, "RAOP not initialized at SET_PARAMETER");
            return;
        }
        if (text.compare(0, 8, "volume: ") == 0) {
            // Parsing starts behind the eight characters of "volume: ", so "volume: -15.5\r\n"
            // yields -15.5; strtof stops at the line end.
            raop_rtp_set_volume(c->rtp, strtof(text.c_str() + 8, nullptr));
        } else if (text.compare(0, 10, "progress: ") == 0) {
            unsigned start = 0;
            unsigned current = 0;
            unsigned end = 0;
            // All three numbers have to be present. "progress: 100/200/300" sets start 100,
            // current 200 and end 300, while "progress: 100/200" changes nothing.
            if (sscanf(text.c_str() + 10, "%u/%u/%u", &start, &current, &end) == 3) {
                raop_rtp_set_progress(c->rtp, start, current, end);
            }
        }
    } else if (strcmp(type, "image/jpeg") == 0 || strcmp(type, "image/png") == 0) {
        liblog_write(log, kLogDebug, "Got image data of %d bytes", static_cast<int>(size));
        if (c->rtp == nullptr) {
            liblog_write(log, kLogWarning, "RAOP not initialized at SET_PARAMETER coverart");
            return;
        }
        // Image data can contain zero bytes, so the raw pointer and length are passed on without
        // going through a string. The metadata branch does likewise.
        raop_rtp_set_coverart(c->rtp, data, static_cast<int>(size));
    } else if (strcmp(type, "application/x-dmap-tagged") == 0) {
        liblog_write(log, kLogDebug, "Got metadata of %d bytes", static_cast<int>(size));
        if (c->rtp == nullptr) {
            liblog_write(log, kLogWarning, "RAOP not initialized at SET_PARAMETER metadata");
            return;
        }
        raop_rtp_set_metadata(c->rtp, data, static_cast<int>(size));
    }
}

// Reads the sequence number at which the flush applies and passes it to the audio stream. Without
// an audio stream there is nothing to flush, so a warning is logged and the status stays a
// success.
void raop_handler_flush(raop_connection* c, daemon_request* request, daemon_response*, uint8_t**,
                        size_t*) {
    const char* info = daemon_request_header(request, "RTP-Info");
    // Stays at -1 when the header is missing or does not begin with "seq=", which tells the stream
    // that no sequence number was given.
    int next = -1;
    if (info != nullptr) {
        liblog_write(c->server->log, kLogDebug, "Flush with RTP-Info: %s", info);
        if (strncmp(info, "seq=", 4) == 0) {
            // strtol stops at the first character that is not a digit, so "seq=1234;rtptime=5678"
            // gives 1234.
            next = static_cast<int>(strtol(info + 4, nullptr, 10));
        }
    }
    if (c->rtp == nullptr) {
        liblog_write(c->server->log, kLogWarning, "RAOP not initialized at FLUSH");
        return;
    }
    raop_rtp_flush(c->rtp, next);
}

// Key exchange of SETUP; false when the SETUP is refused (no body).
static bool setupKeys(raop_connection* c, daemon_request* request, daemon_response* response,
                      plist_t list, plist_t answer) {
    // Runs in three stages: ask the host about the client, obtain the audio key, then replace the
    // timing and stream objects. A refusal in the first two leaves the existing streams and the
    // stored key as they were, so new checks belong before the key is stored.
    raop* s = c->server;
    liblog* log = s->log;
    liblog_write(log, kLogDebug, "SETUP 1");
    bool hasDevice = false;
    bool hasModel = false;
    bool hasName = false;
    std::string deviceId = plist_string_item(list, "deviceID", &hasDevice);
    std::string model = plist_string_item(list, "model", &hasModel);
    std::string name = plist_string_item(list, "name", &hasName);
    // A host without a client_request callback admits everyone. One that has it clears the flag to
    // turn the client away.
    bool admit = true;
    if (s->callbacks.client_request != nullptr) {
        // Fields the client left out are passed as null and not as empty strings, so the host can
        // tell the two apart. The pointers refer to local strings and end with this function.
        s->callbacks.client_request(s->callbacks.context, hasDevice ? deviceId.c_str() : nullptr,
                                    hasModel ? model.c_str() : nullptr,
                                    hasName ? name.c_str() : nullptr, &admit);
    }
    if (!admit) {
        return false;
    }
    if (hasDevice && hasName && s->callbacks.client_registered != nullptr) {
        const char* storedId = nullptr;
        char* key = nullptr;
        bool stored = false;
        // The key text comes back as memory to be freed here, whatever the outcome. The stored ID
        // is not freed and is merely read.
        pairing_get_client_pk_base64(c->session, &storedId, &key, &stored);
        // The host hears of a registration just when the device ID in this SETUP equals the one
        // stored during pairing. A client with another ID is not reported and its SETUP still
        // proceeds.
        if (stored && key != nullptr && storedId != nullptr && deviceId == storedId) {
            s->callbacks.client_registered(s->callbacks.context, storedId, key, name.c_str());
        }
        free(key);
    }
    char* eiv = nullptr;
    char* ekey = nullptr;
    uint64_t eivLength = 0;
    uint64_t ekeyLength = 0;
    plist_data_item(list, "eiv", &eiv, &eivLength);
    plist_data_item(list, "ekey", &ekey, &ekeyLength);
    liblog_write(log, kLogDebug, "eiv_len = %llu", static_cast<unsigned long long>(eivLength));
    liblog_write(log, kLogDebug, "ekey_len = %llu", static_cast<unsigned long long>(ekeyLength));
    uint8_t iv[16] = {};
    uint8_t key[16] = {};
    // Both lengths are checked before anything is copied or decoded, which keeps the 16-byte copy
    // below inside the received data. Longer values are accepted, and extra bytes of the eiv are
    // ignored.
    bool keyOk = eivLength >= 16 && ekeyLength >= kEkeyLength;
    if (!keyOk) {
        liblog_write(log, kLogError, "SETUP refused: eiv must be 16 and ekey 72 bytes");
    } else {
        memcpy(iv, eiv, 16);
        // The server can supply its own decoder together with a context pointer. Either way the
        // decoder must return 0 for success and fill the 16 key bytes.
        raop_ekey_decoder_fn decoder =
            s->ekeyDecoder != nullptr ? s->ekeyDecoder : test_ekey_decode;
        keyOk = decoder(s->ekeyContext, reinterpret_cast<const uint8_t*>(ekey),
                        static_cast<size_t>(ekeyLength), key) == 0;
        if (!keyOk) {
            liblog_write(log, kLogError, "SETUP refused: the audio key could not be obtained");
        }
    }
    // The wrapped key is wiped before its memory goes back to the heap. This happens ahead of the
    // failure test below, so refused requests are covered too.
    if (ekey != nullptr) {
        OPENSSL_cleanse(ekey, static_cast<size_t>(ekeyLength));
    }
    free(eiv);
    free(ekey);
    if (!keyOk) {
        // Without a usable key there is nothing the session could play, so the connection is
        // marked to close. A refusal by the host, above, does not mark it.
        daemon_response_mark_close(response, true);
        return false;
    }
    const char* agent = daemon_request_header(request, "User-Agent");
    liblog_write(log, kLogInfo, "Client identified as User-Agent: %s",
                 agent != nullptr ? agent : "");
    uint8_t secret[32];
    if (agent != nullptr && agent[0] != '\0' && strstr("AirMyPC/2.0;xxx", agent) != nullptr) {
        liblog_write(log, kLogInfo,
                     "Client identifed as using old protocol (unhashed) AES audio key)");
    } else if (pairing_session_get_ecdh_secret(c->session, secret)) {
        // Ties the audio key to the pairing: the key becomes the first 16 bytes of a digest over
        // the decoded key followed by the shared secret. The client has to arrive at the same
        // bytes, so neither the order nor the lengths may change. A session without a shared
        // secret keeps the decoded key unhashed.
        sha_ctx* sha = sha_init();
        uint8_t digest[64];
        sha_update(sha, key, 16);
        sha_update(sha, secret, 32);
        sha_final(sha, digest);
        sha_destroy(sha);
        memcpy(key, digest, 16);
        // The digest begins with the new key, so it needs wiping just as the secret does.
        OPENSSL_cleanse(digest, sizeof digest);
        OPENSSL_cleanse(secret, sizeof secret);
    }
    // Stored after hashing, so the record holds the final key. It outlives the local copy, which
    // is wiped further down, and is itself wiped when the connection closes.
    memcpy(c->audioKey, key, 16);
    c->haveAudioKey = true;
    // Logged but not refused; the exchange goes on as for other clients.
    if (plist_bool_item(list, "isRemoteControlOnly")) {
        liblog_write(log, kLogError,
                     "Client specified AirPlay2 \"Remote Control\" protocol\n Only AirPlay v1 "
                     "protocol (using NTP and timing port) is supported");
    }
    bool hasTiming = false;
    std::string timing = plist_string_item(list, "timingProtocol", &hasTiming);
    // Records what the client said about timing, for raop_ntp_init. No outcome stops the SETUP: an
    // absent protocol selects the old behaviour, and one other than NTP is logged as an error.
    int mode = kNtpModeAbsent;
    if (!hasTiming) {
        liblog_write(log, kLogDebug,
                     "Client did not specify timingProtocol, old protocol without offset will "
                     "be used");
    } else if (strncmp("NTP", timing.c_str(), timing.size()) == 0 && timing.size() <= 3) {
        mode = kNtpModeNtp;
    } else {
        mode = strncmp("None", timing.c_str(), timing.size()) == 0 && timing.size() <= 4
                   ? kNtpModeNone
                   : kNtpModeOther;
        liblog_write(log, kLogError,
                     "Client specified timingProtocol=%s, but timingProtocol= NTP is required "
                     "here",
                     timing.c_str());
    }
    uint64_t timingRemotePort = 0;
    // The port stays 0 if the client sent none. That is logged as an error, and the timing object
    // is still created with it.
    plist_uint_item(list, "timingPort", &timingRemotePort);
    if (timingRemotePort != 0) {
        liblog_write(log, kLogDebug, "timing_rport = %llu",
                     static_cast<unsigned long long>(timingRemotePort));
    } else {
        liblog_write(log, kLogError,
                     "Client did not supply timing_rport, may be using unsupported AirPlay2 "
                     "\"Remote Control\" protocol");
    }
    char remote[64];
    int remoteTextLength =
        address_to_text(c->remote, c->remoteLength, c->zoneId, remote, sizeof remote);
    // A text address is at most 40 characters here; an empty or longer result is taken as a failed
    // conversion. The raw bytes are logged for diagnosis and the setup continues.
    if (remoteTextLength == 0 || remoteTextLength > 40) {
        char* hex = hex_dump_text(c->remote, static_cast<size_t>(c->remoteLength), 16);
        liblog_write(log, kLogError,
                     "failed to extract valid client ip address:\n*** Sorvo will be unable to "
                     "send communications to client.\n*** address length %d, zone_id %u address "
                     "data:\n%sparser returned \"%s\"\n",
                     c->remoteLength, c->zoneId, hex != nullptr ? hex : "", remote);
        free(hex);
    }
    // A repeated key exchange starts the session's streams afresh.
    destroyStreams(c);
    // Comes after the streams are destroyed, because they were created with this timing object and
    // must not outlive it.
    raop_ntp_destroy(c->ntp);
    c->ntp = raop_ntp_init(log, &s->callbacks, remote, c->remoteLength,
                           static_cast<uint16_t>(timingRemotePort), mode);
    // Goes in as the configured port and is passed by address, so the started timing service can
    // put in the port it really uses. The client is told the value left afterwards.
    uint16_t timingPort = s->timingPort;
    // Audio and mirroring both need the timing object, so without it they stay null. SETUP reports
    // that later, when the client asks for a stream.
    if (c->ntp != nullptr) {
        raop_ntp_start(c->ntp, &timingPort, s->maxNtpTimeouts);
        c->rtp = raop_rtp_init(log, &s->callbacks, c->ntp, remote, c->remoteLength, key, iv,
                               s->audioDecoder);
        // The mirror gets the audio key but no IV, since its own key and IV depend on a stream ID
        // that arrives with the stream entry.
        c->mirror = raop_rtp_mirror_init(log, &s->callbacks, c->ntp, remote, c->remoteLength, key);
    }
    // Must follow both init calls, which read the key from this buffer.
    OPENSSL_cleanse(key, sizeof key);
    plist_dict_set_item(answer, "timingPort", plist_new_uint(timingPort));
    plist_dict_set_item(answer, "eventPort", plist_new_uint(0));
    liblog_write(log, kLogDebug, "eport = %d, tport = %d", 0, timingPort);
    return true;
}

// Serves two kinds of SETUP through one path: a body with "eiv" and "ekey" runs the key exchange,
// and a body with "streams" starts streams. One request may hold both, and then the keys come
// first because the exchange creates the objects that the streams part starts. The answer
// dictionary collects the ports from both.
void raop_handler_setup(raop_connection* c, daemon_request* request, daemon_response* response,
                        uint8_t** body, size_t* length) {
    raop* s = c->server;
    liblog* log = s->log;
    const char* dacp = daemon_request_header(request, "DACP-ID");
    const char* activeRemote = daemon_request_header(request, "Active-Remote");
    if (dacp != nullptr && activeRemote != nullptr) {
        liblog_write(log, kLogDebug, "DACP-ID: %s", dacp);
        liblog_write(log, kLogDebug, "Active-Remote: %s", activeRemote);
        // On the first SETUP there is no audio stream yet, so the IDs are just logged; a later
        // SETUP that repeats the headers hands them over.
        if (c->rtp != nullptr) {
            raop_rtp_set_dacp_ids(c->rtp, dacp, activeRemote);
        }
    }
    size_t bodySize = 0;
    daemon_request_body(request, &bodySize);
    Plist list(plist_from_body(request));
    // An empty body is allowed and gets an answer without streams. A body with content must be a
    // dictionary, or the client gets a 400.
    if (bodySize > 0 && !list.isDict()) {
        liblog_write(log, kLogError, "SETUP body is not a property list dictionary");
        daemon_response_status_line(response, "RTSP/1.0", 400, "Bad Request");
        return;
    }
    Plist answer(plist_new_dict());
    char* probe = nullptr;
    uint64_t probeLength = 0;
    // Tests for presence only. setupKeys fetches both values again along with their lengths, so
    // the copies made here are thrown away at once.
    bool hasEiv = plist_data_item(list.get(), "eiv", &probe, &probeLength);
    free(probe);
    bool hasEkey = plist_data_item(list.get(), "ekey", &probe, &probeLength);
    free(probe);
    if (hasEiv && hasEkey) {
        if (!setupKeys(c, request, response, list.get(), answer.get())) {
            // A refused exchange also skips the streams part, and no body is sent.
            return;
        }
    }
    plist_t streams = plist_item(list.get(), "streams", PLIST_ARRAY);
    if (streams != nullptr) {
        plist_t out = plist_new_array();
        uint32_t count = plist_array_get_size(streams);
        // Entries are handled in the client's order, and each recognized type adds one entry to
        // the answer. A failure marks the connection to close but does not end the loop.
        for (uint32_t i = 0; i < count; i++) {
            plist_t stream = plist_array_get_item(streams, i);
            uint64_t type = 0;
            plist_uint_item(stream, "type", &type);
            liblog_write(log, kLogDebug, "type = %llu", static_cast<unsigned long long>(type));
            if (type == 96) {
                uint64_t controlPort = 0;
                uint64_t ct = 0;
                plist_uint_item(stream, "controlPort", &controlPort);
                plist_uint_item(stream, "ct", &ct);
                // Keeps the low byte, which is the width the callback and the stream take: 258
                // would become 2.
                uint8_t compression = static_cast<uint8_t>(ct & 0xff);
                if (s->callbacks.audio_format != nullptr) {
                    uint64_t spf = 0;
                    uint64_t audioFormat = 0;
                    plist_uint_item(stream, "spf", &spf);
                    plist_uint_item(stream, "audioFormat", &audioFormat);
                    uint16_t samples = static_cast<uint16_t>(spf & 0xffff);
                    bool isMedia = plist_bool_item(stream, "isMedia");
                    bool usingScreen = plist_bool_item(stream, "usingScreen");
                    // The callback gets pointers, but compression is the only one read again
                    // afterwards, so a host can change that value and no other.
                    s->callbacks.audio_format(s->callbacks.context, &compression, &samples,
                                              &usingScreen, &isMedia, &audioFormat);
                }
                // Both ports start as the configured ones and are passed by address to
                // raop_rtp_start. The answer below must use these variables and not the settings,
                // since the stream may have chosen other ports.
                uint16_t controlLocal = s->audioControlPort;
                uint16_t dataLocal = s->audioDataPort;
                if (c->rtp != nullptr) {
                    raop_rtp_start(c->rtp, static_cast<uint16_t>(controlPort & 0xffff),
                                   &controlLocal, &dataLocal, compression, 44100);
                    liblog_write(log, kLogDebug, "RAOP initialized success");
                } else {
                    // Happens when streams are requested without a successful key exchange. The
                    // entry is still answered, with the configured ports, and the connection is
                    // marked to close.
                    liblog_write(log, kLogError,
                                 "RAOP not initialized at SETUP, playing will fail!");
                    daemon_response_mark_close(response, true);
                }
                plist_t entry = plist_new_dict();
                plist_dict_set_item(entry, "dataPort", plist_new_uint(dataLocal));
                plist_dict_set_item(entry, "controlPort", plist_new_uint(controlLocal));
                plist_dict_set_item(entry, "type", plist_new_uint(96));
                plist_array_append_item(out, entry);
            } else if (type == 110) {
                uint64_t streamId = 0;
                plist_uint_item(stream, "streamConnectionID", &streamId);
                liblog_write(log, kLogDebug,
                             "streamConnectionID (needed for AES-CTR video decryption key and "
                             "iv): %llu",
                             static_cast<unsigned long long>(streamId));
                uint16_t dataPort = s->mirrorDataPort;
                if (c->mirror != nullptr) {
                    // The video key depends on this stream ID, so it has to be set before the
                    // mirror starts to receive data.
                    raop_rtp_mirror_init_aes(c->mirror, streamId);
                    raop_rtp_mirror_start(c->mirror, &dataPort, s->clientFpsData);
                    liblog_write(log, kLogDebug, "Mirroring initialized successfully");
                } else {
                    liblog_write(log, kLogError,
                                 "Mirroring not initialized at SETUP, playing will fail!");
                    daemon_response_mark_close(response, true);
                }
                plist_t entry = plist_new_dict();
                plist_dict_set_item(entry, "dataPort", plist_new_uint(dataPort));
                plist_dict_set_item(entry, "type", plist_new_uint(110));
                plist_array_append_item(out, entry);
            } else {
                // An unknown type gets no entry in the answer, so the client can receive fewer
                // entries than it asked for.
                liblog_write(log, kLogError, "SETUP tries to setup stream of unknown type %llu",
                             static_cast<unsigned long long>(type));
                daemon_response_mark_close(response, true);
            }
        }
        // The array passes to the answer here, which frees it with the rest. It is present even if
        // no entry was added.
        plist_dict_set_item(answer.get(), "streams", out);
    }
    plist_answer_binary(response, answer.get(), body, length);
}

// Ends what the request names. With an audio or mirror entry the stream is stopped but its object
// kept, and with no known entry both stream objects are destroyed. The timing object stays until
// the connection closes or a new key exchange replaces it.
void raop_handler_teardown(raop_connection* c, daemon_request* request, daemon_response* response,
                           uint8_t**, size_t*) {
    raop* s = c->server;
    Plist list(plist_from_body(request));
    // An absent or unreadable body is allowed: it logs nothing, yields no streams, and so counts
    // as a request to end the whole session.
    if (list.get() != nullptr) {
        char* xml = nullptr;
        uint32_t xmlLength = 0;
        plist_to_xml(list.get(), &xml, &xmlLength);
        if (xml != nullptr) {
            liblog_write(s->log, kLogDebug, "%s", xml);
            free(xml);
        }
    }
    bool audio = false;
    bool mirror = false;
    plist_t streams = plist_item(list.get(), "streams", PLIST_ARRAY);
    uint32_t count = streams != nullptr ? plist_array_get_size(streams) : 0;
    for (uint32_t i = 0; i < count; i++) {
        uint64_t type = 0;
        plist_uint_item(plist_array_get_item(streams, i), "type", &type);
        // Or-ing keeps a flag set once any entry has named that type, whatever the order or number
        // of entries.
        audio = audio || type == 96;
        mirror = mirror || type == 110;
    }
    if (s->callbacks.teardown != nullptr) {
        // The flags are passed by address and read again below, so the host can change what is
        // torn down.
        s->callbacks.teardown(s->callbacks.context, &audio, &mirror);
    }
    liblog_write(s->log, kLogDebug, "TEARDOWN request,  96=%d, 110=%d", audio, mirror);
    daemon_response_header(response, "Connection", "close");
    if (audio) {
        if (c->rtp != nullptr) {
            raop_rtp_stop(c->rtp);
        }
    } else if (mirror) {
        if (c->mirror != nullptr) {
            raop_rtp_mirror_stop(c->mirror);
        }
    } else {
        destroyStreams(c);
    }
}

// Picks the PIN for the next pairing and has the host display it. The server keeps it as a number:
// 10000 and above marks a fixed PIN whose last four digits count, and anything lower is a drawn
// PIN or none. Since the value is shared, a second request draws a new PIN and the earlier one
// stops working.
void raop_handler_pair_pin_start(raop_connection* c, daemon_request*, daemon_response*, uint8_t**,
                                 size_t*) {
    raop* s = c->server;
    liblog_write(s->log, kLogInfo, "client sent PAIR-PIN-START request");
    int pin = 0;
    if (s->pin >= 10000) {
        // Removes the marker: 12345 stands for PIN 2345, and 10007 for 0007. The marker is what
        // lets a fixed PIN begin with zeros and still be told apart from a drawn one.
        pin = s->pin % 10000;
    } else {
        pin = pairing_random_pin();
        if (pin < 0) {
            liblog_write(s->log, kLogError, "Failed to generate random pin");
            return;
        }
        s->pin = static_cast<uint16_t>(pin);
        // Allows one pair-setup-pin attempt with the drawn value. A fixed PIN does not need the
        // flag, so it is not set in that branch.
        s->pinPending = true;
    }
    char text[16];
    // Pads to four digits, so 42 is shown as 0042. raop_handler_pair_setup_pin formats it in the
    // same way; if the two differed, the PIN typed in could not match.
    snprintf(text, sizeof text, "%04u", static_cast<unsigned>(pin % 10000));
    if (s->callbacks.show_pin != nullptr) {
        s->callbacks.show_pin(s->callbacks.context, text);
    }
    // The PIN itself goes only to the host's show_pin slot.
    liblog_write(s->log, kLogInfo, "*** CLIENT MUST NOW ENTER PIN AS AIRPLAY PASSWORD");
}

// Runs the three steps of PIN pairing behind one URL and tells them apart by the keys in the body:
// "method" with "user", then "pk" with "proof", then "epk" with "authTag". Progress between
// requests is kept in the pairing session. Failed steps answer with status 470.
void raop_handler_pair_setup_pin(raop_connection* c, daemon_request* request,
                                 daemon_response* response, uint8_t** body, size_t* length) {
    raop* s = c->server;
    liblog* log = s->log;
    size_t size = 0;
    daemon_request_body(request, &size);
    liblog_write(log, kLogInfo, "client requested pair-setup-pin, datalen = %d",
                 static_cast<int>(size));
    const char* headers = daemon_request_header_text(request, nullptr);
    // Checked before parsing. The header text is searched as a whole, so the type is found in
    // whatever case or position its header name has.
    if (size == 0 || headers == nullptr || strstr(headers, "apple-binary-plist") == nullptr) {
        if (headers != nullptr) {
            liblog_write(log, kLogInfo, "request header: %s", headers);
        }
        liblog_write(log, kLogInfo,
                     "did not receive expected plist from client, request_datalen = %d",
                     static_cast<int>(size));
        authenticationFailure(response);
        return;
    }
    Plist list(plist_from_body(request));
    bool hasMethod = false;
    bool hasUser = false;
    std::string method = plist_string_item(list.get(), "method", &hasMethod);
    std::string user = plist_string_item(list.get(), "user", &hasUser);
    char* pk = nullptr;
    char* proof = nullptr;
    uint64_t pkLength = 0;
    uint64_t proofLength = 0;
    if (hasMethod && hasUser) {
        if (strncmp("pin", method.c_str(), method.size()) != 0 || method.size() > 3) {
            liblog_write(log, kLogError,
                         "error, required method is \"pin\", client requested \"%s\"",
                         method.c_str());
            return;
        }
        liblog_write(log, kLogInfo, "pair-setup-pin:  device_id = %s", user.c_str());
        if (s->pin < 10000 && !s->pinPending) {
            // Without a fixed PIN only a PIN drawn and shown by
            // "/pair-pin-start" may be used, once; never a guessable value.
            liblog_write(log, kLogError, "pair-setup-pin without a pending PIN is refused");
            authenticationFailure(response);
            return;
        }
        // Cleared before the exchange begins, so a wrong guess uses up the drawn PIN and the
        // client has to ask for a new one.
        s->pinPending = false;
        char pin[16];
        snprintf(pin, sizeof pin, "%04u", static_cast<unsigned>(s->pin % 10000));
        // The text above is already formatted, so a drawn PIN can be erased here. A fixed one is
        // kept for later clients.
        if (s->pin < 10000) {
            s->pin = 0;
        }
        const uint8_t* salt = nullptr;
        size_t saltLength = 0;
        uint8_t* B = nullptr;
        size_t BLength = 0;
        int result = pairing_srp_start(c->session, s->identity, user.c_str(), pin, &salt,
                                       &saltLength, &B, &BLength);
        // The exchange has taken what it needs from the PIN, so the text is wiped ahead of the
        // result check to cover both outcomes.
        OPENSSL_cleanse(pin, sizeof pin);
        if (result < 0) {
            liblog_write(log, kLogError, "failed to create user, err = %d", result);
            free(B);
            authenticationFailure(response);
            return;
        }
        Plist answer(plist_new_dict());
        plist_dict_set_item(answer.get(), "pk",
                            plist_new_data(reinterpret_cast<const char*>(B), BLength));
        plist_dict_set_item(answer.get(), "salt",
                            plist_new_data(reinterpret_cast<const char*>(salt), saltLength));
        // The answer holds its own copy of this value. The salt is not freed, since it was handed
        // out as a const pointer and is not owned here.
        free(B);
        plist_answer_binary(response, answer.get(), body, length);
    } else if (plist_data_item(list.get(), "pk", &pk, &pkLength) &&
               plist_data_item(list.get(), "proof", &proof, &proofLength)) {
        // Serves both directions: the client's proof goes in, and after a successful check the
        // first 20 bytes are sent back as the server's proof.
        uint8_t buffer[64] = {};
        // The length comes from the client, so it is capped at the buffer size. The length test
        // follows and rejects whatever is not exactly 20 bytes.
        memcpy(buffer, proof, proofLength < 64 ? proofLength : 64);
        int result = proofLength == 20 ? pairing_srp_verify(c->session, s->identity,
                                                            reinterpret_cast<const uint8_t*>(pk),
                                                            pkLength, buffer)
                                       : -1;
        if (result < 0) {
            liblog_write(log, kLogError,
                         "Client Authentication Failure (client proof not validated)");
            authenticationFailure(response);
        } else {
            Plist answer(plist_new_dict());
            plist_dict_set_item(answer.get(), "proof",
                                plist_new_data(reinterpret_cast<const char*>(buffer), 20));
            plist_answer_binary(response, answer.get(), body, length);
        }
        OPENSSL_cleanse(buffer, sizeof buffer);
    } else {
        // One of the two may have been read before the other was found missing. They are set to
        // null because the shared cleanup at the end frees them again.
        free(pk);
        free(proof);
        pk = nullptr;
        proof = nullptr;
        char* epk = nullptr;
        char* tag = nullptr;
        uint64_t epkLength = 0;
        uint64_t tagLength = 0;
        // The tests run from left to right and the lengths come last, so the fixed-size copies
        // below have exactly 32 and 16 bytes to read.
        bool step3 = plist_data_item(list.get(), "epk", &epk, &epkLength) &&
                     plist_data_item(list.get(), "authTag", &tag, &tagLength) && epkLength == 32 &&
                     tagLength == 16;
        if (!step3) {
            authenticationFailure(response);
        } else {
            uint8_t epkBytes[32];
            uint8_t tagBytes[16];
            memcpy(epkBytes, epk, 32);
            memcpy(tagBytes, tag, 16);
            // The two arrays go in with the client's values and are sent back as the answer, so
            // they must stay writable and keep these sizes.
            int result = pairing_setup_finish(c->session, s->identity, epkBytes, tagBytes);
            if (result < 0) {
                liblog_write(log, kLogError,
                             "pair-pin-setup (step 3): client authentication failed\n");
                authenticationFailure(response);
            } else {
                liblog_write(log, kLogDebug, "pair-pin-setup success\n");
                // Set after the last step succeeded and not earlier, because this mark is what
                // raop_handler_pair_verify relies on.
                pairing_session_mark_setup(c->session);
                Plist answer(plist_new_dict());
                plist_dict_set_item(answer.get(), "epk",
                                    plist_new_data(reinterpret_cast<const char*>(epkBytes), 32));
                plist_dict_set_item(answer.get(), "authTag",
                                    plist_new_data(reinterpret_cast<const char*>(tagBytes), 16));
                plist_answer_binary(response, answer.get(), body, length);
            }
        }
        free(epk);
        free(tag);
    }
    // Reached by all three branches; free accepts null, so the steps that did not read these
    // values need no case of their own.
    free(pk);
    free(proof);
}

// Pairing without a PIN: marks the session as set up and answers with the server's 32-byte
// identity key. The size of the body is the only thing checked, and another size leaves the
// session unmarked and the answer empty.
void raop_handler_pair_setup(raop_connection* c, daemon_request* request, daemon_response* response,
                             uint8_t** body, size_t* length) {
    size_t size = 0;
    daemon_request_body(request, &size);
    if (size != 32) {
        liblog_write(c->server->log, kLogError, "Invalid pair-setup data");
        return;
    }
    pairing_session_mark_setup(c->session);
    uint8_t key[32];
    pairing_identity_key(c->server->identity, key);
    answerBytes(response, key, sizeof key, body, length);
}

// Performs the two-step verification, chosen by the first byte of the body: 1 starts the key
// agreement and 0 delivers the client's signature. Both messages are 68 bytes, a 4-byte head and
// 64 bytes of content. Other first bytes get the prepared status without a body.
void raop_handler_pair_verify(raop_connection* c, daemon_request* request,
                              daemon_response* response, uint8_t** body, size_t* length) {
    raop* s = c->server;
    liblog* log = s->log;
    bool registrationCheck = false;
    // Nonzero means this connection did no setup. With PIN pairing that is accepted for returning
    // clients, and the flag then makes the first step ask the host whether it knows the key.
    if (pairing_session_ready_for_verify(c->session) != 0) {
        if (!s->pinPairing) {
            return;
        }
        pairing_session_mark_setup(c->session);
        registrationCheck = true;
    }
    size_t size = 0;
    const uint8_t* data = daemon_request_body(request, &size);
    // Guards the read of the first byte below; an empty request could otherwise come with a null
    // pointer.
    if (size < 4) {
        liblog_write(log, kLogError, "Invalid pair-verify data");
        return;
    }
    if (data[0] == 1) {
        if (size != 68) {
            liblog_write(log, kLogError, "Invalid pair-verify data");
            return;
        }
        // Bytes 4 to 35 and 36 to 67 are the client's two 32-byte keys, for the agreement and for
        // its identity. This must succeed before the server's own key and signature are requested.
        if (pairing_session_key_agreement(c->session, data + 4, data + 36) != 0) {
            liblog_write(log, kLogError, "Error initializing pair-verify handshake");
            return;
        }
        // Applies to clients that skipped setup, and only if the host supplied the callback.
        // Otherwise the handshake goes on without asking.
        if (registrationCheck && s->callbacks.client_known != nullptr) {
            char* key = pairing_key_base64(data + 36);
            // A key that could not be converted counts as unknown, so running out of memory
            // refuses the client and does not admit it.
            bool known = key != nullptr && s->callbacks.client_known(s->callbacks.context, key);
            free(key);
            if (!known) {
                return;
            }
        }
        // Laid out as the 32-byte public key followed by the 64-byte signature, which is why the
        // signature is written at offset 32. It is sent only when both parts were produced.
        uint8_t reply[96];
        if (pairing_session_own_key(c->session, reply) != 0) {
            liblog_write(log, kLogError, "Error getting ECDH public key");
            return;
        }
        if (pairing_session_sign(c->session, reply + 32) != 0) {
            liblog_write(log, kLogError, "Error getting ED25519 signature");
            return;
        }
        answerBytes(response, reply, sizeof reply, body, length);
    } else if (data[0] == 0) {
        liblog_write(log, kLogDebug, "2nd pair-verify step: checking signature");
        if (size != 68) {
            liblog_write(log, kLogError, "Invalid pair-verify data");
            return;
        }
        // The 64 signature bytes begin behind the head. If they do not verify, the connection is
        // marked to close, unlike for a message of the wrong size.
        if (pairing_session_verify_finish(c->session, data + 4) != 0) {
            liblog_write(log, kLogError, "Incorrect pair-verify signature");
            daemon_response_mark_close(response, true);
            return;
        }
        liblog_write(log, kLogDebug, "pair-verify: signature is verified");
        // Success has no content to return, so the type header is set directly and answerBytes is
        // not used.
        daemon_response_header(response, "Content-Type", kOctetStream);
    }
}

}  // namespace airplay
