#pragma once

#include <cstddef>
#include <cstdint>

// Conversion of the 48 kHz stereo staging frames into a capture stream's
// frames: a 64-frame linear ramp across gaps, polyphase FIR resampling to
// 44100, 96000 or 192000 Hz (integer arithmetic, Q20 coefficients), and the
// encoding of a 16-bit value into the stream's sample format.
//
// Threads: used under the stream's spin lock at DISPATCH; allocates nothing.
namespace audiodriver {

class SectionBridge;

struct StereoFrame {
    std::int16_t left = 0;
    std::int16_t right = 0;
};

// FIR coefficient tables (signed Q20, each phase sums to 1048576): table A
// for 44100 Hz (147 phases x 128 taps, cutoff 0.875), table B for 96000 and
// 192000 Hz (4 phases x 64 taps, cutoff 1.0).
struct FirTables {
    static constexpr int kPhasesA = 147;
    static constexpr int kTapsA = 128;
    static constexpr int kPhasesB = 4;
    static constexpr int kTapsB = 64;
    std::int32_t a[kPhasesA][kTapsA];
    std::int32_t b[kPhasesB][kTapsB];
};
const FirTables& firTables();

// The source of 48 kHz frames (the staging ring in the driver; a table in
// tests).
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // taken = false means no audio (silence); discontinuity marks a gap.
    virtual void take(bool* taken, StereoFrame* frame, bool* discontinuity) = 0;
};

class CaptureResampler {
public:
    static constexpr std::uint32_t kRampFrames = 64;
    static constexpr int kHistory = 128;

    void reset();
    StereoFrame takeRampedFrame(FrameSource& source);
    StereoFrame nextResampledFrame(FrameSource& source, std::uint32_t outputRate);

private:
    StereoFrame last_;
    StereoFrame rampFrom_;
    std::uint32_t rampRemaining_ = 0;
    bool hasLast_ = false;
    bool lastHadData_ = false;
    std::uint32_t phase_ = 0;
    std::uint32_t historyIndex_ = 0;
    StereoFrame history_[2 * kHistory];
};

// Sample encodings of a 16-bit value into little-endian bytes. The bytes go
// out as relaxed atomic stores: `out` is the cyclic buffer, which the audio
// engine reads without a lock as it would read device memory.
void encodeSample(std::int16_t value, bool isFloat, std::uint16_t bitsPerSample, std::uint8_t* out);

// Zero bytes of the cyclic buffer, stored as encodeSample stores them.
void clearCaptureBytes(std::uint8_t* out, std::size_t count);

}  // namespace audiodriver
