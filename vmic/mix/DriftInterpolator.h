#pragma once

#include <array>
#include <cstdint>

// Resamples one 10 ms block by a frame or two with a windowed-sinc
// interpolator, so that a ring that drops or pads a frame for drift changes
// the pitch imperceptibly instead of clicking.
//
// SincTable: 479 rows (phases k/480, k = 1..479) of 48 taps; tap n weighs the
// input frame at offset n - 23 from the integer position. Each row is a
// Blackman-windowed sinc normalised to unit DC gain. Built once per process
// (thread-safe) and never changed.
//
// Frames are interleaved signed 16-bit stereo. Stateless; the caller keeps
// the history around the block.
namespace vmic {

inline constexpr int kSincPhases = 480;
inline constexpr int kSincTaps = 48;
inline constexpr int kSincCentre = 23;
inline constexpr int kBlockFrames = 480;
inline constexpr int kInterpolatorMargin = 24;  // frames of context on each side

class SincTable {
public:
    // The shared table (built on first use).
    static const SincTable& instance();

    // Row for phase k/480, 1 <= k <= 479.
    const float* row(int k) const { return rows_[static_cast<std::size_t>(k - 1)].data(); }

    SincTable();

private:
    std::array<std::array<float, kSincTaps>, kSincPhases - 1> rows_{};
};

class DriftInterpolator {
public:
    // Interpolates input at position m + k/480 (both channels); `input`
    // points at frame 0 of a buffer where frames m - 23 .. m + 24 are valid.
    static void interpolate(const std::int16_t* input, int m, int k, std::int16_t* outFrame);

    // 481 frames -> 480: block (480 frames, in/out), before (24 frames that
    // precede it), next (the 1 frame that follows it), after (24 frames that
    // follow `next`).
    static void compress(std::int16_t* block, const std::int16_t* before, const std::int16_t* next,
                         const std::int16_t* after);

    // count (478 or 479) valid frames in a 480-frame buffer -> 480 frames.
    // Other counts leave the buffer unchanged.
    static void stretch(std::int16_t* block, int count);
};

}  // namespace vmic
