// FFmpeg through the first-use entries, in a program that links only the
// entries: nothing of a library is mapped until the first call of one of
// its functions, and the first call (which runs the binding) carries its
// arguments through unchanged: a variadic call with integer, string and
// floating-point values, whose output FFmpeg's default log callback writes
// to stderr. Whatever ran before in this process, the tests of what a first
// call maps run again in a new process of this program, in which nothing has
// called a library yet.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <link.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
}

#include <SDL.h>

#include "platform/lazylib/LazyLibraries.h"

extern char** environ;

namespace {

// Set in the process a test started for itself.
constexpr const char kFreshProcessVariable[] = "OZRA_LAZYLIB_FRESH_PROCESS";

// True in a process of this program started for the current test alone: the
// test goes on. Elsewhere it runs the current test in such a process, adds a
// failure when that one fails (with its output) and returns false.
bool inFreshProcess() {
    if (std::getenv(kFreshProcessVariable) != nullptr) {
        return true;
    }
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter =
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::string program = "/proc/self/exe";
    std::string plain = "--gtest_color=no";
    std::vector<char*> argv = {program.data(), const_cast<char*>(filter.c_str()), plain.data(),
                               nullptr};
    std::string marker = std::string(kFreshProcessVariable) + "=1";
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // Its results are read from its output; it writes no report of its own.
        if (std::strncmp(*entry, "GTEST_OUTPUT=", 13) != 0) {
            environment.push_back(*entry);
        }
    }
    environment.push_back(marker.data());
    environment.push_back(nullptr);

    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe: " << std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    pid_t pid = 0;
    const int error =
        ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    std::string printed;
    char buffer[4096];
    for (ssize_t n = 0; error == 0 && (n = ::read(output[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) {
            printed.append(buffer, static_cast<std::size_t>(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(output[0]);
    if (error != 0) {
        ADD_FAILURE() << "the test's own process did not start: " << std::strerror(error);
        return false;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "in a process of its own:\n"
                                                               << printed;
    // A filter that matched nothing would pass without running the test.
    EXPECT_NE(printed.find("[  PASSED  ] 1 test"), std::string::npos) << printed;
    return false;
}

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
    if (!inFreshProcess()) {
        return;
    }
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
    if (!inFreshProcess()) {
        return;
    }
    EXPECT_FALSE(mapped("libSDL2"));
    EXPECT_FALSE(mapped("libpulse.so"));
    EXPECT_EQ(SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"), SDL_TRUE);
    EXPECT_TRUE(mapped("libSDL2"));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

}  // namespace
