#pragma once

#include <cstdint>
#include <string>

// Plain types of the audio-endpoint layer: endpoints, formats, packets and
// results. The layer stands in for the system's shared-mode endpoint
// interface (capture and render streams with packets, device positions and
// timestamps); see AudioBackend.h.
namespace platform::audio {

enum class Flow { Capture, Render };

// Result of an endpoint or stream call. Ok and the two "nothing now" values
// (Timeout, BufferEmpty) are normal; the rest are failures.
enum class AudioResult {
    Ok,
    Timeout,            // nothing happened within the wait
    BufferEmpty,        // capture: no packet is ready
    NotFound,           // no such endpoint
    UnsupportedFormat,  // the stream cannot carry the requested format
    DeviceInvalidated,  // the endpoint was unplugged or disabled
    BufferTooLarge,     // render: more frames asked than free
    BufferPending,      // render: a previous buffer was not released
    WrongState,         // call out of order (e.g. release without get)
    Failed,             // any other failure of the backend
};

const char* toString(AudioResult result);

// The shared-mode endpoint interface's HRESULT of a result, for callers that
// report those codes: 0 for the normal results, E_NOTFOUND (0x80070490) for
// NotFound, the AUDCLNT_E_* codes for the stream failures (unsupported
// format 0x88890008, device invalidated 0x88890004, buffer too large
// 0x88890006, operation pending 0x8889000B, wrong state 0x88890002) and
// E_FAIL for Failed.
std::int32_t endpointHResult(AudioResult result);

// How samples are stored.
enum class SampleEncoding { Pcm, Float, Other };

// A device format. Samples are interleaved little-endian; 24-bit PCM is packed
// in 3 bytes. channelMask 0 means "not stated" (plain stereo/mono layouts).
struct AudioFormat {
    SampleEncoding encoding = SampleEncoding::Float;
    int sampleRate = 48000;
    int channels = 2;
    int bitsPerSample = 32;
    int blockAlign = 8;  // bytes per frame
    std::uint32_t channelMask = 0;

    int bytesPerSample() const { return bitsPerSample / 8; }
    static AudioFormat make(SampleEncoding encoding, int rate, int channels, int bits) {
        AudioFormat f;
        f.encoding = encoding;
        f.sampleRate = rate;
        f.channels = channels;
        f.bitsPerSample = bits;
        f.blockAlign = channels * bits / 8;
        return f;
    }
};

inline constexpr std::uint32_t kChannelFrontLeft = 0x1;
inline constexpr std::uint32_t kChannelFrontRight = 0x2;

struct EndpointInfo {
    std::string id;    // stable identifier to open it by
    std::string name;  // human-readable name
    Flow flow = Flow::Capture;
};

// Capture packet flags.
inline constexpr std::uint32_t kPacketSilent = 0x1;         // treat the data as silence
inline constexpr std::uint32_t kPacketDiscontinuity = 0x2;  // data may not continue the last packet
inline constexpr std::uint32_t kPacketTimestampError = 0x4;  // counterPosition is not reliable

// One captured packet, valid until releaseBuffer().
struct CapturePacket {
    const std::uint8_t* data = nullptr;  // null only for a packet without data
    std::uint32_t frames = 0;
    std::uint32_t flags = 0;
    std::uint64_t devicePosition = 0;   // frame index of the first frame in the stream
    std::uint64_t counterPosition = 0;  // capture time of the first frame, 100 ns units of
                                        // monotonicNow100ns()
};

// Shared-mode engine periods of an endpoint, in frames (all 0 when unknown).
struct EnginePeriod {
    std::uint32_t defaultFrames = 0;
    std::uint32_t fundamentalFrames = 0;
    std::uint32_t minimumFrames = 0;
    std::uint32_t maximumFrames = 0;
};

// Options for opening a stream.
struct StreamOptions {
    std::int64_t bufferDuration100ns = 200000;  // 20 ms
    std::uint32_t periodFrames = 0;             // 0: engine default period
};

// The clock of counterPosition and of render end times: the monotonic clock
// in 100 ns units.
std::uint64_t monotonicNow100ns();

}  // namespace platform::audio
