// The publish loop over scripted encoders that hand out real H.264 and AAC
// in real time, written by FFmpeg's FLV muxer into a file (the loop does not
// care whether the address is a file or a server), so that every rule of
// the loop can be seen in the output.

#include <gtest/gtest.h>

#include "livestream/encoders/tests/support/LiveStreamTestSupport.h"
#include "livestream/publisher/tests/support/PublishTestSupport.h"

namespace livestream {
namespace {

using Publisher = LocalMediaRtmpPublisher;
using testing::FakeAudioEncoder;
using testing::FakeCapture;
using testing::FakeVideoEncoder;
using testing::StateLog;
using testing::TestPublisher;

class PublishLoopTest : public ::testing::Test {
public:
    void SetUp() override {
        video.start(kRequest);
        audio.start();
    }
    std::string output() const { return folder.path() + "/out.flv"; }
    // Starts a device run that writes folder/out.flv.
    bool startRun(std::uint64_t requestId = kRequest) {
        return publisher.start(folder.path(), "out.flv", requestId, log, video, audio, capture);
    }

    static constexpr std::uint64_t kRequest = 41;
    livestream::testing::TempFolder folder;
    FakeVideoEncoder video;
    FakeAudioEncoder audio;
    FakeCapture capture;
    StateLog log;
    TestPublisher publisher;
};

TEST_F(PublishLoopTest, GracefulStopWritesTheTrailerAndStartsOnAKeyFrame) {
    ASSERT_TRUE(startRun());
    ASSERT_TRUE(log.waitFor(Publisher::Publishing)) << log.dump();
    ASSERT_TRUE(log.waitFor(Publisher::Publishing, {}, 1));
    // Some media of both streams, then an orderly stop.
    ASSERT_TRUE(livestream::testing::waitFor(
        [&] { return testing::readFlvTags(output()).size() > 40; }, 20000));
    publisher.publisher().stop();
    const auto entries = log.entries();
    ASSERT_GE(entries.size(), 4u);
    EXPECT_EQ(entries[0].state, Publisher::Connecting);
    EXPECT_EQ(entries[1].state, Publisher::Publishing);
    EXPECT_EQ(entries[entries.size() - 2].state, Publisher::Stopping);
    EXPECT_EQ(entries.back().state, Publisher::Idle);

    const auto tags = testing::readFlvTags(output());
    int firstMedia = -1;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].type == 9 && tags[i].avcPacketType == 1) {
            firstMedia = static_cast<int>(i);
            break;
        }
    }
    ASSERT_GE(firstMedia, 0);
    EXPECT_TRUE(tags[static_cast<std::size_t>(firstMedia)].keyFrame);
    // The trailer ends the video stream with an end-of-sequence tag.
    const testing::FlvTag* lastVideo = nullptr;
    for (const auto& tag : tags) {
        if (tag.type == 9) {
            lastVideo = &tag;
        }
    }
    ASSERT_NE(lastVideo, nullptr);
    EXPECT_EQ(lastVideo->avcPacketType, 2);
}

TEST_F(PublishLoopTest, PacketsOfAnotherPushAreNeverWritten) {
    video.setRequestId(99);
    ASSERT_TRUE(startRun());
    // No key frame of this push arrives: no publishing.
    ASSERT_TRUE(livestream::testing::waitFor([&] { return video.lastPacketSequence() > 40; }));
    EXPECT_EQ(log.count(Publisher::Publishing), 0) << log.dump();
    video.setRequestId(kRequest);
    ASSERT_TRUE(log.waitFor(Publisher::Publishing)) << log.dump();
    publisher.publisher().stop();
}

