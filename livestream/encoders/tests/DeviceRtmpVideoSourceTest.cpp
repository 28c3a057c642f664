/*
 * Exercises the process-wide video source through its whole life: start, picture submission,
 * frames read back, stop. Pictures go in through submitFrame, a frame thread turns them into
 * canvas-sized frames, and the tests read those back with waitForFrame or latestFrame. Because the
 * source is a singleton, its running state and counters carry over from test to test, so the
 * fixture stops it after each one and counters are compared as differences. A run has to be
 * started before pictures count, and stopped before the next start is accepted.
 */
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "livestream/encoders/device/DeviceRtmpVideoSource.h"
#include "livestream/encoders/tests/support/LiveStreamTestSupport.h"
#include "media/tests/support/FrameIndexPattern.h"

namespace livestream {
namespace {

using testing::makePicture;
using testing::waitFor;
using Source = AppleWifiRtmpVideoSource;
using Frame = Source::Frame;

class DeviceRtmpVideoSourceTest : public ::testing::Test {
protected:
    // A source left running would refuse the next test's start, and a failed ASSERT leaves a test
    // early, so the stop belongs here and not at the end of each test.
    void TearDown() override { Source::instance().stop(); }

    // Waits for the first frame newer than `after`.
    std::shared_ptr<const Frame> nextFrame(std::uint64_t after) {
        std::shared_ptr<const Frame> frame;
        // A timeout is recorded as a failure but does not end the test; the returned pointer is
        // then null, so callers assert on it before using it.
        EXPECT_TRUE(Source::instance().waitForFrame(after, &frame, 30000));
        return frame;
    }

