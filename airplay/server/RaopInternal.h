#pragma once

// Fields of the raop object shared by the connection layer and the request
// handlers (inside the library only).

#include <cstdint>

#include "airplay/server/Raop.h"
#include "airplay/streams/AudioPayloadDecoder.h"

namespace airplay {

struct liblog;
struct pairing;
struct httpd;
struct hls_session;

struct raop {
    raop_host_callbacks callbacks{};
    liblog* log = nullptr;
    pairing* identity = nullptr;
    httpd* daemon = nullptr;
    raop_registration registration{};
    bool hasRegistration = false;
    uint16_t serverPort = 0;
    uint16_t timingPort = 0;
    uint16_t audioControlPort = 0;
    uint16_t audioDataPort = 0;
    uint16_t mirrorDataPort = 0;
    uint16_t width = 1920;
    uint16_t height = 1080;
    uint8_t refreshRate = 30;
    uint8_t maxFps = 30;
    bool overscanned = false;
    bool clientFpsData = false;
    int32_t audioDelayMicros = 250000;
    int32_t maxNtpTimeouts = 0;
    uint16_t pin = 0;  // written on the daemon thread by the PIN handlers
    // A random PIN drawn by "/pair-pin-start" that no "/pair-setup-pin" has
    // used yet (daemon thread).
    bool pinPending = false;
    bool pinPairing = false;
    char publicKeyText[65] = "";
    hls_session* hlsSession = nullptr;
    bool hlsSupport = false;
    raop_ekey_decoder_fn ekeyDecoder = nullptr;
    AudioDecoderKind audioDecoder = AudioDecoderKind::AacEld;
    void* ekeyContext = nullptr;
};

}  // namespace airplay
