#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Test clips of the local player, made by the ffmpeg program in the test:
// a video source (lavfi), an optional audio source, an encoder and a
// container, written to a path the test chose.
namespace localmedia::testing {

struct ClipRecipe {
    int width = 320;
    int height = 240;
    double seconds = 2.0;
    int fps = 30;
    // lavfi video graph; empty: a moving test pattern of the size above.
    std::string videoSource;
    std::string videoCodec = "libx264";
    // The encoder's speed preset (libx264): "ultrafast" for tests, a slower
    // one where the stream's decoding cost matters (benchmarks).
    std::string preset = "ultrafast";
    std::string pixelFormat = "yuv420p";
    bool audio = true;
    // lavfi audio graph; empty: a 1 kHz sine at 48 kHz.
    std::string audioSource;
    std::string audioCodec = "aac";
    // "stereo", "mono", "5.1", ...; empty keeps the source's.
    std::string channelLayout = "stereo";
    // Added before the output path (e.g. "-movflags", "+faststart").
    std::vector<std::string> extraArguments;
};

// Runs ffmpeg for `recipe` into `path` (its extension picks the container).
// False when ffmpeg fails; its output goes to stderr.
bool makeClip(const ClipRecipe& recipe, const std::string& path);

// A clip in which the picture turns white and a 1 kHz beep sounds together
// for the first 90 ms of every second, black and silent otherwise.
ClipRecipe flashAndBeepRecipe(int width, int height, double seconds, int fps = 30);

// Copies the clip at `from` to `to` with its media data damaged: from
// `atFraction` of the way into the media data (an MP4's "mdat" box, or the
// whole file when it has none), every `step`-th of `length` bytes is
// inverted. The same clip always gives the same damaged file. False when
// `from` cannot be read, the stretch does not fit, or `to` cannot be written.
bool damageClip(const std::string& from, const std::string& to, double atFraction,
                std::size_t length, std::size_t step);

// Copies the clip at `from` to `to` with the first four bytes of each of
// the video packets numbered in `packets` (from 0, in file order, as
// ffprobe lists them; -1 is the last, -2 the one before) inverted: in an MP4 these are the size of
// the packet's first H.264 unit, so the decoder cannot split that packet. False when ffprobe fails,
// a number is beyond the last packet, or `to` cannot be written.
bool breakVideoPackets(const std::string& from, const std::string& to,
                       const std::vector<int>& packets);

// An H.264 clip (Matroska, no sound) whose picture changes shape half-way:
// `seconds` of width x height, then `seconds` of height x width.
bool makeShapeChangingClip(int width, int height, double seconds, const std::string& path);

// Runs a program with arguments; true when it exits 0 (output to stderr on
// failure).
bool runProgram(const std::string& program, const std::vector<std::string>& arguments);

// A private temporary folder for the test program, removed when it exits.
std::string testFolder();

}  // namespace localmedia::testing
