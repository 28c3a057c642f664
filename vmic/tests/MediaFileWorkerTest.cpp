/*
 * Runs a media worker over files made by ffmpeg and reads back the 16-bit stereo audio it puts
 * into a SourceRing, then repeats the idea one level up, where the engine mixes such a file into
 * the microphone section. The first fixture makes its files once for the whole suite and gives
 * each test its own ring and worker. The ring has to be allocated before a worker is started on
 * it. The engine fixture makes its files anew for each test and reads the result with the tick and
 * drainSection helpers.
 */
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/base/TextCodec.h"
#include "vmic/sources/MediaFileWorker.h"
#include "vmic/tests/support/EngineFixture.h"

namespace {

using namespace vmic;
using vmic::test::waitFor;

// Media files made by ffmpeg for each test run.
class MediaFiles : public ::testing::Test {
protected:
    // The commands are joined with &&, so the first failure skips the rest and leaves ok false,
    // and SetUp then fails each test with a message. The folder stands inside single quotes in the
    // shell command, so its path must not contain one.
    static void SetUpTestSuite() {
        folder = vmic::test::makeTempFolder("media");
        const std::string quiet = "ffmpeg -nostdin -v error -y ";
        // The tone lasts 0.5 s at 48000 Hz, which is 24000 frames. Both channels complete whole
        // cycles in that time (220 on the left, 330 on the right), so the loop has no jump at the
        // seam.
        ok =
            !folder.empty() &&
            std::system(
                (quiet +
                 "-f lavfi -i 'aevalsrc=0.5*sin(2*PI*440*t)|0.25*sin(2*PI*660*t):s=48000:d=0.5' "
                 "-c:a pcm_s16le '" +
                 folder + "/tone.wav'")
                    .c_str()) == 0 &&
            std::system((quiet +
                         "-f lavfi -i testsrc=size=64x64:rate=10:duration=0.5 -c:v mpeg4 '" +
                         folder + "/silent.mp4'")
                            .c_str()) == 0 &&
            std::system((quiet +
                         "-f lavfi -i testsrc=size=64x64:rate=10:duration=1 -f lavfi -i "
                         "'sine=frequency=500:sample_rate=44100:duration=1' -c:v mpeg4 -c:a aac '" +
                         folder + "/movie.mp4'")
                            .c_str()) == 0;
    }
    static void TearDownTestSuite() {
        if (!folder.empty()) {
            std::system(("rm -rf '" + folder + "'").c_str());
        }
    }
    void SetUp() override {
        ASSERT_TRUE(ok) << "ffmpeg could not make the test files";
        ring.allocate(SourceRing::kDefaultCapacity);
    }

    // Takes whatever the worker produced until `frames` frames are collected.
    std::vector<std::int16_t> collect(std::size_t frames) {
        // The ring counts in bytes: the chunk holds 96000 samples, or 192000 bytes, and got / 2
        // turns the bytes taken into samples. The result can be longer than asked for, or shorter
        // if the wait runs out, so callers check its size.
        std::vector<std::int16_t> out;
        std::vector<std::int16_t> chunk(2 * 48000);
        waitFor([&] {
            const std::int64_t got =
                ring.take(reinterpret_cast<std::uint8_t*>(chunk.data()), 4 * 48000);
            out.insert(out.end(), chunk.begin(), chunk.begin() + got / 2);
            return out.size() >= 2 * frames;
        });
        return out;
    }

    static std::string folder;
    static bool ok;
    // Members are destroyed in reverse order, so the worker goes before the ring whose address it
    // was given.
    SourceRing ring;
    MediaFileWorker worker;
};

std::string MediaFiles::folder;
bool MediaFiles::ok = false;

TEST_F(MediaFiles, ShortFileLoopsFromItsBeginning) {
    ASSERT_TRUE(worker.start(folder + "/tone.wav", &ring));
    EXPECT_TRUE(worker.running());
    // 49000 frames cover two full passes of 24000 and the first 1000 frames of a third.
    const auto frames = collect(2 * 24000 + 1000);
    ASSERT_GE(frames.size(), 2u * (2 * 24000 + 1000));
    // At frame 100 the left tone is near -8192 and the right near 5793, so neither silence nor a
    // mono copy passes.
    EXPECT_NE(frames[2 * 100], 0);
    EXPECT_NE(frames[2 * 100], frames[2 * 100 + 1]);  // left and right differ
    for (std::size_t k = 0; k < 1000; ++k) {
        ASSERT_EQ(frames[2 * (24000 + k)], frames[2 * k]) << k;
        ASSERT_EQ(frames[2 * (48000 + k) + 1], frames[2 * k + 1]) << k;
    }
    worker.stop();
    EXPECT_FALSE(worker.running());
}

TEST_F(MediaFiles, VideoFileGivesItsAudioStream) {
    ASSERT_TRUE(worker.start(folder + "/movie.mp4", &ring));
    const auto frames = collect(24000);
    int loud = 0;
    // AAC is lossy and the track is at 44100 Hz, so loud samples are counted instead of comparing
    // exact values. An empty result counts zero and fails.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        loud += std::abs(frames[i]) > 1000 ? 1 : 0;
    }
    EXPECT_GT(loud, 1000);
}

