#pragma once

#include <cstdint>
#include <vector>

#include "vmic/engine/HResult.h"

struct SwrContext;

// Sample-rate and channel conversion of interleaved audio on libswresample,
// where the capture path turns a device's float stereo into 16-bit stereo at
// 48000 Hz and the monitor turns the mix into the render device's float
// format.
//
// Threads: one owner thread.
namespace vmic {

class Resampler {
public:
    enum class Sample { S16, Float };

    Resampler() = default;
    ~Resampler() { close(); }
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;
    Resampler(Resampler&&) = delete;
    Resampler& operator=(Resampler&&) = delete;

    bool open(int inRate, int inChannels, Sample inSample, int outRate, int outChannels,
              Sample outSample);
    // Converts `frames` input frames and appends the output bytes to `out`.
    bool process(const void* in, int frames, std::vector<std::uint8_t>& out);
    // Drops what the converter holds (a new stream follows).
    bool flush();
    void close();
    bool isOpen() const { return context_ != nullptr; }
    HResult lastResult() const { return lastResult_; }
    int outBlockAlign() const { return outBlockAlign_; }

private:
    SwrContext* context_ = nullptr;
    HResult lastResult_ = 0;
    int inRate_ = 0;
    int outRate_ = 0;
    int outBlockAlign_ = 0;
};

}  // namespace vmic
