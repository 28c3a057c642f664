/*
 * Checks the picture half of a push, from submitted pictures to H.264 packets. The source fits
 * pictures onto a fixed canvas and gives out numbered frames, repeating the last picture while no
 * new one comes; the encoder reads those frames and queues packets. Both are singletons shared by
 * the tests and stopped after each. The source must run before the encoder can start, and stopping
 * it also ends the encoder, whose queued packets stay readable until its own stop.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "livestream/encoders/localmedia/LocalMediaRtmpVideoEncoder.h"
#include "livestream/encoders/localmedia/LocalMediaRtmpVideoSource.h"
#include "livestream/encoders/tests/support/LiveStreamTestSupport.h"
#include "media/tests/support/FrameIndexPattern.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace livestream {
namespace {

using testing::makePicture;
using testing::waitFor;
using Frame = LocalMediaRtmpVideoFrame;
using Packet = LocalMediaRtmpEncodedVideoPacket;

class LocalMediaVideoTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The encoder reads from the source, so it is stopped before what it reads from.
        LocalMediaRtmpVideoEncoder::instance().stop();
        LocalMediaRtmpVideoSource::instance().stop();
    }
    static LocalMediaRtmpVideoSource& source() { return LocalMediaRtmpVideoSource::instance(); }
    static LocalMediaRtmpVideoEncoder& encoder() { return LocalMediaRtmpVideoEncoder::instance(); }

    // Waits up to five seconds for a frame later than `after`. A timeout is recorded as a failure
    // but still returns an empty pointer, so callers assert on the result before using it.
    std::shared_ptr<const Frame> nextFrame(std::uint64_t after) {
        std::shared_ptr<const Frame> frame;
        EXPECT_TRUE(source().waitForFrame(after, &frame, 5000));
        return frame;
    }
};

TEST_F(LocalMediaVideoTest, OnlyTheTwoPushCanvasesStart) {
    struct Case {
        int width;
        int height;
        bool ok;
    };
    const Case cases[] = {{1280, 720, false},
                          {1920, 1920, false},
                          {1080, 1080, false},
                          {1920, 1080, true},
                          {1080, 1920, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(source().start(c.width, c.height), c.ok) << c.width << "x" << c.height;
        std::int32_t width = 0;
        std::int32_t height = 0;
        // The size can be read only while a canvas runs, so this must agree with the result of
        // start.
        EXPECT_EQ(source().canvasSize(&width, &height), c.ok);
        source().stop();
    }
    ASSERT_TRUE(source().start(1920, 1080));
    EXPECT_TRUE(source().start(1920, 1080)) << "the same canvas: not restarted";
    EXPECT_FALSE(source().start(1080, 1920));
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The refused start for the other canvas must leave the running one as it was.
    ASSERT_TRUE(source().canvasSize(&width, &height));
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    EXPECT_FALSE(source().canvasSize(nullptr, &height));
}

TEST_F(LocalMediaVideoTest, BlackFramesFlowUntilAPictureArrives) {
    ASSERT_TRUE(source().start(1920, 1080));
    const auto first = nextFrame(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->sequence, 1u);
    EXPECT_EQ(first->pts, 0);
    EXPECT_EQ(first->sourceTimestamp, 0.0);
    // Black in limited-range YUV is luma 16 with both chroma values at 128. Offset 1920 * 1080 is
    // the first byte after the luma plane, so the second check reads chroma.
    EXPECT_EQ((*first->data)[0], 16);
    EXPECT_EQ((*first->data)[1920 * 1080], 128);
    const auto second = nextFrame(first->sequence);
    ASSERT_TRUE(second);
    // Compared by difference because a slow test may miss frames; pts and sequence must still
    // advance together, one per frame.
    EXPECT_EQ(second->pts - first->pts,
              static_cast<std::int64_t>(second->sequence - first->sequence));
    EXPECT_EQ(second->data, first->data) << "repeats share one buffer";

    // Scaled to the canvas height by 2.25, 640x480 becomes 1440x1080, which leaves (1920 - 1440) /
    // 2 = 240 columns of black on each side.
    source().submitFrame(makePicture(640, 480, 12).get(), 3.5);
    std::shared_ptr<const Frame> shown;
    ASSERT_TRUE(waitFor([&] {
        shown = source().latestFrame();
        return shown->sourceTimestamp == 3.5;
    }));
    // Starts 240 bytes into the first row and reads 1440 columns, while the stride stays that of
    // the whole canvas, 1920.
    EXPECT_EQ(media::testing::readFrameIndex(shown->data->data() + 240, 1440, 1080, 1920), 12)
        << "the 4:3 picture sits at column 240";
    // Row 540, column 100 lies inside the left bar.
    EXPECT_EQ((*shown->data)[1920 * 540 + 100], 16) << "black bar";

    // A timestamp that is not a number is stored as 0.0. The frame shown before had 3.5, so seeing
    // 0.0 proves that this picture has arrived.
    source().submitFrame(makePicture(640, 480, 13).get(), std::nan(""));
    ASSERT_TRUE(waitFor([&] { return source().latestFrame()->sourceTimestamp == 0.0; }));
}

TEST_F(LocalMediaVideoTest, StoppedSourcesIgnorePicturesAndWakeTheirEncoder) {
    source().submitFrame(makePicture(640, 480, 1).get(), 1.0);
    ASSERT_TRUE(source().start(1080, 1920));
    source().submitFrame(nullptr, 1.0);
    std::shared_ptr<const Frame> frame;
    EXPECT_FALSE(source().waitForFrame(0, nullptr, 10));
    bool woke = false;
    // No frame can be later than the largest number, so arriving frames cannot end this wait and
    // stop has to. `woke` is read only after the join, which makes the plain bool enough.
    std::thread waiter([&] { woke = !source().waitForFrame(~std::uint64_t{0}, &frame, 60000); });
    source().stop();
    waiter.join();
    EXPECT_TRUE(woke);
    EXPECT_FALSE(source().waitForFrame(0, &frame, 0));
    std::int32_t width = 0;
    EXPECT_FALSE(source().canvasSize(&width, &width));
    EXPECT_FALSE(source().latestFrame());
}

TEST_F(LocalMediaVideoTest, EncoderStartFollowsItsSourceAndItsMode) {
    EXPECT_FALSE(encoder().start(false));
    EXPECT_EQ(encoder().lastError(), "local-media RTMP video source is not running");
    EXPECT_FALSE(encoder().isRunning());

    ASSERT_TRUE(source().start(1920, 1080));
    ASSERT_TRUE(encoder().start(false));
    EXPECT_TRUE(encoder().start(false)) << "the same mode: not restarted";
    // The mode is fixed for a run. A different one is refused with an error, and the encoder goes
    // on running as before.
    EXPECT_FALSE(encoder().start(true));
    EXPECT_EQ(encoder().lastError(),
              "H.264 encoder is already running with a different destination compatibility mode");
    EXPECT_TRUE(encoder().isRunning());
    EXPECT_EQ(encoder().width(), 1920);
    EXPECT_EQ(encoder().height(), 1080);
}

// Main profile and a 5,000 kbit buffer in the compatibility mode, High and
// 10,000 kbit otherwise; 5 Mb/s CBR without B-frames either way.
TEST_F(LocalMediaVideoTest, TheStreamHasTheProfileOfItsDestination) {
    struct Case {
        bool compatible;
        int profile;
    };
    // Source and encoder are restarted for each case, as a running encoder does not change its
    // mode.
    for (const Case& c : {Case{true, FF_PROFILE_H264_MAIN}, Case{false, FF_PROFILE_H264_HIGH}}) {
        ASSERT_TRUE(source().start(1080, 1920));
        ASSERT_TRUE(encoder().start(c.compatible));
        AVCodecParameters* parameters = avcodec_parameters_alloc();
        ASSERT_TRUE(encoder().copyCodecParameters(parameters));
        EXPECT_EQ(parameters->profile, c.profile);
        EXPECT_EQ(parameters->bit_rate, 5000000);
        EXPECT_EQ(parameters->video_delay, 0) << "no B-frames";
        avcodec_parameters_free(&parameters);

        // One picture is enough, because the source repeats it and the encoder goes on getting
        // frames.
        source().submitFrame(makePicture(1280, 720, 3).get(), 0.0);
        std::vector<std::shared_ptr<Packet>> records;
        std::uint64_t after = 0;
        ASSERT_TRUE(waitFor(
            [&] {
                std::shared_ptr<Packet> record;
                // Empties the queue at each poll. `after` lives outside the lambda, so no packet
                // is stored twice from one poll to the next.
                while (encoder().waitForPacket(after, &record, 0)) {
                    after = record->sequence;
                    records.push_back(record);
                }
                return records.size() >= 65;
            },
            30000));
        EXPECT_EQ(records.front()->sequence, 1u);
        EXPECT_TRUE(records.front()->keyFrame);
        for (const auto& record : records) {
            EXPECT_EQ(record->pts, record->dts) << "no reordering without B-frames";
            EXPECT_EQ(record->timeBase.den, 30);
        }
        // Index 60 is the 61st packet, the first of the second group; collecting 65 makes sure it
        // is there.
        EXPECT_TRUE(records[60]->keyFrame) << "a fixed 60-picture group";
        encoder().stop();
        source().stop();
    }
}

TEST_F(LocalMediaVideoTest, KeyFramesOnRequestAndAnEndWithTheSource) {
    ASSERT_TRUE(source().start(1920, 1080));
    EXPECT_FALSE(encoder().requestKeyFrame());
    ASSERT_TRUE(encoder().start(false));
    // Waits past the stream's opening key frame, so that it cannot be taken for the requested one.
    ASSERT_TRUE(waitFor([&] { return encoder().lastPacketSequence() >= 3; }));
    // Zero-latency tuning holds no picture back: the requested key frame is
    // the picture in work or the next one.
    const std::uint64_t last = encoder().lastPacketSequence();
    ASSERT_TRUE(encoder().requestKeyFrame());
    std::uint64_t after = last;
    std::uint64_t key = 0;
    ASSERT_TRUE(waitFor([&] {
        std::shared_ptr<Packet> next;
        // Zero can mean "none yet" because sequence numbers begin at 1. The search stops at the
        // first key frame after `last`.
        while (key == 0 && encoder().waitForPacket(after, &next, 0)) {
            after = next->sequence;
            key = next->keyFrame ? next->sequence : 0;
        }
        return key != 0;
    }));
    // With `last` at 3 the key frame must come by number 5. The regular one would be number 61, so
    // only the request explains it.
    EXPECT_LE(key, last + 2);

    std::shared_ptr<Packet> record;
    // The encoder notices the end of its source and stops by itself, which does not count as an
    // error.
    source().stop();
    ASSERT_TRUE(waitFor([&] { return !encoder().isRunning(); }));
    EXPECT_TRUE(encoder().lastError().empty());
    EXPECT_TRUE(encoder().waitForPacket(0, &record, 0)) << "queued packets stay readable";
    // Only the encoder's own stop empties the queue and drops the codec parameters.
    encoder().stop();
    EXPECT_FALSE(encoder().waitForPacket(0, &record, 0));
    AVCodecParameters* parameters = avcodec_parameters_alloc();
    EXPECT_FALSE(encoder().copyCodecParameters(parameters));
    avcodec_parameters_free(&parameters);
    EXPECT_FALSE(encoder().requestKeyFrame());
}

}  // namespace
}  // namespace livestream
