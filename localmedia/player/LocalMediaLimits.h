#pragma once

#include <cstdint>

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

}  // namespace localmedia