    TeskarStream::VideoEncodingParameters settings_;
};

TEST_F(DeviceRtmpVideoSourceTest, StartRefusalsLeaveARunningSourceAlone) {
    Source& source = Source::instance();
    QString error;
    ASSERT_TRUE(source.start(settings_, 11, false, &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(source.isRunning());
    // Valid settings get as far as the "still running" refusal. The 25 fps settings below get the
    // parameter message although the source is running too, so parameters are checked before the
    // running state.
    EXPECT_FALSE(source.start(settings_, 12, false, &error));
    EXPECT_EQ(error, QStringLiteral("苹果无线推流视频源尚未停止。"));
    TeskarStream::VideoEncodingParameters slow;
    slow.frameRateNum = 25;
    EXPECT_FALSE(source.start(slow, 12, false, &error));
    EXPECT_EQ(error, QStringLiteral("苹果无线视频源参数无效。"));
    // The error text is optional: a refusal with a null pointer must still just return false.
    EXPECT_FALSE(source.start(slow, 12, false, nullptr));

    source.submitFrame(makePicture(1080, 2340, 3).get());
    const auto frame = nextFrame(0);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->requestId, 11u) << "the running push continues";
}

TEST_F(DeviceRtmpVideoSourceTest, NothingIsPublishedBeforeTheFirstPicture) {
    Source& source = Source::instance();
    ASSERT_TRUE(source.start(settings_, 1, false, nullptr));
    std::shared_ptr<const Frame> frame;
    EXPECT_FALSE(source.waitForFrame(0, &frame, 150));
    // A zero limit polls without waiting, and a null output pointer is accepted when there is no
    // frame to hand out.
    EXPECT_FALSE(source.waitForFrame(0, &frame, 0));
    EXPECT_FALSE(source.waitForFrame(0, nullptr, 10));
    EXPECT_FALSE(frame);
    EXPECT_FALSE(source.latestFrame());
}

TEST_F(DeviceRtmpVideoSourceTest, OnePictureIsRepeatedAtThirtyFramesASecond) {
    Source& source = Source::instance();
    ASSERT_TRUE(source.start(settings_, 9, false, nullptr));
    source.submitFrame(makePicture(1080, 2340, 42).get());
    std::shared_ptr<const Frame> first = nextFrame(0);
    ASSERT_TRUE(first);
    // The sequence doubles as the reader's position: passing the last one seen makes waitForFrame
    // hold out for a newer frame, even if it repeats the same picture.
    std::uint64_t after = first->sequence;
    for (int i = 1; i <= 5; ++i) {
        const auto frame = nextFrame(after);
        ASSERT_TRUE(frame);
        // Only the newest frame is handed out, so a slow test may skip some;
        // pts and sequence move together.
        EXPECT_GT(frame->sequence, after);
        EXPECT_EQ(frame->pts - first->pts,
                  static_cast<std::int64_t>(frame->sequence - first->sequence));
        EXPECT_EQ(frame->data, first->data) << "repeats share one buffer";
        EXPECT_EQ(frame->sourceTimestamp, first->sourceTimestamp);
        EXPECT_EQ(frame->requestId, 9u);
        after = frame->sequence;
    }
    // Sequences count from 1 and pts from 0 in units of 1/30 second, so sequence 4 has pts 3, a
    // tenth of a second into the run.
    EXPECT_EQ(first->sequence, 1u);
    EXPECT_EQ(first->pts, 0);
    EXPECT_EQ(first->pixelFormat, 0);
    EXPECT_EQ(first->timeBase.num, 1);
    EXPECT_EQ(first->timeBase.den, 30);
    EXPECT_EQ(first->lineSize[0], first->width);
    EXPECT_EQ(first->lineSize[1], first->width / 2);
    // The index painted into the 1080x2340 picture must still be readable after scaling to the
    // canvas, which ties the frame to the picture submitted.
    EXPECT_EQ(media::testing::readFrameIndex(first->data->data(), first->width, first->height,
                                             first->width),
              42);
}

TEST_F(DeviceRtmpVideoSourceTest, TheFirstPictureDecidesOrientationAndCanvas) {
    struct Case {
        int width;
        int height;
        bool proportion16_9;
        std::uint8_t orientation;
        int canvasWidth;
        int canvasHeight;
    };
    // The long side becomes 1920 and the other follows the picture: 1080 * 1920 / 2340 = 886.15,
    // giving 886. With the 16:9 switch on, the canvas is 1080x1920 or 1920x1080 whatever the
    // picture's shape. A square picture counts as orientation 1, the same as a wide one.
    const Case cases[] = {
        {1080, 2340, false, 2, 886, 1920}, {1080, 2340, true, 2, 1080, 1920},
        {2340, 1080, false, 1, 1920, 886}, {1000, 1000, false, 1, 1920, 1920},
        {1000, 1000, true, 1, 1920, 1080},
    };
    Source& source = Source::instance();
    for (const Case& c : cases) {
        ASSERT_TRUE(source.start(settings_, 3, c.proportion16_9, nullptr));
        source.submitFrame(makePicture(c.width, c.height, 5).get());
        auto frame = nextFrame(0);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->orientation, c.orientation) << c.width << "x" << c.height;
        EXPECT_EQ(frame->width, c.canvasWidth) << c.width << "x" << c.height;
        EXPECT_EQ(frame->height, c.canvasHeight) << c.width << "x" << c.height;
        // A full-size luma plane plus two quarter-size chroma planes without padding: 886 * 1920 *
        // 3 / 2 = 2551680 bytes.
        EXPECT_EQ(frame->data->size(),
                  static_cast<std::size_t>(c.canvasWidth) * c.canvasHeight * 3 / 2);

        // The phone turned: the run keeps its orientation and canvas.
        const auto before = frame->data;
        source.submitFrame(makePicture(c.height, c.width, 6).get());
        // Repeats keep the same buffer, so a different one shows that the turned picture has been
        // converted. latestFrame can be dereferenced here because this run has already published a
        // frame and is not stopped until later.
        ASSERT_TRUE(waitFor([&] {
            frame = source.latestFrame();
            return frame->data != before;
        }));
        EXPECT_EQ(frame->orientation, c.orientation);
        EXPECT_EQ(frame->width, c.canvasWidth);
        EXPECT_EQ(frame->height, c.canvasHeight);
        // The next case needs a fresh run, since the canvas is settled by a run's first picture
        // and start refuses while running.
        source.stop();
    }
}

TEST_F(DeviceRtmpVideoSourceTest, TheSixteenByNineSwitchReconvertsTheCurrentPicture) {
    Source& source = Source::instance();
    ASSERT_TRUE(source.start(settings_, 4, false, nullptr));
    source.submitFrame(makePicture(1080, 2340, 8).get());
    auto frame = nextFrame(0);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 886);
    source.setProportion16_9(false);  // the same mode changes nothing
    source.setProportion16_9(true);
    // No second picture is submitted, so the new width can only come from converting the current
    // picture again.
    ASSERT_TRUE(waitFor([&] { return source.latestFrame()->width == 1080; }));
    frame = source.latestFrame();
    EXPECT_EQ(frame->height, 1920);
    source.setProportion16_9(false);
    ASSERT_TRUE(waitFor([&] { return source.latestFrame()->width == 886; }));
}

TEST_F(DeviceRtmpVideoSourceTest, BadPicturesAndStoppedSourcesIgnoreSubmissions) {
    Source& source = Source::instance();
    // Read before the first submission, so the final comparison also covers the picture sent while
    // the source was stopped.
    const std::uint64_t submittedBefore = source.counters().submitted;
    source.submitFrame(makePicture(1080, 2340, 1).get());  // not running
    ASSERT_TRUE(source.start(settings_, 5, false, nullptr));
    // Made 4098 wide and relabelled 4097 afterwards, so the claimed width stays within the size
    // that was asked for.
    auto wide = makePicture(4098, 64, 1);
    wide->width = 4097;
    source.submitFrame(wide.get());
    auto noFormat = makePicture(64, 64, 1);
    noFormat->format = -1;
    source.submitFrame(noFormat.get());
    auto noPlane = makePicture(64, 64, 1);
    noPlane->data[0] = nullptr;
    source.submitFrame(noPlane.get());
    source.submitFrame(nullptr);
    std::shared_ptr<const Frame> frame;
    EXPECT_FALSE(source.waitForFrame(0, &frame, 150));
    EXPECT_EQ(source.counters().submitted, submittedBefore);
}

TEST_F(DeviceRtmpVideoSourceTest, StopEndsTheRunAndANewRunStartsAfresh) {
    Source& source = Source::instance();
    source.stop();  // stopped: nothing happens
    ASSERT_TRUE(source.start(settings_, 21, false, nullptr));
    source.submitFrame(makePicture(1080, 2340, 1).get());
    auto frame = nextFrame(0);
    ASSERT_TRUE(frame);
    // Letting the sequence reach 3 makes the later check for 1 meaningful: numbering that carried
    // on would give 4 or more.
    ASSERT_TRUE(waitFor([&] { return source.latestFrame()->sequence >= 3; }));

    source.stop();
    source.stop();
    EXPECT_FALSE(source.isRunning());
    EXPECT_FALSE(source.latestFrame());
    EXPECT_FALSE(source.waitForFrame(0, &frame, 50));

    ASSERT_TRUE(source.start(settings_, 22, false, nullptr));
    source.submitFrame(makePicture(1080, 2340, 2).get());
    frame = nextFrame(0);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->sequence, 1u);
    EXPECT_EQ(frame->pts, 0);
    EXPECT_EQ(frame->requestId, 22u);
}

