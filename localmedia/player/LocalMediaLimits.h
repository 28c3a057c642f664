#pragma once

#include <cstdint>

struct AVChannelLayout;
struct SwrContext;

// What the local player can play, in one place: the batch probe refuses a
// file whose video the player could not show, and the player itself checks
// the same rules with a file's first picture.
//
// Picture size: each side from kLocalMediaMinSide to kLocalMediaMaxSide, at
// most kLocalMediaMaxPixels pixels, and every resolution tier (half, three
// quarters and the full size, each with its 16:9 part) a valid layout; a
// picture of odd size plays at the even size below it. From the smallest
// side up every shape has three valid tiers; below it the half-size tier of
// some shapes has no room for a 16:9 part, so such a picture would play in
// one tier and fail in another.
//
// Pixel format: any format the scaler takes as input (the player converts
// every picture to YUV420P first).
//
// Sound: what the resampler that fits it to the speaker takes (at most 64
// channels, in a layout it can mix down); makeLocalMediaResampler is that
// resampler, for the player and for the probe.
//
// Pure functions; no shared state.
namespace localmedia {

inline constexpr int kLocalMediaMinSide = 8;
inline constexpr int kLocalMediaMaxSide = 4096;
inline constexpr std::int64_t kLocalMediaMaxPixels = 8294400;

// Sides and pixel count within the limits above (no tier check).
bool isWithinLocalMediaSizeLimits(int width, int height);
// Within the limits, and every resolution tier a valid layout.
bool isPlayableLocalMediaSize(int width, int height);
// `format` (an AVPixelFormat) converts to YUV420P; false for none (-1).
bool isPlayableLocalMediaPixelFormat(int format);
// The resampler from sound of `layout` (no channels: stereo; only a count:
// the usual layout of that count), sample format `format` and `rate` to
// signed 16-bit samples of `outChannels` channels at `outRate`: 0 with the
// resampler in `made` (and, when `used` is given, the layout it was made
// for, which the caller uninits), or a negative FFmpeg code with nothing
// made.
int makeLocalMediaResampler(const AVChannelLayout& layout, int format, int rate, int outChannels,
                            int outRate, SwrContext** made, AVChannelLayout* used);
// Sound of this layout, format and rate plays on a stereo speaker.
bool isPlayableLocalMediaSound(const AVChannelLayout& layout, int format, int rate);

}  // namespace localmedia
