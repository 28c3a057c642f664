#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "livestream/encoders/audio/LocalMediaRtmpEncodedAudioPacket.h"

extern "C" {
#include <libavutil/rational.h>
}

struct AVCodecParameters;
struct AVFormatContext;
struct AVStream;

// One FLV stream on one RTMP or RTMPS connection (FFmpeg's "flv" muxer and
// its rtmp/rtmps protocols): stream 0 H.264, stream 1 AAC, every packet
// flushed at once, 15 s read/write time-out, no send delay. An RTMPS address
// (scheme compared without regard to case) is opened with certificate and
// host-name verification; a CA file can replace the system's trust store.
//
// The operations are single-threaded: the publish loop owns the session and
// calls them on its thread; FFmpeg calls the interrupt callback there too.
// Nothing here logs, retries or keeps the address.
namespace livestream {

struct RtmpFlvSession {
    AVFormatContext* formatContext = nullptr;  // owned; null when closed
    AVStream* videoStream = nullptr;           // index 0, owned by the context
    AVStream* audioStream = nullptr;           // index 1, owned by the context
    bool headerWritten = false;
};

// Where the two streams take their codec parameters from (an open encoder's
// copyCodecParameters).
struct SessionCodecSources {
    std::function<bool(AVCodecParameters*)> video;
    std::function<bool(AVCodecParameters*)> audio;
};

struct SessionInterrupt {
    int (*callback)(void*) = nullptr;
    void* opaque = nullptr;
};

// The scheme of `url` in lower case ("RTMPS://h/a" -> "rtmps://h/a"); the
// rest is unchanged. FFmpeg finds its protocols by the lower-case name.
std::string normalizeUrlScheme(const std::string& url);
// True when the scheme is "rtmps", in any case.
bool isRtmpsUrl(const std::string& url);

// Opens the connection and writes the FLV header. False with `errorText`
// set; the record may then hold a partly built context, which the caller
// releases with closeSession(..., false). `caFile` empty: the system's trust
// store.
bool openSession(RtmpFlvSession& session, const std::string& publishUrl,
                 const SessionInterrupt& interrupt, const SessionCodecSources& codecs,
                 const std::string& caFile, std::string& errorText);

// Writes the trailer when asked and the header was written, closes the
// connection and frees the context; the record is empty afterwards.
void closeSession(RtmpFlvSession& session, bool writeTrailer);

// The user-facing text of a failed connect.
std::string connectErrorText(int code, bool rtmps);

// A record as the writer reads it (the encoders' video and audio records
// both convert to it without copying the payload).
struct WritablePacket {
    const std::vector<std::uint8_t>* payload = nullptr;
    std::int64_t pts = 0;
    std::int64_t dts = 0;
    std::int64_t duration = 0;
    AVRational timeBase{1, 1};
};

template <typename Record>
WritablePacket writableOf(const Record& record) {
    return {record.data.get(), record.pts, record.dts, record.duration, record.timeBase};
}

// dts (else pts, else 0) of the record in microseconds.
std::int64_t packetTimeUs(const WritablePacket& packet);
template <typename Record>
std::int64_t packetTimeUs(const Record& record) {
    return packetTimeUs(writableOf(record));
}

// Writes one packet re-based on the session's `baseUs`; `lastDts` (when
// given) keeps decode times strictly increasing within the stream. False
// with `errorText` set (a null errorText writes nothing).
bool writeMediaPacket(AVFormatContext* context, AVStream* stream, const WritablePacket& packet,
                      std::int64_t baseUs, bool keyFrame, std::string* errorText,
                      std::optional<std::int64_t>* lastDts);

}  // namespace livestream
