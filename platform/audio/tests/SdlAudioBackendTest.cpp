/*
 * Runs the SDL backend against real SDL streams without needing sound hardware. The fixture picks
 * the driver before a test creates its backend. The render test queues half a buffer and watches
 * the padding fall to zero once the stream starts. The capture test takes packets and checks that
 * each one begins where the last ended. Both loops stop after 5 seconds, so a silent device fails
 * the test and does not hang it.
 */
#include <chrono>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/SdlAudioBackend.h"

// Runs SDL's "dummy" driver: a render device that consumes on its own clock
// and a capture device that delivers silence.
namespace {

using namespace platform::audio;

class SdlAudioBackendTest : public ::testing::Test {
protected:
    // SDL reads this variable when its audio starts, so it must be set before the backend's first
    // use. The final 1 overwrites a value already in the environment.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(SdlAudioBackendTest, RenderStreamIsDrainedByTheDevice) {
    SdlAudioBackend backend;
    std::vector<EndpointInfo> list;
    ASSERT_EQ(backend.enumerate(Flow::Render, list), AudioResult::Ok);
    ASSERT_FALSE(list.empty());
    EndpointInfo endpoint;
    ASSERT_EQ(backend.defaultEndpoint(Flow::Render, endpoint), AudioResult::Ok);

    AudioResult result = AudioResult::Failed;
    auto stream = backend.openRender(endpoint, StreamOptions{}, result);
    ASSERT_EQ(result, AudioResult::Ok);
    const AudioFormat format = stream->format();
    EXPECT_EQ(format.encoding, SampleEncoding::Float);
    EXPECT_EQ(format.bitsPerSample, 32);
    EXPECT_GT(format.sampleRate, 0);
    ASSERT_GT(stream->bufferFrames(), 0u);

    const std::uint32_t frames = stream->bufferFrames() / 2;
    std::uint8_t* data = nullptr;
    ASSERT_EQ(stream->getBuffer(frames, data), AudioResult::Ok);
    // blockAlign is the size of one frame in bytes, so this clears exactly the frames requested.
    std::fill(data, data + frames * static_cast<std::uint32_t>(format.blockAlign), 0);
    ASSERT_EQ(stream->releaseBuffer(frames), AudioResult::Ok);
    std::uint32_t padding = 0;
    ASSERT_EQ(stream->currentPadding(padding), AudioResult::Ok);
    // The count can be exact because the device is not draining before start.
    EXPECT_EQ(padding, frames);

    ASSERT_EQ(stream->start(), AudioResult::Ok);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (padding > 0 && std::chrono::steady_clock::now() < deadline) {
        // The wait result is not checked, because the padding read next decides whether the loop
        // goes on.
        stream->waitForSpace(100);
        ASSERT_EQ(stream->currentPadding(padding), AudioResult::Ok);
    }
    EXPECT_EQ(padding, 0u);
    stream->stop();
}

TEST_F(SdlAudioBackendTest, CaptureStreamDeliversContiguousPackets) {
    SdlAudioBackend backend;
    std::vector<EndpointInfo> list;
    ASSERT_EQ(backend.enumerate(Flow::Capture, list), AudioResult::Ok);
    ASSERT_FALSE(list.empty());
    AudioResult result = AudioResult::Failed;
    auto stream = backend.openCapture(list[0], StreamOptions{}, result);
    ASSERT_EQ(result, AudioResult::Ok);
    ASSERT_EQ(stream->start(), AudioResult::Ok);

    std::uint64_t expected = 0;
    int packets = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (packets < 3 && std::chrono::steady_clock::now() < deadline) {
        // A wait that brings no data is simply tried again until the deadline.
        if (stream->waitForData(200) != AudioResult::Ok) {
            continue;
        }
        CapturePacket packet;
        // One wake-up may cover several queued packets, so take them until getBuffer stops
        // returning Ok.
        while (stream->getBuffer(packet) == AudioResult::Ok) {
            EXPECT_NE(packet.data, nullptr);
            EXPECT_GT(packet.frames, 0u);
            // A packet flagged as a discontinuity may start anywhere. Others must continue the
            // count: after a packet at 0 with 512 frames the next starts at 512.
            if (!(packet.flags & kPacketDiscontinuity)) {
                EXPECT_EQ(packet.devicePosition, expected);
            }
            // Taken from the packet itself, so checking resumes from the new position after a gap.
            expected = packet.devicePosition + packet.frames;
            ASSERT_EQ(stream->releaseBuffer(packet.frames), AudioResult::Ok);
            ++packets;
        }
    }
    EXPECT_GE(packets, 3);
    stream->stop();
}

}  // namespace
