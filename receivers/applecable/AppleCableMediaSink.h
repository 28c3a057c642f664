#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "receivers/applecable/AppleCableGeometry.h"
#include "receivers/qtcapture/SampleBuffer.h"

class QThread;

namespace media {
class CastAudioDecoder;
class OzraPktTransformer;
class OzraVideoDecoder;
}  // namespace media

// Where an iPhone cable session's sample buffers go: the media pipeline.
//
// The first video format descriptor of a session starts the cast: the
// decoder gets the cast view, the hub hears startCastSig, the session takes
// the cast source (AppleCable), the geometry is computed and published, the
// codec is opened and the session's render and decode threads start. Its
// parameter sets are stored in the decoder (each with a start code) and open
// the way for NAL units: from then on units of types 1, 5, 7 and 8 go to the
// packet transformer, one packet per unit with a start code; every other unit
// (and every unit before the first parameter sets) is dropped. A later
// descriptor of another size rotates the tiers and publishes the new
// parameter sets; one of the same size changes nothing.
//
// Sound: the first payload of a session is preceded by one priming packet
// through the audio decoder; each payload is then decoded, played and sent
// to the PCM hub, stamped with its presentation time in microseconds.
//
// Threads: constructed on the session's thread before the dispatcher runs;
// every SampleBufferSink call on the dispatcher thread.
namespace receivers {

class AppleCableMediaSink final : public qtcapture::SampleBufferSink {
public:
    struct Session {
        media::OzraVideoDecoder* decoder = nullptr;
        media::OzraPktTransformer* transformer = nullptr;
        media::CastAudioDecoder* audio = nullptr;  // null: the cast runs without sound
        QThread* renderThread = nullptr;
        QThread* decodeThread = nullptr;
    };

    explicit AppleCableMediaSink(Session session);

    void warning(const char* text) override;
    bool onVideoFormat(std::uint32_t width, std::uint32_t height) override;
    void onParameterSets(std::span<const std::uint8_t> sps,
                         std::span<const std::uint8_t> pps) override;
    void onMissingParameterSets() override;
    void onVideoNalUnit(std::span<const std::uint8_t> unit) override;
    bool onAudioSamples(std::span<const std::uint8_t> pcm,
                        const qtcapture::MediaTime& time) override;

    bool castStarted() const { return castStarted_.load(); }
    std::uint64_t forwardedUnits() const { return forwardedUnits_.load(); }
    std::uint64_t droppedUnits() const { return droppedUnits_.load(); }
    std::uint64_t audioPayloads() const { return audioPayloads_.load(); }

    // The 44-byte canonical WAV header (48 kHz, 16-bit stereo, 4096 data
    // bytes) that primes the PCM decoder.
    static std::vector<std::uint8_t> primingHeader();

private:
    void startCast(std::uint32_t width, std::uint32_t height);
    void rotate(std::uint32_t width, std::uint32_t height);
    void sendGeometryToView(const AppleCableGeometry& geometry);

    Session session_;
    // Dispatcher thread only:
    std::optional<AppleCableGeometry> geometry_;
    std::atomic<bool> castStarted_{false};
    std::atomic<std::uint64_t> forwardedUnits_{0};
    std::atomic<std::uint64_t> droppedUnits_{0};
    std::atomic<std::uint64_t> audioPayloads_{0};
};

}  // namespace receivers
