/*
 * Creates, configures, runs and tears down the raop object, which owns the library logger, the
 * pairing identity and the HTTP daemon. The daemon exists only after raop_init_server succeeds,
 * and raop_start uses it unchecked, so that call has to come first. Most options and ports are
 * just stored in the object, while the connection time-outs go straight to the daemon. The program
 * log writer is separate from all this: it is shared by the whole process and does not depend on
 * any raop object.
 */
#include "airplay/server/Raop.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "airplay/log/LibLog.h"
#include "airplay/log/TextUtils.h"
#include "airplay/net/SockUtils.h"
#include "airplay/pairing/Pairing.h"
#include "airplay/server/HlsHandlers.h"
#include "airplay/server/Httpd.h"
#include "airplay/server/RaopConnection.h"
#include "airplay/server/RaopInternal.h"

namespace airplay {

// Each failure undoes the steps before it, so a null result leaves nothing to clean up. On success
// the socket library stays started until raop_destroy stops it.
raop* raop_create(const raop_host_callbacks* callbacks) {
    if (callbacks == nullptr || callbacks->audio_data == nullptr ||
        callbacks->video_data == nullptr) {
        return nullptr;
    }
    if (sock_library_start() != 0) {
        return nullptr;
    }
    auto* s = new (std::nothrow) raop();
    if (s == nullptr) {
        sock_library_stop();
        return nullptr;
    }
    s->log = liblog_create();
    if (s->log == nullptr) {
        delete s;
        sock_library_stop();
        return nullptr;
    }
    // The table is copied, so the caller's struct may go away afterwards; what its context pointer
    // refers to must live on.
    s->callbacks = *callbacks;
    return s;
}

int raop_init_server(raop* s, bool noHold, const char* device, const char* keyFilePath) {
    int newFile = 0;
    s->identity = pairing_identity_create(device, keyFilePath, &newFile);
    if (s->identity == nullptr) {
        liblog_write(s->log, kLogError, "failed to create new public key for pairing");
        return -1;
    }
    uint8_t key[32];
    pairing_identity_key(s->identity, key);
    // The 32 key bytes become 64 hex digits, so publicKeyText needs room for 65 characters with
    // the terminator. The text is freed here, and a null result leaves publicKeyText empty.
    char* hex = bytes_to_hex_text(key, sizeof key);
    snprintf(s->publicKeyText, sizeof s->publicKeyText, "%s", hex != nullptr ? hex : "");
    free(hex);
    if (newFile != 0) {
        liblog_write(s->log, kLogInfo, "*** A new Public Key has been created and stored in %s",
                     keyFilePath != nullptr && keyFilePath[0] != '\0' ? keyFilePath
                                                                      : "the per-user key file");
    }
    httpd_callbacks callbacks{s, raop_connection_open, conn_request, raop_connection_close,
                              raop_connection_session};
    s->daemon = httpd_create(s->log, &callbacks, noHold);
    if (s->daemon == nullptr) {
        liblog_write(s->log, kLogError, "failed to initialize http daemon");
        pairing_identity_destroy(s->identity);
        // Cleared so that raop_destroy, which the host still has to call after this failure, is
        // not handed a freed identity.
        s->identity = nullptr;
        return -1;
    }
    return 0;
}

void raop_log_sink(raop* s, raop_log_sink_fn sink, void* context) {
    liblog_set_sink(s->log, sink, context);
}

void raop_log_level(raop* s, int level) {
    liblog_set_level(s->log, level);
}

// The screen options are narrowed and stored whatever the range check says, so a result of 1 can
// come with a changed field: width 70000 stores 4464. By contrast, audio_delay_micros and the
// time-outs keep their old value when the result is 1.
int raop_set_option(raop* s, const char* name, int32_t value) {
    if (name == nullptr) {
        return -1;
    }
    auto outside = [value](int64_t low, int64_t high) { return value < low || value > high; };
    if (strcmp(name, "width") == 0) {
        s->width = static_cast<uint16_t>(value);
        return outside(0, 0xffff) ? 1 : 0;
    }
    if (strcmp(name, "height") == 0) {
        s->height = static_cast<uint16_t>(value);
        return outside(0, 0xffff) ? 1 : 0;
    }
    if (strcmp(name, "refreshRate") == 0) {
        s->refreshRate = static_cast<uint8_t>(value);
        return outside(0, 0xff) ? 1 : 0;
    }
    if (strcmp(name, "maxFPS") == 0) {
        s->maxFps = static_cast<uint8_t>(value);
        return outside(0, 0xff) ? 1 : 0;
    }
    if (strcmp(name, "overscanned") == 0) {
        s->overscanned = value != 0;
        return outside(0, 1) ? 1 : 0;
    }
    if (strcmp(name, "clientFPSdata") == 0) {
        s->clientFpsData = value != 0;
        return outside(0, 1) ? 1 : 0;
    }
    if (strcmp(name, "max_ntp_timeouts") == 0) {
        // A negative count is stored as 0 and reported as out of range.
        s->maxNtpTimeouts = value > 0 ? value : 0;
        return value < 0 ? 1 : 0;
    }
    if (strcmp(name, "audio_delay_micros") == 0) {
        if (outside(0, 10000000)) {
            return 1;
        }
        s->audioDelayMicros = value;
        return 0;
    }
    if (strcmp(name, "pin") == 0) {
        s->pin = static_cast<uint16_t>(value);
        // Setting any PIN, even 0, also switches PIN pairing on; no option in this function
        // switches it off again.
        s->pinPairing = true;
        return 0;
    }
    if (strcmp(name, "hls") == 0) {
        s->hlsSupport = value > 0;
        return 0;
    }
    // Connection time-outs of the daemon (Httpd.h), in milliseconds.
    void (*timeout)(httpd*, int) =
        strcmp(name, "idle_timeout_ms") == 0           ? httpd_set_idle_timeout
        : strcmp(name, "session_idle_timeout_ms") == 0 ? httpd_set_session_idle_timeout
        : strcmp(name, "progress_timeout_ms") == 0     ? httpd_set_progress_timeout
                                                       : nullptr;
    if (timeout != nullptr) {
        // The upper limit is 24 hours in milliseconds. A time-out set before raop_init_server also
        // returns 1, since there is no daemon yet to take it.
        if (outside(1, 86400000) || s->daemon == nullptr) {
            return 1;
        }
        timeout(s->daemon, value);
        return 0;
    }
    return -1;
}

void raop_assign_udp_ports(raop* s, uint16_t timing, uint16_t audioControl, uint16_t audioData) {
    s->timingPort = timing;
    s->audioControlPort = audioControl;
    s->audioDataPort = audioData;
}

void raop_assign_tcp_ports(raop* s, uint16_t mirrorData, uint16_t serverPort) {
    s->mirrorDataPort = mirrorData;
    s->serverPort = serverPort;
}

uint16_t raop_get_port(raop* s) {
    return s->serverPort;
}

namespace {
std::atomic<raop_program_log_fn> programLog{nullptr};
}  // namespace

void raop_program_log(int level, const char* line) {
    // Loaded once into a local, so the pointer that was tested is the one called even if another
    // thread swaps the writer in between.
    raop_program_log_fn writer = programLog.load();
    if (writer != nullptr) {
        writer(level, line);
    } else {
        fprintf(stderr, "%s\n", line);
    }
}

void raop_set_program_log(raop_program_log_fn writer) {
    programLog = writer;
}

int raop_start(raop* s, uint16_t* port) {
    // Saved first because httpd_start gets the same pointer and may overwrite it with the actual
    // port; both numbers are logged.
    uint16_t wanted = *port;
    int result = httpd_start(s->daemon, port);
    char line[160];
    if (result <= 0) {
        // Read before any other library call, since snprintf or the log writer could change errno.
        int error = errno;
        snprintf(line, sizeof line,
                 "[raop] httpd_start FAILED ret=%d requested_port=%u wsalasterr=%d", result, wanted,
                 error);
        raop_program_log(kLogWarning, line);
        return result;
    }
    // From here raop_get_port reports the port actually in use instead of the one assigned
    // earlier.
    s->serverPort = *port;
    snprintf(line, sizeof line, "[raop] httpd_start OK requested_port=%u actual_port=%u", wanted,
             *port);
    raop_program_log(kLogInfo, line);
    return 0;
}

void raop_set_port(raop* s, uint16_t port) {
    s->serverPort = port;
}

void raop_set_dnssd(raop* s, const raop_registration* registration) {
    if (registration == nullptr) {
        s->hasRegistration = false;
        s->registration = raop_registration{};
        return;
    }
    s->registration = *registration;
    s->hasRegistration = true;
    // The registration receives a pointer into this object, not a copy. The key is written there
    // by raop_init_server, so a registration set before that is given a buffer without the key.
    if (s->registration.set_public_key != nullptr) {
        s->registration.set_public_key(s->registration.object, s->publicKeyText);
    }
}

void raop_set_ekey_decoder(raop* s, raop_ekey_decoder_fn decoder, void* context) {
    s->ekeyDecoder = decoder;
    s->ekeyContext = context;
}

int raop_set_audio_decoder(raop* s, const char* name) {
    bool known = false;
    const AudioDecoderKind kind = audio_decoder_kind_from_name(name != nullptr ? name : "", &known);
    // An unknown name leaves the current decoder in place.
    if (!known) {
        return -1;
    }
    s->audioDecoder = kind;
    return 0;
}

// False, rather than a crash, before raop_init_server has made a daemon.
bool raop_is_running(raop* s) {
    return s->daemon != nullptr && httpd_running(s->daemon);
}

// raop_destroy stops the daemon again, so httpd_stop has to accept one that is already stopped.
void raop_stop(raop* s) {
    if (s->daemon != nullptr) {
        httpd_stop(s->daemon);
    }
}

void raop_drop_typed_connections(raop* s) {
    if (s->daemon != nullptr) {
        httpd_request_drop_typed(s->daemon);
    }
}

const char* raop_public_key_text(raop* s) {
    return s->publicKeyText;
}

void raop_destroy(raop* s) {
    if (s == nullptr) {
        return;
    }
    if (s->hlsSession != nullptr) {
        hls_session_destroy(s->hlsSession);
        s->hlsSession = nullptr;
    }
    // The daemon stops before the identity is destroyed, because its connection callbacks work on
    // this object. The logger goes after the daemon that was created with it, and the socket
    // library stops last, matching the start in raop_create.
    if (s->daemon != nullptr) {
        httpd_stop(s->daemon);
    }
    pairing_identity_destroy(s->identity);
    httpd_destroy(s->daemon);
    liblog_destroy(s->log);
    delete s;
    sock_library_stop();
}

}  // namespace airplay
