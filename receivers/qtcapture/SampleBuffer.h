#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "receivers/qtcapture/QtDictionary.h"
#include "receivers/qtcapture/QtMessages.h"

// The sample buffers the iPhone sends in "asyn" packets: "feed" (video,
// H.264 NAL units each after a u32 big-endian length) and "eat!" (audio,
// 48 kHz 16-bit stereo PCM). A buffer is a record whose payload is a row of
// subrecords:
//
//   "fdsc" format descriptor      "sdat" sample data
//   "opts" presentation time      "stia" one timing entry
//   "nsmp" sample count           "sary", "satt", "ssiz" (skipped)
//
// parseSampleBuffer() reads one buffer and reports what it meets, in stream
// order, to a SampleBufferSink (the cable session, which starts the cast,
// publishes parameter sets and feeds the decoders). Every subrecord length is
// checked (8 <= length <= the bytes left), and so are the picture size (1 to
// 4096 per side), the audio payload (at most kMaxAudioPayload bytes) and the
// avcC lengths (16-bit big-endian). A failed read throws CableTruncation
// with the name of the read; what the sink was told before it stays told.
//
// Pure: no state between calls, no threads; the sink is the only side
// effect.
namespace receivers::qtcapture {

inline constexpr std::uint32_t kMaxPictureSide = 4096;
inline constexpr std::size_t kMaxAudioPayload = 576000;
inline constexpr std::size_t kTimingInfoSize = 72;
// avcC key inside the extensions: entry 49 holds a dictionary whose entry
// 105 is the avcC record.
inline constexpr std::uint16_t kExtensionAtomsKey = 49;
inline constexpr std::uint16_t kAvcCKey = 105;

struct AudioStreamDescription {
    double sampleRate = 48000.0;
    std::uint32_t formatId = tag::kLpcm;
    std::uint32_t formatFlags = 12;
    std::uint32_t bytesPerPacket = 4;
    std::uint32_t framesPerPacket = 1;
    std::uint32_t bytesPerFrame = 4;
    std::uint32_t channels = 2;
    std::uint32_t bitsPerChannel = 16;
};

struct FormatDescriptor {
    std::uint32_t mediaType = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t codecType = 0;
    AudioStreamDescription audio;
    IndexedEntries extensions;
};

struct SampleTimingInfo {
    MediaTime duration;
    MediaTime presentation;
    MediaTime decode;
};

struct SampleBuffer {
    std::uint32_t kind = 0;  // tag::kFeed or tag::kEat
    bool hasFormatDescriptor = false;
    MediaTime presentationTime;  // from "opts"; all zero without one
    std::uint32_t sampleCount = 0;
    FormatDescriptor format;
    std::vector<SampleTimingInfo> timing;
};

// What a sample buffer delivers, in the order it meets it.
class SampleBufferSink : public ParseWarnings {
public:
    // A video format descriptor of `width` x `height` (each 1..4096).
    // Return true to have its codec record and extensions read (then
    // onParameterSets or onMissingParameterSets follows).
    virtual bool onVideoFormat(std::uint32_t width, std::uint32_t height) = 0;
    // The avcC's first SPS and PPS (without start codes).
    virtual void onParameterSets(std::span<const std::uint8_t> sps,
                                 std::span<const std::uint8_t> pps) = 0;
    // The extensions hold no avcC.
    virtual void onMissingParameterSets() = 0;
    // One non-empty NAL unit of a "feed" (without its length).
    virtual void onVideoNalUnit(std::span<const std::uint8_t> unit) = 0;
    // The PCM of an "eat!" with the buffer's presentation time read so far.
    // Return false to stop reading the buffer (no sound output).
    virtual bool onAudioSamples(std::span<const std::uint8_t> pcm, const MediaTime& time) = 0;
};

// A sink that takes nothing (for parsing alone).
class NullSampleBufferSink : public SampleBufferSink {
public:
    void warning(const char*) override {}
    bool onVideoFormat(std::uint32_t, std::uint32_t) override { return true; }
    void onParameterSets(std::span<const std::uint8_t>, std::span<const std::uint8_t>) override {}
    void onMissingParameterSets() override {}
    void onVideoNalUnit(std::span<const std::uint8_t>) override {}
    bool onAudioSamples(std::span<const std::uint8_t>, const MediaTime&) override { return true; }
};

// Reads the sample buffer at `offset` of a packet body (16: just after the
// "asyn" header) as `kind` ("feed" or "eat!").
SampleBuffer parseSampleBuffer(std::span<const std::uint8_t> body, std::uint64_t offset,
                               std::uint32_t kind, SampleBufferSink& sink);

// Reads a format descriptor's payload into `descriptor`, asking the sink
// whether to read a video descriptor's codec record and extensions.
void parseFormatDescriptor(std::span<const std::uint8_t> payload, FormatDescriptor& descriptor,
                           SampleBufferSink& sink);

struct ParameterSets {
    std::span<const std::uint8_t> sps;
    std::span<const std::uint8_t> pps;
};

// The first SPS and PPS of the avcC record (entry 105 of entry 49) of
// `extensions`; nullopt when there is none. Spans point into `extensions`.
std::optional<ParameterSets> extractParameterSets(const IndexedEntries& extensions);

}  // namespace receivers::qtcapture
