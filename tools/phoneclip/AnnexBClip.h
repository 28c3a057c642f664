#pragma once

#include <cstdint>
#include <vector>

// A phone's screen clip as the simulated phones send it: H.264 pictures
// split into NAL units, with the first SPS and PPS kept aside. Shared by the
// simulated iPhone and the simulated Android phone.
namespace tools::clip {

using Bytes = std::vector<std::uint8_t>;

struct ClipFrame {
    // The access unit's NAL units without start codes (parameter sets and
    // access unit delimiters taken out).
    std::vector<Bytes> units;
};

struct Clip {
    int width = 0;
    int height = 0;
    Bytes sps;  // without start code
    Bytes pps;
    std::vector<ClipFrame> frames;
    bool empty() const { return frames.empty(); }
};

// Splits an Annex-B H.264 stream into frames (a new frame at each parameter
// set, SEI or delimiter after a slice, and at each slice that starts a
// picture); the first SPS and PPS are kept aside.
Clip clipFromAnnexB(const Bytes& stream, int width, int height);

}  // namespace tools::clip
