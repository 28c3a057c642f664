#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "livestream/encoders/common/EncoderClock.h"
#include "livestream/encoders/device/DeviceRtmpVideoEncoder.h"
#include "livestream/encoders/tests/support/LiveStreamTestSupport.h"

namespace livestream {
namespace {

using testing::waitFor;
using Source = AndroidWifiRtmpVideoSource;
using Encoder = AndroidWifiRtmpVideoEncoder;
using Packet = Encoder::Packet;

constexpr std::uint64_t kRequest = 301;

std::shared_ptr<Source::Frame> frameOfPush() {
    auto frame = std::make_shared<Source::Frame>();
    frame->data = std::make_shared<const std::vector<std::uint8_t>>(1080 * 1920 * 3 / 2, 100);
    frame->width = 1080;
    frame->height = 1920;
    frame->lineSize = {1080, 540, 540};
    frame->orientation = 2;
    frame->requestId = kRequest;
    return frame;
}

class AndroidWifiTimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        TeskarStream::VideoEncodingParameters settings;
        QString error;
        ASSERT_TRUE(Source::instance().start(settings, kRequest, true, &error));
        ASSERT_TRUE(Encoder::instance().start(settings, kRequest, &error));
    }
    void TearDown() override {
        Encoder::instance().stop();
        Source::instance().stop();
    }

    // Ends the source (the encoder flushes what it holds back) and gives
    // every record, in presentation order.
    static std::vector<std::shared_ptr<Packet>> allRecordsByPts() {
        Source::instance().stop();
        EXPECT_TRUE(waitFor([] { return !Encoder::instance().isRunning(); }));
        std::vector<std::shared_ptr<Packet>> records;
        std::uint64_t after = 0;
        std::shared_ptr<Packet> record;
        while (Encoder::instance().waitForPacket(after, &record, 0)) {
            after = record->sequence;
            records.push_back(record);
        }
        std::sort(records.begin(), records.end(),
                  [](const auto& a, const auto& b) { return a->pts < b->pts; });
        return records;
    }
};

// The timeline counts ticks, not pictures: 3000 per tick in 1/90000 s,
// whatever the source does; a tick dropped because the thread was late
// leaves a gap of its own, and the picture after a gap is a key frame.
TEST_F(AndroidWifiTimelineTest, TicksAreThreeThousandApartAndDroppedTicksForceKeyFrames) {
    Encoder& encoder = Encoder::instance();
    const std::uint64_t encodedAtStart = encoder.stats().picturesEncoded;
    const std::uint64_t droppedAtStart = encoder.stats().ticksDropped;
    Source::instance().submitFrame(testing::makePicture(1080, 2340, 1).get());
    ASSERT_TRUE(waitFor([&] { return encoder.stats().picturesEncoded >= encodedAtStart + 20; }));

    // The clock jumps 100 ms: the thread finds itself that late at its next
    // tick, less the part of a tick it may still have had to wait (the jump
    // can land while it encodes), so at least two whole ticks go at once.
    // A loaded machine drops more ticks on its own; each leaves its gap too.
    const std::uint64_t droppedBefore = encoder.stats().ticksDropped;
    advanceClockForTesting(100'000'000);
    ASSERT_TRUE(waitFor([&] { return encoder.stats().ticksDropped >= droppedBefore + 2; }));
    const std::uint64_t encoded = encoder.stats().picturesEncoded;
    ASSERT_TRUE(waitFor([&] { return encoder.stats().picturesEncoded >= encoded + 20; }));

    const auto records = allRecordsByPts();
    const std::uint64_t dropped = encoder.stats().ticksDropped - droppedAtStart;
    ASSERT_GE(records.size(), 20u);
    EXPECT_EQ(records.front()->pts, 0);
    std::uint64_t emptySlots = 0;
    bool sawBigGap = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Packet& record = *records[i];
        EXPECT_EQ(record.pts % 3000, 0) << record.pts;
        EXPECT_EQ(record.duration, 3000);
        EXPECT_EQ(record.timeBase.num, 1);
        EXPECT_EQ(record.timeBase.den, 90000);
        if (i > 0) {
            const std::int64_t step = record.pts - records[i - 1]->pts;
            EXPECT_GE(step, 3000);
            if (step > 3000) {
                EXPECT_TRUE(record.keyFrame)
                    << "the picture after dropped ticks, pts " << record.pts;
                emptySlots += static_cast<std::uint64_t>(step / 3000 - 1);
            }
            sawBigGap = sawBigGap || step >= 3 * 3000;
        }
    }
    EXPECT_EQ(emptySlots, dropped) << "every dropped tick leaves one empty slot";
    EXPECT_TRUE(sawBigGap) << "the 100 ms jump dropped at least two ticks at once";
}

// A source frame replaced before a tick took it (a jump in the source's
// sequence) forces a key frame; a held frame is encoded again on every tick.
TEST_F(AndroidWifiTimelineTest, SkippedSourceFramesForceAKeyFrame) {
    Encoder& encoder = Encoder::instance();
    Source& source = Source::instance();
    const auto before = encoder.stats();
    source.publishForTesting(frameOfPush());
    ASSERT_TRUE(waitFor([&] {
        return encoder.stats().picturesEncoded >= before.picturesEncoded + 5;
    })) << "the held frame is repeated on every tick";
    EXPECT_EQ(encoder.stats().sequenceJumps, before.sequenceJumps);
    const std::uint64_t forced = encoder.stats().keyPicturesForced;

    // Two frames published back to back: the tick after them sees the
    // sequence jump over the first. A tick can still fall between the two
    // when this thread is held back (a loaded machine), so a round ends on
    // the encoder's second picture after it, and rounds repeat until a jump
    // was seen.
    bool jumped = false;
    for (int round = 0; round < 200 && !jumped; ++round) {
        const std::uint64_t encoded = encoder.stats().picturesEncoded;
        source.publishForTesting(frameOfPush());
        source.publishForTesting(frameOfPush());
        ASSERT_TRUE(waitFor([&] { return encoder.stats().picturesEncoded >= encoded + 2; }));
        jumped = encoder.stats().sequenceJumps > before.sequenceJumps;
    }
    ASSERT_TRUE(jumped) << "no tick saw a skipped source frame";
    ASSERT_TRUE(waitFor([&] { return encoder.stats().keyPicturesForced > forced; }));
}

TEST_F(AndroidWifiTimelineTest, StopEndsATickSleepAndAStoppedSourceEndsTheEncoder) {
    Encoder& encoder = Encoder::instance();
    const std::uint64_t encoded = encoder.stats().picturesEncoded;
    Source::instance().submitFrame(testing::makePicture(1080, 2340, 1).get());
    ASSERT_TRUE(waitFor([&] { return encoder.stats().picturesEncoded >= encoded + 3; }));
    Source::instance().stop();
    ASSERT_TRUE(waitFor([&] { return !encoder.isRunning(); }));
    EXPECT_TRUE(encoder.lastError().empty());
    encoder.stop();
}

}  // namespace
}  // namespace livestream