TEST_F(MediaFiles, FilesThatCannotPlayFailWithTheirCause) {
    // One worker runs through all the cases, so each failed start has to replace lastResult and
    // leave the worker usable. 0x80070002 is the HRESULT form of the Win32 error for a file that
    // is not found.
    struct Case {
        std::string path;
        HResult result;
    } cases[] = {
        {folder + "/silent.mp4", MediaFileWorker::kNoAudioStream},
        {folder + "/missing.wav", static_cast<HResult>(0x80070002u)},
        {"", kInvalidArg},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(worker.start(c.path, &ring)) << c.path;
        EXPECT_EQ(worker.lastResult(), c.result) << c.path;
        EXPECT_FALSE(worker.running());
    }
}

// A source named by URL whose peer accepts and then stays silent: the open
// stalls, start gives up after its second, and stop still returns at once
// instead of waiting on the network.
TEST_F(MediaFiles, StopInterruptsASourceThatStalls) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is left at zero, so the system picks a free one, and getsockname below reads it
    // back for the URL.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Nothing calls accept: the kernel completes the handshake from the backlog, so the connection
    // succeeds but no data follows.
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "tcp://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    EXPECT_FALSE(worker.start(url, &ring));
    // Stopping on a second thread lets the test measure a hang instead of hanging with it.
    auto stopped = std::async(std::launch::async, [&] { worker.stop(); });
    const bool prompt = stopped.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    close(listener);  // ends the pending connection, so a stuck stop returns too
    stopped.wait();
    EXPECT_TRUE(prompt) << "stop waited on the network";
    EXPECT_FALSE(worker.running());
}

class MaterialEngineTest : public vmic::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        folder = vmic::test::makeTempFolder("material");
        ASSERT_EQ(
            std::system(
                ("ffmpeg -nostdin -v error -y -f lavfi -i 'sine=frequency=300:sample_rate=48000:"
                 "duration=1' -ac 2 -c:a pcm_s16le '" +
                 folder +
                 "/tone.wav' && ffmpeg -nostdin -v "
                 "error -y -f lavfi -i testsrc=size=32x32:rate=5:duration=0.4 -c:v mpeg4 '" +
                 folder + "/silent.mp4'")
                    .c_str()),
            0);
    }
    void TearDown() override {
        // The folder is removed last, after the base fixture has been torn down.
        EngineFixture::TearDown();
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    std::string folder;
};

TEST_F(MaterialEngineTest, MaterialIsMixedAndBadFilesGiveMinusSeven) {
    startAndSettle([&] { return engine->startMic(1); });
    const std::wstring silent = platform::wideFromUtf8(folder + "/silent.mp4");
    EXPECT_EQ(engine->setVideoMaterial(silent.c_str()), MicResultMediaFileFailed);
    EXPECT_EQ(MicEngine::lastError(), MediaFileWorker::kNoAudioStream);
    EXPECT_FALSE(engine->materialRunning());

    const std::wstring tone = platform::wideFromUtf8(folder + "/tone.wav");
    ASSERT_EQ(engine->setVideoMaterial(tone.c_str()), 0);
    EXPECT_TRUE(engine->materialRunning());
    bool heard = false;
    // Material arrives at its own pace, so up to 200 ticks, 2 s of audio, may pass before it is
    // heard.
    for (int t = 0; t < 200 && !heard; ++t) {
        tick();
        for (const auto s : drainSection()) {
            heard = heard || std::abs(s) > 1000;
        }
    }
    EXPECT_TRUE(heard);
    engine->changeVideoMaterialVolume(0);
    // The output of the first two ticks after the volume change is thrown away, and the block of
    // the third must be exactly zero.
    tick(2);
    drainSection();
    tick();
    for (const auto s : drainSection()) {
        ASSERT_EQ(s, 0);
    }
    // A null path switches the material off and counts as success.
    ASSERT_EQ(engine->setVideoMaterial(nullptr), 0);
    EXPECT_FALSE(engine->materialRunning());
}

}  // namespace
