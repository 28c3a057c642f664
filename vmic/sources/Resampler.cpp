/*
 * Wraps one libswresample context for packed 16-bit or float audio. open() builds the context and
 * the output frame size, process() converts and appends to the caller's vector, and flush()
 * empties the converter between streams. process() and flush() fail until open() has succeeded.
 */
#include "vmic/sources/Resampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace vmic {

namespace {
AVSampleFormat toFormat(Resampler::Sample sample) {
    return sample == Resampler::Sample::S16 ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLT;
}
}  // namespace

bool Resampler::open(int inRate, int inChannels, Sample inSample, int outRate, int outChannels,
                     Sample outSample) {
    // Frees an earlier context, so the object can be reopened; a failed open leaves it closed.
    close();
    lastResult_ = 0;
    if (inRate <= 0 || outRate <= 0 || inChannels <= 0 || outChannels <= 0) {
        lastResult_ = kInvalidArg;
        return false;
    }
    AVChannelLayout inLayout{};
    AVChannelLayout outLayout{};
    av_channel_layout_default(&inLayout, inChannels);
    av_channel_layout_default(&outLayout, outChannels);
    const int rc = swr_alloc_set_opts2(&context_, &outLayout, toFormat(outSample), outRate,
                                       &inLayout, toFormat(inSample), inRate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (rc < 0 || context_ == nullptr || swr_init(context_) < 0) {
        lastResult_ = kOutOfMemory;
        close();
        return false;
    }
    inRate_ = inRate;
    outRate_ = outRate;
    // Bytes of one output frame, for example 8 for 2 channels of float; process() sizes its buffer
    // with it.
    outBlockAlign_ = outChannels * (outSample == Sample::S16 ? 2 : 4);
    return true;
}

bool Resampler::process(const void* in, int frames, std::vector<std::uint8_t>& out) {
    if (context_ == nullptr) {
        lastResult_ = kUnexpected;
        return false;
    }
    if (frames <= 0) {
        return true;
    }
    // An upper bound that counts input still held inside. The vector grows by it first and is cut
    // to the frames really produced afterwards; when the conversion fails it gets back its old
    // size.
    const int capacity = swr_get_out_samples(context_, frames);
    if (capacity < 0) {
        lastResult_ = kUnexpected;
        return false;
    }
    const std::size_t start = out.size();
    out.resize(start +
               static_cast<std::size_t>(capacity) * static_cast<std::size_t>(outBlockAlign_));
    std::uint8_t* outPlanes[1] = {out.data() + start};
    const std::uint8_t* inPlanes[1] = {static_cast<const std::uint8_t*>(in)};
    const int produced = swr_convert(context_, outPlanes, capacity, inPlanes, frames);
    if (produced < 0) {
        out.resize(start);
        lastResult_ = kUnexpected;
        return false;
    }
    out.resize(start +
               static_cast<std::size_t>(produced) * static_cast<std::size_t>(outBlockAlign_));
    return true;
}

bool Resampler::flush() {
    if (context_ == nullptr) {
        return false;
    }
    // Closing and initialising again discards the held samples but keeps the rates, formats and
    // layouts set in open().
    swr_close(context_);
    if (swr_init(context_) < 0) {
        lastResult_ = kUnexpected;
        return false;
    }
    return true;
}

void Resampler::close() {
    if (context_ != nullptr) {
        swr_free(&context_);
    }
}

}  // namespace vmic
