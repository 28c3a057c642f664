/*
 * Decides what is playable by asking the code that would do the work: the tier planner for sizes,
 * the scaler for pixel formats and a trial resampler for sound.
 */
#include "localmedia/player/LocalMediaLimits.h"

#include <cerrno>

#include "localmedia/player/LocalMediaTierGeometry.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/pixfmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace localmedia {

bool isWithinLocalMediaSizeLimits(int width, int height) {
    // The product is taken in 64 bits. 3840 x 2160 gives exactly 8294400 and passes; 4096 x 4096
    // is refused although each side is within its limit.
    return width >= kLocalMediaMinSide && width <= kLocalMediaMaxSide &&
           height >= kLocalMediaMinSide && height <= kLocalMediaMaxSide &&
           static_cast<std::int64_t>(width) * height <= kLocalMediaMaxPixels;
}

bool isPlayableLocalMediaSize(int width, int height) {
    return planLocalMediaTiers(width, height).has_value();
}

bool isPlayableLocalMediaPixelFormat(int format) {
    if (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P) {
        return true;
    }
    // The range is checked before the cast, so the scaler is asked only about values inside the
    // format enumeration.
    return format > AV_PIX_FMT_NONE && format < AV_PIX_FMT_NB &&
           sws_isSupportedInput(static_cast<AVPixelFormat>(format)) != 0;
}

int makeLocalMediaResampler(const AVChannelLayout& layout, int format, int rate, int outChannels,
                            int outRate, SwrContext** made, AVChannelLayout* used) {
    *made = nullptr;
    if (format < 0 || rate <= 0 || outChannels <= 0 || outRate <= 0) {
        return AVERROR(EINVAL);
    }
    // A private copy, so the caller's layout stays as it is when a default replaces it below. Once
    // filled, it is either released or handed over through `used` on every way out.
    AVChannelLayout input{};
    if (layout.nb_channels > 0) {
        if (const int copied = av_channel_layout_copy(&input, &layout); copied < 0) {
            return copied;
        }
    } else {
        av_channel_layout_default(&input, 2);
    }
    if (input.order == AV_CHANNEL_ORDER_UNSPEC) {
        // Only a count is known: take the usual layout of that count.
        const int channels = input.nb_channels;
        // The count is saved first because uninit clears it.
        av_channel_layout_uninit(&input);
        av_channel_layout_default(&input, channels);
    }
    AVChannelLayout output{};
    av_channel_layout_default(&output, outChannels);
    SwrContext* resampler = nullptr;
    int result = swr_alloc_set_opts2(&resampler, &output, AV_SAMPLE_FMT_S16, outRate, &input,
                                     static_cast<AVSampleFormat>(format), rate, 0, nullptr);
    // The resampler has copied the layout into its own options, so this one can go before
    // swr_init().
    av_channel_layout_uninit(&output);
    if (result >= 0 && resampler == nullptr) {
        result = AVERROR(ENOMEM);
    }
    if (result >= 0) {
        result = swr_init(resampler);
    }
    // Covers a failed allocation as well as a failed swr_init(); swr_free() accepts a null
    // resampler, and `made` is still null from the start.
    if (result < 0) {
        swr_free(&resampler);
        av_channel_layout_uninit(&input);
        return result;
    }
    *made = resampler;
    // The assignment moves ownership of the layout to the caller and overwrites what `used` held
    // without releasing it, so it should arrive blank.
    if (used != nullptr) {
        *used = input;
    } else {
        av_channel_layout_uninit(&input);
    }
    return 0;
}

// Builds the real resampler to 48000 Hz stereo and discards it, so the answer covers whatever
// makes the setup fail.
bool isPlayableLocalMediaSound(const AVChannelLayout& layout, int format, int rate) {
    constexpr int kStereo = 2;
    constexpr int kSpeakerRate = 48000;
    SwrContext* resampler = nullptr;
    const int made =
        makeLocalMediaResampler(layout, format, rate, kStereo, kSpeakerRate, &resampler, nullptr);
    swr_free(&resampler);
    return made >= 0;
}

}  // namespace localmedia
