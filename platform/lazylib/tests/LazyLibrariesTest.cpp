// FFmpeg through the first-use entries, in a program that links only the
// entries: nothing of a library is mapped until the first call of one of
// its functions, and the first call (which runs the binding) carries its
// arguments through unchanged: a variadic call with integer, string and
// floating-point values, whose output FFmpeg's default log callback writes
// to stderr.
#include <cstring>
#include <string>

#include <link.h>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
}

#include <SDL.h>

#include "platform/lazylib/LazyLibraries.h"

namespace {

bool mapped(const char* libraryPrefix) {
    struct Search {
        const char* prefix;
        bool found;
    } search{libraryPrefix, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            const char* slash =
                info->dlpi_name != nullptr ? std::strrchr(info->dlpi_name, '/') : nullptr;
            const char* name = slash != nullptr ? slash + 1 : info->dlpi_name;
            if (name != nullptr && std::strncmp(name, s->prefix, std::strlen(s->prefix)) == 0) {
                s->found = true;
            }
            return 0;
        },
        &search);
    return search.found;
}

TEST(LazyLibrariesTest, BindsOnTheFirstCallWithItsArgumentsIntact) {
    ASSERT_FALSE(platform::lazylib::ffmpegBound());
    for (const char* library :
         {"libavutil.so", "libswresample.so", "libswscale.so", "libavcodec.so", "libavformat.so"}) {
        EXPECT_FALSE(mapped(library)) << library << " was mapped before any call";
    }

    testing::internal::CaptureStderr();
    av_log(nullptr, AV_LOG_ERROR, "first call %s %d %.3f %lld %.1f\n", "text", -7, 2.5,
           static_cast<long long>(1) << 40, -0.5);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "first call text -7 2.500 1099511627776 -0.5\n");

    // Each library comes with the first call of one of its functions.
    EXPECT_TRUE(mapped("libavutil.so"));
    EXPECT_FALSE(mapped("libavformat.so"));
    EXPECT_FALSE(platform::lazylib::ffmpegBound());
    EXPECT_STREQ(avcodec_get_name(AV_CODEC_ID_H264), "h264");
    EXPECT_TRUE(mapped("libavcodec.so"));
    platform::lazylib::bindFfmpeg();
    EXPECT_TRUE(platform::lazylib::ffmpegBound());
    for (const char* library :
         {"libavutil.so", "libswresample.so", "libswscale.so", "libavcodec.so", "libavformat.so"}) {
        EXPECT_TRUE(mapped(library)) << library;
    }
}

TEST(LazyLibrariesTest, LaterCallsReachTheLibraries) {
    platform::lazylib::bindFfmpeg();
    // Structures passed by value in registers, 64-bit results.
    EXPECT_EQ(av_rescale_q(1500, AVRational{1, 1000}, AVRational{1, 90000}), 135000);
    EXPECT_EQ(av_rescale_rnd(10, 3, 4, AV_ROUND_UP), 8);
    EXPECT_STREQ(av_get_sample_fmt_name(AV_SAMPLE_FMT_FLTP), "fltp");
    EXPECT_EQ(av_get_bytes_per_sample(AV_SAMPLE_FMT_S16), 2);
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_H264);
    ASSERT_NE(decoder, nullptr);
    EXPECT_STREQ(avcodec_get_name(AV_CODEC_ID_H264), "h264");
    char message[128] = {};
    ASSERT_EQ(av_strerror(AVERROR(EAGAIN), message, sizeof message), 0);
    EXPECT_NE(std::string(message).find("temporarily unavailable"), std::string::npos) << message;
}

// SDL2 the same way: nothing of it (or of the sound libraries it needs) is
// mapped before its first call; a pointer argument and a result in a
// register pass through the binding.
TEST(LazyLibrariesTest, SdlBindsOnItsFirstCall) {
    EXPECT_FALSE(mapped("libSDL2"));
    EXPECT_FALSE(mapped("libpulse.so"));
    EXPECT_EQ(SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"), SDL_TRUE);
    EXPECT_TRUE(mapped("libSDL2"));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

}  // namespace
