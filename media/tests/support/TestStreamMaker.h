#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Encoded test streams made with FFmpeg's own encoders (libx264, libx265):
// moving content with the frame index painted into every picture, as Annex-B
// access units, one per picture, in decode order (no B-frames).
namespace media::testing {

struct AccessUnit {
    std::vector<std::uint8_t> bytes;  // Annex-B, start codes included
    std::int64_t ptsUs = 0;
    bool key = false;
    int index = 0;  // the painted frame index
};

struct EncodedStream {
    std::string encoder;  // "libx264" or "libx265"
    int codecId = 0;      // AVCodecID
    int width = 0;
    int height = 0;
    std::vector<AccessUnit> units;
    // First SPS and PPS of the stream (H.264), each with a 4-byte start code.
    std::vector<std::uint8_t> sps;
    std::vector<std::uint8_t> pps;
    bool ok() const { return !units.empty(); }
};

struct StreamRecipe {
    std::string encoder = "libx264";
    int width = 320;
    int height = 240;
    int frames = 30;
    int gop = 30;
    int fps = 30;
    int firstIndex = 0;
    int bitrateKbps = 0;  // 0: constant quality (crf 18)
    int slices = 0;       // slices per picture; 0: the encoder's choice (one)
};

// Encodes `recipe`; an empty stream when the encoder is not available.
EncodedStream makeStream(const StreamRecipe& recipe);

// The raw I420 picture the maker feeds the encoder for frame `index`.
std::vector<std::uint8_t> makeI420Picture(int width, int height, int index);

// Writes the access units one after the other (an elementary stream that
// the ffmpeg program can read). Returns false on an I/O error.
bool writeElementaryStream(const EncodedStream& stream, const std::string& path);

// FFmpeg's own decode of the stream (in this process, one thread): every
// picture as NV12 (width x height luma, then interleaved chroma), in order.
// Empty when the stream cannot be decoded.
std::vector<std::vector<std::uint8_t>> decodeToNv12(const EncodedStream& stream);

// Splits Annex-B bytes into NAL units (each with its start code).
std::vector<std::vector<std::uint8_t>> splitNalUnits(const std::vector<std::uint8_t>& bytes);

}  // namespace media::testing
