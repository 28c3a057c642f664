#pragma once

#include <cstdint>

#include <QtCore/QMetaType>
#include <QtCore/QString>

// One live push from a phone source: which source, the number of this push
// attempt, where to, and the encoding profile. The two settings records
// carry the fixed profile of every device push; their defaults are the only
// values the device encoders accept (the device video sources check a
// subset). A local-media push builds no request.
//
// Plain values: copyable, movable, no base class.
namespace TeskarStream {

// The device source of a push; 3 minus the source's cast-source number.
enum class CastPushSource : std::uint8_t {
    AppleCable = 0,
    AppleWifi = 1,
    AndroidCable = 2,
    AndroidWifi = 3,
};

struct VideoEncodingParameters {
    std::int32_t landscapeWidth = 1920;
    std::int32_t landscapeHeight = 1080;
    std::int32_t portraitWidth = 1080;
    std::int32_t portraitHeight = 1920;
    std::int32_t frameRateNum = 30;
    std::int32_t frameRateDen = 1;
    std::int32_t bitRate = 6000000;
    std::int32_t gopSize = 60;
    std::int32_t maxBFrames = 2;
    QString codec = QStringLiteral("h264");
    QString profile = QStringLiteral("high");
    QString level = QStringLiteral("4.1");
    QString rateControl = QStringLiteral("cbr");
    QString pixelFormat = QStringLiteral("yuv420p");
    QString colorSpace = QStringLiteral("bt709");
    QString colorRange = QStringLiteral("limited");
    // Checked by the encoders (all three) and the video sources (the last
    // two); nothing else reads them.
    bool switch1 = true;
    bool switch2 = true;
    bool switch3 = true;
};

// Carried only: the AAC encoder has these values built in.
struct AudioEncodingParameters {
    QString codec = QStringLiteral("aac");
    QString profile = QStringLiteral("aac_low");
    std::int32_t sampleRate = 48000;
    std::int32_t channels = 2;
    std::int32_t bitRate = 128000;
};

struct CastStreamStartRequest {
    // Never 0 in a request that is used.
    std::uint64_t requestId = 0;
    CastPushSource pushSource = CastPushSource::AndroidCable;
    QString serverUrl;
    // A secret: the builder of the request zero-fills and clears it as soon
    // as the start attempt has ended.
    QString streamKey;
    VideoEncodingParameters video;
    AudioEncodingParameters audio;
};

// The device source of a cast-source number (0 Android Wi-Fi .. 3 Apple
// cable); false for any other number (local media has none).
bool castPushSourceOf(int castSourceKind, CastPushSource* source);

// Registers the request as the queued-signal meta type
// "TeskarStream::CastStreamStartRequest" (idempotent).
void registerCastStreamStartRequestMetaType();

}  // namespace TeskarStream

Q_DECLARE_METATYPE(TeskarStream::CastStreamStartRequest)
