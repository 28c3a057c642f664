/*
 * Runs the Apple-cable source and its H.264 encoder together, on their real threads and codec.
 * Pictures enter through submitFrame(), or ready-made frames through publishForTesting(); the
 * encoder takes those with its own request id, opens the codec for the size of the first and
 * queues packets, which the tests read by sequence number. Both stages are single shared
 * instances, so a run has to be stopped before the next can start, and totals such as
 * picturesEncoded are compared with a value read earlier. The source starts first, because the
 * encoder refuses to start without it.
 */
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "livestream/encoders/common/EncodedPacketSignal.h"
#include "livestream/encoders/device/DeviceRtmpVideoEncoder.h"
#include "livestream/encoders/tests/support/LiveStreamTestSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace livestream {
namespace {

using testing::makePicture;
using testing::waitFor;
using Source = AppleCableRtmpVideoSource;
using Encoder = AppleCableRtmpVideoEncoder;
using Packet = Encoder::Packet;

// Feeds a phone's pictures to the source from its own thread, like the
// render loop, until stopped.
class PictureFeeder {
public:
    PictureFeeder(int width, int height) : width_(width), height_(height) {}
    ~PictureFeeder() { stop(); }

    void start() {
        thread_ = std::thread([this] {
            for (int index = 0; !stop_.load(); ++index) {
                // The picture is owned by a temporary that ends with this statement, so the source
                // must take what it needs during the call. At one picture per 20 ms the feeder
                // outpaces the 30 per second of the profile.
                Source::instance().submitFrame(makePicture(width_, height_, index % 4000).get());
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    // The destructor calls this again after an explicit stop, hence the test for a joinable
    // thread. The flag is not cleared, so a stopped feeder cannot be started anew.
    void stop() {
        stop_.store(true);
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    int width_;
    int height_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class DeviceRtmpVideoEncoderTest : public ::testing::Test {
protected:
    // Also runs when an ASSERT ended the test early, which keeps a live run from leaking into the
    // next test. A feeder declared in the test body has been destroyed, and its thread joined, by
    // then.
    void TearDown() override {
        Encoder::instance().stop();
        Source::instance().stop();
    }

    // Gives both stages the same id, without which the encoder would skip the source's frames. An
    // ASSERT here leaves only this helper, not the calling test.
    void startBoth(std::uint64_t requestId, bool proportion16_9 = false) {
        QString error;
        ASSERT_TRUE(Source::instance().start(settings_, requestId, proportion16_9, &error))
            << error.toStdString();
        ASSERT_TRUE(Encoder::instance().start(settings_, requestId, &error)) << error.toStdString();
    }

    // Every record queued after `after`, until `enough` holds or 20 s pass.
    std::vector<std::shared_ptr<Packet>> collect(std::uint64_t after,
                                                 const std::function<bool(const Packet&)>& enough) {
        std::vector<std::shared_ptr<Packet>> records;
        // Running out of time is not reported: the records so far are returned, so callers check
        // the size or the last record themselves.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            std::shared_ptr<Packet> record;
            if (!Encoder::instance().waitForPacket(after, &record, 10)) {
                continue;
            }
            after = record->sequence;
            records.push_back(record);
            if (enough(*record)) {
                break;
            }
        }
        return records;
    }

    TeskarStream::VideoEncodingParameters settings_;
};

TEST_F(DeviceRtmpVideoEncoderTest, StartRefusals) {
    Encoder& encoder = Encoder::instance();
    QString error;
    EXPECT_FALSE(encoder.start(settings_, 1, &error));
    EXPECT_EQ(error, QStringLiteral("苹果有线推流视频源尚未启动。"));
    EXPECT_FALSE(encoder.isRunning());

    ASSERT_TRUE(Source::instance().start(settings_, 1, false, nullptr));
    EXPECT_FALSE(encoder.start(settings_, 0, &error));
    EXPECT_EQ(error, QStringLiteral("苹果有线推流请求无效。"));
    TeskarStream::VideoEncodingParameters other = settings_;
    // The level is compared as text, so 4.10 is refused although it equals 4.1 as a number, while
    // the profile below may be in capitals.
    other.level = QStringLiteral("4.10");
    EXPECT_FALSE(encoder.start(other, 1, &error));
    EXPECT_EQ(error, QStringLiteral("苹果有线推流编码参数无效。"));
    EXPECT_FALSE(encoder.isRunning());

    other = settings_;
    other.profile = QStringLiteral("HIGH");
    ASSERT_TRUE(encoder.start(other, 1, &error));
    EXPECT_FALSE(encoder.start(settings_, 1, &error));
    EXPECT_EQ(error, QStringLiteral("苹果有线 H.264 编码器尚未停止。"));
    EXPECT_TRUE(encoder.isRunning());
}

// start() only brings up the thread; the codec waits for a source frame, and none comes here as no
// picture is submitted. Until then the calls that need an open codec return false and both numbers
// stay 0.
TEST_F(DeviceRtmpVideoEncoderTest, NothingIsOpenBeforeTheFirstFrame) {
    startBoth(2);
    Encoder& encoder = Encoder::instance();
    EXPECT_TRUE(encoder.isRunning());
    EXPECT_FALSE(encoder.isEncoderReady());
    EXPECT_EQ(encoder.encoderGeneration(), 0u);
    EXPECT_FALSE(encoder.requestKeyFrame());
    AVCodecParameters* parameters = avcodec_parameters_alloc();
    EXPECT_FALSE(encoder.copyCodecParameters(parameters));
    EXPECT_FALSE(encoder.copyCodecParameters(nullptr));
    EXPECT_FALSE(encoder.waitUntilReady(100));
    EXPECT_EQ(encoder.lastPacketSequence(), 0u);
    std::shared_ptr<Packet> record;
    EXPECT_FALSE(encoder.waitForPacket(0, &record, 0));
    EXPECT_FALSE(encoder.waitForPacket(0, nullptr, 10));
    avcodec_parameters_free(&parameters);
}

// The canvas of the first picture sets the level: 8160 macroblocks open with
// 4.1, 10,800 (a 4:3 landscape on its source-shaped canvas) with 5.0.
TEST_F(DeviceRtmpVideoEncoderTest, TheFirstFrameOpensTheCodecForItsCanvas) {
    struct Case {
        int width;
        int height;
        int canvasWidth;
        int canvasHeight;
        int level;
    };
    // 1080x2340 fitted to a height of 1920 is 1080 * 1920 / 2340 = 886 wide. That canvas is 56 by
    // 120 macroblocks, 6720 in all, so it stays on 4.1; 1920x1440 is 120 by 90.
    const Case cases[] = {
        {1080, 2340, 886, 1920, 41},
        {1440, 1080, 1920, 1440, 50},
    };
    const char* text = nullptr;
    EXPECT_EQ(Encoder::levelFor(1920, 1080, &text), 41);
    EXPECT_STREQ(text, "4.1");
    EXPECT_EQ(Encoder::levelFor(1920, 1440, &text), 50);
    EXPECT_STREQ(text, "5.0");
    for (const Case& c : cases) {
        startBoth(31);
        Encoder& encoder = Encoder::instance();
        Source::instance().submitFrame(makePicture(c.width, c.height, 1).get());
        ASSERT_TRUE(waitFor([&] { return encoder.waitUntilReady(100); }));
        // The generation counts openings since start(), so the second case sees 1 again; the
        // packet numbers below begin at 1 again in the same way.
        EXPECT_EQ(encoder.encoderGeneration(), 1u);
        AVCodecParameters* parameters = avcodec_parameters_alloc();
        ASSERT_TRUE(encoder.copyCodecParameters(parameters));
        EXPECT_EQ(parameters->width, c.canvasWidth);
        EXPECT_EQ(parameters->height, c.canvasHeight);
        EXPECT_EQ(parameters->level, c.level);
        EXPECT_EQ(parameters->profile, FF_PROFILE_H264_HIGH);
        EXPECT_GT(parameters->extradata_size, 0) << "parameter sets travel as extradata";
        avcodec_parameters_free(&parameters);

        std::shared_ptr<Packet> first;
        ASSERT_TRUE(encoder.waitForPacket(0, &first, 10000));
        EXPECT_EQ(first->sequence, 1u);
        EXPECT_EQ(first->requestId, 31u);
        EXPECT_EQ(first->encoderGeneration, 1u);
        EXPECT_TRUE(first->keyFrame);
        EXPECT_EQ(first->timeBase.num, 1);
        EXPECT_EQ(first->timeBase.den, 30);
        EXPECT_GE(first->duration, 1);
        EXPECT_GE(encoder.lastPacketSequence(), 1u);
        encoder.stop();
        Source::instance().stop();
    }
}

TEST_F(DeviceRtmpVideoEncoderTest, TheSixteenByNineSwitchReopensTheCodec) {
    startBoth(41);
    Encoder& encoder = Encoder::instance();
    PictureFeeder feeder(1080, 2340);
    feeder.start();
    auto before = collect(0, [](const Packet& p) { return p.sequence >= 10; });
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(before.back()->encoderGeneration, 1u);

    Source::instance().setProportion16_9(true);
    // The switch changes the canvas from 886x1920 to 1080x1920, and the encoder opens the codec
    // again for the new size.
    ASSERT_TRUE(waitFor([&] { return encoder.encoderGeneration() == 2; }));
    // The old size's records are gone; the first of the new opening is a key
    // frame and the numbering goes on.
    std::shared_ptr<Packet> oldest;
    ASSERT_TRUE(encoder.waitForPacket(0, &oldest, 10000));
    EXPECT_EQ(oldest->encoderGeneration, 2u);
    EXPECT_TRUE(oldest->keyFrame);
    EXPECT_GT(oldest->sequence, before.back()->sequence);
    EXPECT_EQ(oldest->requestId, 41u);
    AVCodecParameters* parameters = avcodec_parameters_alloc();
    ASSERT_TRUE(encoder.copyCodecParameters(parameters));
    EXPECT_EQ(parameters->width, 1080);
    EXPECT_EQ(parameters->height, 1920);
    avcodec_parameters_free(&parameters);
}

TEST_F(DeviceRtmpVideoEncoderTest, KeyFramesComeOnRequestAndEverySixtyPictures) {
    startBoth(51);
    Encoder& encoder = Encoder::instance();
    PictureFeeder feeder(1080, 2340);
    feeder.start();
    auto first = collect(0, [](const Packet& p) { return p.sequence >= 70; });
    ASSERT_GE(first.size(), 70u);
    std::vector<std::uint64_t> keys;
    for (const auto& record : first) {
        if (record->keyFrame) {
            keys.push_back(record->sequence);
        }
    }
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys[0], 1u);
    EXPECT_EQ(keys[1], 61u) << "with B-frames the 61st access unit is the next IDR";

    // The requested key frame is not one of the regular ones (the codec
    // holds back some pictures, so it comes a few packets later).
    const std::uint64_t last = encoder.lastPacketSequence();
    ASSERT_TRUE(encoder.requestKeyFrame());
    auto after = collect(last, [](const Packet& p) { return p.keyFrame; });
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(after.back()->keyFrame);
    // Regular key frames fall on 1, 61, 121 and so on, where the number less 1 divides by 60; a
    // requested one must land elsewhere.
    EXPECT_NE((after.back()->sequence - 1) % 60, 0u) << after.back()->sequence;
}

TEST_F(DeviceRtmpVideoEncoderTest, FramesOfAnotherPushAreNeverEncoded) {
    QString error;
    ASSERT_TRUE(Source::instance().start(settings_, 61, false, &error));
    ASSERT_TRUE(Encoder::instance().start(settings_, 62, &error));
    Source::instance().submitFrame(makePicture(1080, 2340, 1).get());
    // The zeros below mean something only once the source has published frames for the encoder to
    // pass over.
    ASSERT_TRUE(waitFor([] { return Source::instance().counters().published >= 10; }));
    EXPECT_EQ(Encoder::instance().encoderGeneration(), 0u);
    EXPECT_EQ(Encoder::instance().lastPacketSequence(), 0u);
    EXPECT_TRUE(Encoder::instance().isRunning());
}

TEST_F(DeviceRtmpVideoEncoderTest, TheEncoderEndsWithItsSourceAndKeepsItsPackets) {
    startBoth(71);
    Encoder& encoder = Encoder::instance();
    PictureFeeder feeder(1080, 2340);
    feeder.start();
    ASSERT_FALSE(collect(0, [](const Packet& p) { return p.sequence >= 5; }).empty());
    feeder.stop();
    Source::instance().stop();
    ASSERT_TRUE(waitFor([&] { return !encoder.isRunning(); }));
    EXPECT_TRUE(encoder.lastError().empty());
    const std::uint64_t last = encoder.lastPacketSequence();
    // The flush delivered the pictures still in the codec.
    std::shared_ptr<Packet> record;
    // A packet stays readable after the thread has ended; asking for what follows last - 1 with no
    // wait must yield the last one.
    ASSERT_TRUE(encoder.waitForPacket(last - 1, &record, 0));
    EXPECT_EQ(record->sequence, last);
    QString error;
    // The source runs again, so the refusal can only come from the encoder, which counts as not
    // stopped until stop() has been called.
    ASSERT_TRUE(Source::instance().start(settings_, 72, false, &error));
    EXPECT_FALSE(encoder.start(settings_, 72, &error)) << "refused until stop()";
    EXPECT_EQ(error, QStringLiteral("苹果有线 H.264 编码器尚未停止。"));
    encoder.stop();
    // stop() empties the queue and drops the codec parameters, and with that the encoder can be
    // started again.
    EXPECT_FALSE(encoder.waitForPacket(0, &record, 0));
    EXPECT_FALSE(encoder.requestKeyFrame());
    AVCodecParameters* parameters = avcodec_parameters_alloc();
    EXPECT_FALSE(encoder.copyCodecParameters(parameters));
    avcodec_parameters_free(&parameters);
    EXPECT_TRUE(encoder.start(settings_, 72, &error));
}

std::shared_ptr<Source::Frame> craftedFrame(int width, int height, std::uint8_t orientation,
                                            std::uint64_t requestId) {
    // The frame holds three planes in one buffer: width * height bytes of luma and a quarter of
    // that for each chroma plane, so 1920x1080 takes 3,110,400 bytes. Nothing is checked here,
    // which lets a caller break one field at a time.
    auto frame = std::make_shared<Source::Frame>();
    frame->data = std::make_shared<const std::vector<std::uint8_t>>(
        static_cast<std::size_t>(width) * height * 3 / 2, 128);
    frame->width = width;
    frame->height = height;
    frame->lineSize = {width, width / 2, width / 2};
    frame->orientation = orientation;
    frame->requestId = requestId;
    return frame;
}

TEST_F(DeviceRtmpVideoEncoderTest, FaultyFramesFailWithAReason) {
    struct Case {
        const char* what;
        std::function<void(Source&)> feed;
        const char* error;
    };
    // Orientation 1 is landscape and needs a width of 1920, so 1918 and 1080 both fail on the
    // first frame.
    const Case cases[] = {
        {"a first frame one column short",
         [](Source& s) { s.publishForTesting(craftedFrame(1918, 1080, 1, 81)); },
         "Apple-cable source produced an invalid output frame"},
        {"a landscape frame 1080 wide",
         [](Source& s) { s.publishForTesting(craftedFrame(1080, 1920, 1, 81)); },
         "Apple-cable source produced an invalid output frame"},
        {"a later change to an odd size",
         [](Source& s) {
             s.publishForTesting(craftedFrame(1920, 1080, 1, 81));
             // The first frame must have opened the codec before the next one is published.
             // Otherwise the newer frame could replace it and be judged as a first frame, with a
             // different error.
             waitFor([] { return Encoder::instance().encoderGeneration() == 1; });
             s.publishForTesting(craftedFrame(1920, 1081, 1, 81));
         },
         "Apple-cable source changed to invalid dimensions"},
        {"a frame whose rows do not fit its size",
         [](Source& s) {
             auto frame = craftedFrame(1920, 1080, 1, 81);
             // A row of 1000 bytes cannot hold 1920 pixels.
             frame->lineSize = {1000, 960, 960};
             s.publishForTesting(frame);
         },
         "Apple-cable source frame does not fit the H.264 input picture"},
        {"a frame with too few bytes",
         [](Source& s) {
             auto frame = craftedFrame(1920, 1080, 1, 81);
             // 1920 * 1080 = 2,073,600 bytes cover the luma plane only, with none left for chroma.
             frame->data = std::make_shared<const std::vector<std::uint8_t>>(1920 * 1080, 0);
             s.publishForTesting(frame);
         },
         "Apple-cable source frame does not fit the H.264 input picture"},
    };
    for (const Case& c : cases) {
        startBoth(81);
        Encoder& encoder = Encoder::instance();
        c.feed(Source::instance());
        ASSERT_TRUE(waitFor([&] { return !encoder.isRunning(); })) << c.what;
        EXPECT_EQ(encoder.lastError(), c.error) << c.what;
        EXPECT_FALSE(encoder.isEncoderReady());
        // The codec is closed on failure, also in the case that had opened it, so the generation
        // is back at 0.
        EXPECT_EQ(encoder.encoderGeneration(), 0u);
        // The text stays through stop() and goes with the next start().
        encoder.stop();
        EXPECT_EQ(encoder.lastError(), c.error) << c.what;
        Source::instance().stop();
    }
    startBoth(82);
    EXPECT_TRUE(Encoder::instance().lastError().empty());
}

// A frame that fails the copy after valid pictures: the pictures still in
// the codec are not flushed (a flush would queue them).
TEST_F(DeviceRtmpVideoEncoderTest, ACopyFailureSkipsTheFlush) {
    startBoth(91);
    Encoder& encoder = Encoder::instance();
    Source& source = Source::instance();
    const std::uint64_t encodedBefore = encoder.stats().picturesEncoded;
    for (std::uint64_t i = 1; i <= 8; ++i) {
        source.publishForTesting(craftedFrame(1920, 1080, 1, 91));
        // Each frame must be encoded before the next is published, or a newer one could replace it
        // and the count would fall short of 8.
        ASSERT_TRUE(waitFor([&] { return encoder.stats().picturesEncoded == encodedBefore + i; }));
    }
    const std::uint64_t queuedBefore = encoder.lastPacketSequence();
    EXPECT_LT(queuedBefore, 8u) << "the codec holds pictures back (B-frames, look-ahead)";
    auto bad = craftedFrame(1920, 1080, 1, 91);
    bad->lineSize = {1920, 100, 960};
    source.publishForTesting(bad);
    ASSERT_TRUE(waitFor([&] { return !encoder.isRunning(); }));
    encoder.stop();
    EXPECT_EQ(encoder.lastError(), "Apple-cable source frame does not fit the H.264 input picture");
    // stop() does not reset this number, so an extra packet from a flush would show here.
    EXPECT_EQ(encoder.lastPacketSequence(), queuedBefore);
}

TEST_F(DeviceRtmpVideoEncoderTest, StopOnAStoppedEncoderIsHarmless) {
    Encoder& encoder = Encoder::instance();
    // An earlier test may have left its text in the shared instance, so it is compared with itself
    // instead of with an empty string.
    const std::string error = encoder.lastError();
    encoder.stop();
    encoder.stop();
    EXPECT_FALSE(encoder.isRunning());
    EXPECT_EQ(encoder.lastError(), error);
}

// A publisher waits either on the encoder's own queue or on the shared
// wake-up of all encoder queues; a stop ends both waits.
TEST_F(DeviceRtmpVideoEncoderTest, AStopWakesAPublisherWaitingForPackets) {
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared wake-up" : "own queue");
        startBoth(95);
        // The count is read before the publisher starts, so a ring that comes before it waits
        // still counts as a change.
        const std::uint64_t seen = EncodedPacketSignal::instance().count();
        std::atomic<bool> returned{false};
        std::thread publisher([&] {
            if (shared) {
                returned.store(EncodedPacketSignal::instance().waitChange(seen, 60000));
            } else {
                std::shared_ptr<Packet> record;
                Encoder::instance().waitForPacket(0, &record, 60000);
                // The wait on the encoder's own queue ends without a packet, so its result is not
                // used; returning is what counts.
                returned.store(true);
            }
        });
        Encoder::instance().stop();
        publisher.join();
        EXPECT_TRUE(returned.load());
        Source::instance().stop();
    }
}

// Every queued packet rings the shared wake-up.
TEST_F(DeviceRtmpVideoEncoderTest, AQueuedPacketRingsTheSharedWakeUp) {
    startBoth(96);
    Encoder& encoder = Encoder::instance();
    // Taken before the picture is submitted, so that the ring of the first packet cannot be
    // missed.
    const std::uint64_t seen = EncodedPacketSignal::instance().count();
    Source::instance().submitFrame(makePicture(1080, 2340, 1).get());
    std::shared_ptr<Packet> first;
    ASSERT_TRUE(encoder.waitForPacket(0, &first, 10000));
    EXPECT_TRUE(EncodedPacketSignal::instance().waitChange(seen, 0));
    encoder.stop();
    Source::instance().stop();
}

}  // namespace
}  // namespace livestream