TEST_F(DeviceRtmpVideoSourceTest, AStopWakesAWaitingEncoder) {
    Source& source = Source::instance();
    ASSERT_TRUE(source.start(settings_, 6, false, nullptr));
    bool woke = false;
    std::thread waiter([&] {
        std::shared_ptr<const Frame> frame;
        // The limit is a minute, and a wait ended by stop returns false just like one that ran
        // out. The join below also makes it fine to read the plain bool.
        woke = !source.waitForFrame(0, &frame, 60000);
    });
    source.stop();
    waiter.join();
    EXPECT_TRUE(woke);
}

TEST_F(DeviceRtmpVideoSourceTest, PicturesTheFrameThreadNeverSawAreCounted) {
    Source& source = Source::instance();
    const auto before = source.counters();
    ASSERT_TRUE(source.start(settings_, 7, false, nullptr));
    const auto picture = makePicture(1080, 2340, 1);
    for (int i = 0; i < 20; ++i) {
        source.submitFrame(picture.get());
    }
    const auto counters = source.counters();
    EXPECT_EQ(counters.submitted - before.submitted, 20u);
    // The frame thread takes at most one picture per frame time, so most
    // of a quick burst is replaced unseen.
    EXPECT_GE(counters.superseded - before.superseded, 1u);
    // The last of the 20 pictures has no successor to replace it, so at most 19 can be superseded.
    EXPECT_LE(counters.superseded - before.superseded, 19u);
}

}  // namespace
}  // namespace livestream
