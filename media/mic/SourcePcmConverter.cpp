/*
 * Resamples PCM blocks with libswresample, or hands them back untouched when they already have the
 * output format. convert() checks the block, rebuilds the context if the input format changed,
 * sizes the buffer for the worst case and then converts. The context carries samples over from
 * block to block, so blocks have to arrive in stream order, and reset() belongs between unrelated
 * streams.
 */
#include "media/mic/SourcePcmConverter.h"

#include <new>

extern "C" {
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace media {

namespace {
constexpr int kOutputRate = 48000;
}

SourcePcmConverter::~SourcePcmConverter() {
    reset();
}

void SourcePcmConverter::reset() {
    // swr_free() also nulls the pointer, which makes a second reset() harmless and the next
    // convert() build a new context.
    swr_free(&context_);
    av_channel_layout_uninit(&inputLayout_);
    av_channel_layout_uninit(&outputLayout_);
    inputRate_ = 0;
    inputChannels_ = 0;
}

bool SourcePcmConverter::convert(const std::int16_t* samples, std::uint32_t frames, int sampleRate,
                                 int channels, const std::int16_t** output,
                                 std::uint32_t* outputFrames, std::string& error) {
    if (samples == nullptr || frames == 0 || sampleRate < 8000 || sampleRate > 384000 ||
        channels < 1 || channels > 8 || output == nullptr || outputFrames == nullptr) {
        error = texts_.invalidBlock;
        return false;
    }
    // The result is the caller's own memory here, so it lives only as long as the input block.
    if (sampleRate == kOutputRate && channels == 2) {
        *output = samples;
        *outputFrames = frames;
        return true;
    }
    if (context_ == nullptr || sampleRate != inputRate_ || channels != inputChannels_) {
        reset();
        av_channel_layout_default(&inputLayout_, channels);
        av_channel_layout_default(&outputLayout_, 2);
        int ret = swr_alloc_set_opts2(&context_, &outputLayout_, AV_SAMPLE_FMT_S16, kOutputRate,
                                      &inputLayout_, AV_SAMPLE_FMT_S16, sampleRate, 0, nullptr);
        if (ret >= 0 && channels == 1) {
            // A mono phone is heard on both sides at its own level; the
            // resampler's default would lower it by 3 dB as a centre channel.
            const double bothSides[2] = {1.0, 1.0};
            // The matrix has to be set between allocation and swr_init() to take effect.
            ret = swr_set_matrix(context_, bothSides, 1);
        }
        if (ret >= 0) {
            ret = swr_init(context_);
        }
        if (ret < 0) {
            // Leaves no half-built context behind, so the next block starts again from allocation.
            reset();
            buffer_.clear();
            error = texts_.initialize;
            return false;
        }
        inputRate_ = sampleRate;
        inputChannels_ = channels;
    }
    // Frames still held in the resampler count as input too. Rounding up leaves room for a partial
    // frame: 1000 frames at 44100 Hz with nothing held make 1088.4, so room for 1089.
    const std::int64_t capacity = av_rescale_rnd(swr_get_delay(context_, sampleRate) + frames,
                                                 kOutputRate, sampleRate, AV_ROUND_UP);
    lastCapacity_ = capacity;
    if (capacity <= 0 || capacity > (1 << 24)) {
        error = texts_.capacity;
        return false;
    }
    // The buffer only grows; the converter writes every frame it reports.
    try {
        // Two samples for each stereo frame.
        if (buffer_.size() < static_cast<std::size_t>(capacity) * 2) {
            buffer_.resize(static_cast<std::size_t>(capacity) * 2);
        }
    } catch (const std::bad_alloc&) {
        error = texts_.allocate;
        return false;
    }
    auto* out = reinterpret_cast<std::uint8_t*>(buffer_.data());
    const auto* in = reinterpret_cast<const std::uint8_t*>(samples);
    // May yield fewer frames than the capacity, even none, so the returned count is what the
    // caller gets.
    const int converted =
        swr_convert(context_, &out, static_cast<int>(capacity), &in, static_cast<int>(frames));
    if (converted < 0) {
        error = texts_.convert;
        return false;
    }
    *output = buffer_.data();
    *outputFrames = static_cast<std::uint32_t>(converted);
    return true;
}

}  // namespace media