TEST_F(PublishLoopTest, ASequenceGapAsksOnceForAKeyFrameAndResumesThere) {
    ASSERT_TRUE(startRun());
    ASSERT_TRUE(log.waitFor(Publisher::Publishing)) << log.dump();
    const int before = video.keyFrameRequests();
    video.skipSequences(1);
    ASSERT_TRUE(livestream::testing::waitFor([&] { return video.keyFrameRequests() > before; }));
    const std::uint64_t afterGap = video.lastPacketSequence();
    ASSERT_TRUE(livestream::testing::waitFor(
        [&] { return video.lastPacketSequence() > afterGap + 40; }, 20000));
    EXPECT_EQ(video.keyFrameRequests(), before + 1);
    publisher.publisher().stop();
    // The file decodes without a reference error: the pictures after the
    // gap start at a key frame.
    QByteArray errors;
    livestream::testing::runProgram(
        QStringLiteral("ffmpeg"),
        {"-v", "error", "-i", QString::fromStdString(output()), "-f", "null", "-"}, &errors);
    EXPECT_TRUE(errors.trimmed().isEmpty()) << errors.toStdString();
}

TEST_F(PublishLoopTest, ANewEncoderGenerationRebuildsTheSessionWithoutAnAttempt) {
    ASSERT_TRUE(startRun());
    ASSERT_TRUE(log.waitFor(Publisher::Publishing)) << log.dump();
    video.bumpGeneration();
    ASSERT_TRUE(log.waitFor(Publisher::Reconnecting,
                            "Android-cable video resolution changed; rebuilding RTMP/FLV session"))
        << log.dump();
    ASSERT_TRUE(log.waitFor(Publisher::Publishing, {}, 2)) << log.dump();
    EXPECT_EQ(log.count(Publisher::Reconnecting, "attempt"), 0);
    publisher.publisher().stop();
}

TEST_F(PublishLoopTest, FailuresEndTheRunWithTheirTexts) {
    struct Case {
        const char* name;
        std::function<void(PublishLoopTest&)> before;  // before the start
        std::function<void(PublishLoopTest&)> during;  // once publishing
        const char* text;
    };
    const Case cases[] = {
        {"key frame refused", [](PublishLoopTest& t) { t.video.setRefuseKeyFrames(true); }, nullptr,
         "cannot request an Android-cable reconnect key frame"},
        {"encoder halts", nullptr, [](PublishLoopTest& t) { t.video.stop(); },
         "Android-cable H.264 encoder stopped while publishing: scripted halt"},
        {"capture ends", nullptr, [](PublishLoopTest& t) { t.capture.running = false; },
         "Android-cable streaming audio capture stopped"},
    };
    for (const Case& c : cases) {
        video.start(kRequest);
        audio.start();
        capture.running = true;
        video.setRefuseKeyFrames(false);
        StateLog caseLog;
        if (c.before) {
            c.before(*this);
        }
        ASSERT_TRUE(
            publisher.start(folder.path(), "out.flv", kRequest, caseLog, video, audio, capture))
            << c.name;
        if (c.during) {
            ASSERT_TRUE(caseLog.waitFor(Publisher::Publishing)) << c.name << caseLog.dump();
            c.during(*this);
        }
        ASSERT_TRUE(caseLog.waitFor(Publisher::Failed)) << c.name << caseLog.dump();
        EXPECT_EQ(caseLog.entries().back().message, c.text) << c.name;
        EXPECT_EQ(publisher.publisher().lastError(), c.text) << c.name;
        EXPECT_EQ(caseLog.count(Publisher::Reconnecting), 0) << c.name;
        // The failed run is joined by the next stop, which reports Stopping
        // and Idle to it.
        publisher.publisher().stop();
        EXPECT_EQ(caseLog.entries().back().state, Publisher::Idle) << c.name;
        EXPECT_EQ(publisher.publisher().lastError(), c.text) << c.name;
    }
}

TEST_F(PublishLoopTest, LocalMediaRunsWithoutGenerationsOrRequestIds) {
    video.setRequestId(0);
    ASSERT_TRUE(startRun(0));
    ASSERT_TRUE(log.waitFor(Publisher::Publishing)) << log.dump();
    audio.stop();
    ASSERT_TRUE(log.waitFor(Publisher::Failed)) << log.dump();
    publisher.publisher().stop();
}

}  // namespace
}  // namespace livestream
