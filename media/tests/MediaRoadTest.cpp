// The video road end to end inside the process: encoded streams made with
// FFmpeg's encoders are pushed by the receiver stand-in through the packet
// transformer and the decoder into the frame exchange, where a collector
// takes them the way the cast view does.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "media/decoder/OzraVideoDecoder.h"
#include "media/frames/FrameExchange.h"
#include "media/frames/OutputGeometry.h"
#include "media/session/MediaNotifier.h"
#include "media/tests/support/FrameCollector.h"
#include "media/tests/support/ReceiverStandIn.h"
#include "media/tests/support/TestProcess.h"
#include "media/tests/support/TestStreamMaker.h"
#include "media/transformer/OzraPktTransformer.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

using media::testing::AccessUnit;
using media::testing::EncodedStream;
using media::testing::FrameCollector;
using media::testing::ReceiverStandIn;
using media::testing::StreamRecipe;
using media::testing::waitFor;
using Mode = ReceiverStandIn::Mode;

// One application serves the whole test binary and is left undeleted at exit. The arguments are
// static because Qt keeps referring to them for as long as the application lives.
QCoreApplication* ensureApp() {
    static int argc = 1;
    static char name[] = "MediaRoadTest";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() != nullptr
                                       ? QCoreApplication::instance()
                                       : new QCoreApplication(argc, argv);
    return app;
}

// Shared setup for the road tests: a notifier installed for the process and a collector that keeps
// the bytes of every picture it takes. Tests create their ReceiverStandIn as a local, so its
// threads are joined before TearDown removes the notifier they may call.
class MediaRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        // With the source tier and both crops off, pictures should come out at the size they were
        // encoded. The size checks and the byte comparison with FFmpeg's frames depend on that.
        media::resolutionTier.store(media::kTierSource);
        media::landscapeCrop16x9Enabled.store(false);
        media::portraitCrop16x9Enabled.store(false);
        notifier = std::make_unique<media::MediaNotifier>();
        media::MediaNotifier::install(notifier.get());
        // Frames of the non-USB sources arrive through the notifier; take them
        // directly on the render thread.
        QObject::connect(notifier.get(), &media::MediaNotifier::renderAppleVideoSig, &collector,
                         &FrameCollector::onAppleFrame, Qt::DirectConnection);
    }
    // The notifier is uninstalled before it is destroyed, so the installed pointer does not
    // outlive the object.
    void TearDown() override {
        media::MediaNotifier::install(nullptr);
        notifier.reset();
    }

    // Pushes every unit and waits for its picture before the next push.
    void pushInLockstep(ReceiverStandIn& standIn, const EncodedStream& stream) {
        pushInLockstep(standIn, stream, collector);
    }
    // Takes the target as a parameter so that a test can use its own collector. Pushing in
    // lockstep keeps the decoder from publishing several pictures before the collector has taken
    // the first, which could replace one in the exchange. It relies on each unit yielding its
    // picture before the next unit goes in.
    static void pushInLockstep(ReceiverStandIn& standIn, const EncodedStream& stream,
                               FrameCollector& target) {
        for (const AccessUnit& unit : stream.units) {
            standIn.push(unit);
            // The result is ignored on purpose here: a unit whose picture never shows up costs
            // about three seconds and then the push goes on. Missing pictures are left to the
            // count and last-index checks of the calling test.
            waitFor([&] { return target.lastIndex() == unit.index; }, 3000);
        }
    }

    std::unique_ptr<media::MediaNotifier> notifier;
    FrameCollector collector{true};
};

// Starting from -1 makes one comparison catch three faults: an unreadable index (-1), a repeated
// picture and a step backwards. Gaps pass, so 3, 5, 6 is accepted. The fatal assertion leaves only
// this helper; the calling test runs on.
void expectStrictlyIncreasing(const std::vector<media::testing::CollectedFrame>& frames) {
    int last = -1;
    for (const auto& frame : frames) {
        ASSERT_GT(frame.index, last) << "frame index out of order or unreadable";
        last = frame.index;
    }
}

// Peak signal-to-noise ratio in decibels over all bytes, luma and chroma together. If every byte
// is off by 1 the mean squared error is 1 and the result about 48.1; off by 2 gives about 42.1.
// The limit of 40 used below corresponds to a mean squared error of about 6.5.
double psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += d * d;
    }
    // Identical buffers would divide by zero below, so they get a fixed high score. An empty range
    // also ends here.
    if (sum == 0) {
        return 99.0;
    }
    return 10.0 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(n)));
}

// FFmpeg's own decode of the stream, as NV12 frames in display order.
std::vector<std::vector<std::uint8_t>> referenceDecode(const EncodedStream& stream,
                                                       const QString& folder) {
    const QString input = folder + "/in." + (stream.encoder == "libx265" ? "h265" : "h264");
    const QString output = folder + "/ref.nv12";
    if (!media::testing::writeElementaryStream(stream, input.toStdString())) {
        return {};
    }
    // A failed run gives an empty list, like a failed write above. The caller compares the list's
    // size with the number of units, so either failure stops the test there.
    if (media::testing::runTestProgram(
            {"ffmpeg", "-v", "error", "-y", "-threads", "1", "-i", input.toStdString(), "-f",
             "rawvideo", "-pix_fmt", "nv12", output.toStdString()},
            60000) != 0) {
        return {};
    }
    std::ifstream file(output.toStdString(), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    // NV12 holds a full luma plane and half as many chroma bytes: 320x240 gives 76800 + 38400 =
    // 115200 bytes a frame. The loop below ignores an incomplete frame at the end of the file.
    const std::size_t frameSize = static_cast<std::size_t>(stream.width) * stream.height * 3 / 2;
    std::vector<std::vector<std::uint8_t>> frames;
    for (std::size_t off = 0; off + frameSize <= bytes.size(); off += frameSize) {
        frames.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(off),
                            bytes.begin() + static_cast<std::ptrdiff_t>(off + frameSize));
    }
    return frames;
}

struct ModeCase {
    Mode mode;
    const char* encoder;
    const char* name;
};

// Runs one stream through each mode and compares every picture with FFmpeg's decode of the same
// stream. The index read from a picture selects its reference frame, so a lost picture does not
// shift the comparisons after it.
TEST_F(MediaRoadTest, EveryModeDeliversFramesInOrderMatchingFfmpeg) {
    // AirPlay appears twice because it is the one mode tried with both H.264 and H.265.
    const ModeCase cases[] = {
        {Mode::AndroidUsb, "libx264", "android-usb"},
        {Mode::AppleCable, "libx264", "apple-cable"},
        {Mode::AndroidWifi, "libx264", "android-wifi"},
        {Mode::AirPlay, "libx264", "airplay-h264"},
        {Mode::AirPlay, "libx265", "airplay-h265"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh collector per case, fed directly on the render thread.
        FrameCollector caseCollector(true);
        const auto connection =
            QObject::connect(notifier.get(), &media::MediaNotifier::renderAppleVideoSig,
                             &caseCollector, &FrameCollector::onAppleFrame, Qt::DirectConnection);
        // Taking a frame swaps the exchange's two buffers. If the fixture's collector answered the
        // same notice too, the second swap would undo the first and one collector would read the
        // older picture. From the second case on there is nothing left to disconnect.
        QObject::disconnect(notifier.get(), &media::MediaNotifier::renderAppleVideoSig, &collector,
                            &FrameCollector::onAppleFrame);
        StreamRecipe recipe;
        recipe.encoder = c.encoder;
        recipe.width = 320;
        recipe.height = 240;
        recipe.frames = 40;
        recipe.gop = 20;
        const EncodedStream stream = media::testing::makeStream(recipe);
        ASSERT_TRUE(stream.ok());
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const auto reference = referenceDecode(stream, folder.path());
        // One reference frame per unit is needed before a painted index can be used as a position
        // in this list.
        ASSERT_EQ(reference.size(), stream.units.size());

        ReceiverStandIn standIn(c.mode, stream.codecId, &caseCollector, &caseCollector);
        ASSERT_TRUE(standIn.startStream(stream));
        pushInLockstep(standIn, stream, caseCollector);
        // Geometry arrives queued on this thread; take it before the session
        // ends (after the end, late geometry is ignored).
        waitFor([&] { return caseCollector.geometryCount() >= 1; }, 3000);
        // Stopping joins the decode and render threads, so the records read below can no longer
        // grow.
        const auto stats = standIn.stop();

        const auto frames = caseCollector.frames();
        expectStrictlyIncreasing(frames);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.back().index, recipe.frames - 1);
        // For 40 units this requires 38 pictures. Up to two may be missing, but the check above
        // means the last one may not be among them.
        EXPECT_GE(frames.size(), stream.units.size() * 95 / 100);
        EXPECT_EQ(stats.dropped, 0u);
        EXPECT_GE(caseCollector.geometryCount(), 1);
        EXPECT_EQ(caseCollector.lastGeometry().sourceWidth, 320);
        double worst = 99.0;
        for (const auto& frame : frames) {
            // The fatal size checks guard the comparison below: psnr() reads as many bytes from
            // the reference as the picture has, which is only within bounds when both are 320x240.
            ASSERT_EQ(frame.width, 320);
            ASSERT_EQ(frame.height, 240);
            ASSERT_GE(frame.index, 0);
            ASSERT_LT(static_cast<std::size_t>(frame.index), reference.size());
            worst = std::min(worst, psnr(frame.nv12.data(),
                                         reference[static_cast<std::size_t>(frame.index)].data(),
                                         frame.nv12.size()));
        }
        EXPECT_GT(worst, 40.0);
        // The notifier lives on into the next case while this collector ends with the loop body.
        QObject::disconnect(connection);
    }
}

// Covers a change of picture size inside one session and a change of codec between two. The
// painted indexes run on through the three streams, 0 to 9, 10 to 19 and 20 to 29, so one order
// check spans all of them.
TEST_F(MediaRoadTest, SizeChangeMidStreamAndCodecSwitchRecover) {
    StreamRecipe small;
    small.width = 320;
    small.height = 240;
    small.frames = 10;
    small.gop = 10;
    StreamRecipe large = small;
    large.width = 480;
    large.height = 848;
    large.firstIndex = 10;
    const EncodedStream a = media::testing::makeStream(small);
    const EncodedStream b = media::testing::makeStream(large);
    ASSERT_TRUE(a.ok() && b.ok());
    {
        ReceiverStandIn standIn(Mode::AppleCable, a.codecId, &collector, &collector);
        ASSERT_TRUE(standIn.startStream(a));
        pushInLockstep(standIn, a);
        // The new size arrives with its own parameter sets at its key frame.
        pushInLockstep(standIn, b);
        // The geometry may be delivered later than the picture it belongs to, so the last
        // picture's arrival is not enough to read it.
        waitFor([&] { return collector.lastGeometry().sourceHeight == 848; }, 3000);
        standIn.stop();
    }
    auto frames = collector.frames();
    expectStrictlyIncreasing(frames);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().index, 19);
    EXPECT_EQ(frames.back().width, 480);
    EXPECT_EQ(frames.back().height, 848);
    EXPECT_EQ(collector.lastGeometry().sourceHeight, 848);

    // A new session with another codec continues the same road.
    StreamRecipe hevc = small;
    hevc.encoder = "libx265";
    hevc.firstIndex = 20;
    const EncodedStream c = media::testing::makeStream(hevc);
    ASSERT_TRUE(c.ok());
    {
        ReceiverStandIn standIn(Mode::AirPlay, c.codecId, &collector, &collector);
        ASSERT_TRUE(standIn.startStream(c));
        pushInLockstep(standIn, c);
        standIn.stop();
    }
    frames = collector.frames();
    expectStrictlyIncreasing(frames);
    EXPECT_EQ(frames.back().index, 29);
    EXPECT_EQ(frames.back().width, 320);
}

// The good stream has key frames at 0, 10 and 20. Only units 3 to 9, a third of unit 10 and the
// whole last group are pushed from it, with garbage and oversize pictures in between, so the last
// group has to decode without help from anything before it.
TEST_F(MediaRoadTest, BadInputIsDroppedAndTheRoadRecoversAtTheNextKeyFrame) {
    StreamRecipe recipe;
    recipe.frames = 30;
    recipe.gop = 10;
    const EncodedStream stream = media::testing::makeStream(recipe);
    ASSERT_TRUE(stream.ok());
    StreamRecipe huge;
    huge.width = 4224;
    huge.height = 64;
    huge.frames = 2;
    huge.gop = 2;
    // Indexes 100 and 101 lie outside the good stream's 0 to 29. An oversize picture that got
    // published would therefore also upset the list of recovered indexes at the end.
    huge.firstIndex = 100;
    const EncodedStream absurd = media::testing::makeStream(huge);
    ASSERT_TRUE(absurd.ok());

    ReceiverStandIn standIn(Mode::AndroidUsb, stream.codecId, &collector, &collector);
    ASSERT_TRUE(standIn.startStream(stream));
    // Starts without a key frame: the P frames of the first group (and their
    // missing references) produce nothing readable.
    for (int i = 3; i < 10; ++i) {
        standIn.push(stream.units[static_cast<std::size_t>(i)]);
    }
    // Truncated and corrupt units.
    const auto& unit = stream.units[10];
    // This unit carries the key flag and the garbage one below does not, so bad data is tried both
    // ways.
    standIn.pushBytes(unit.bytes.data(), unit.bytes.size() / 3, unit.ptsUs, true);
    std::vector<std::uint8_t> garbage(unit.bytes.size());
    for (std::size_t i = 0; i < garbage.size(); ++i) {
        // The bytes follow from the position alone, so each run feeds the decoder the same
        // garbage.
        garbage[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    }
    // A start code followed by a byte that H.264 reads as the header of a non-IDR slice (0x41 &
    // 0x1f = 1). The garbage is thus presented as a picture unit rather than as bytes without a
    // start.
    garbage[0] = 0;
    garbage[1] = 0;
    garbage[2] = 0;
    garbage[3] = 1;
    garbage[4] = 0x41;
    standIn.pushBytes(garbage.data(), garbage.size(), unit.ptsUs, false);
    // An absurd picture size is decoded but never published.
    for (const auto& bad : absurd.units) {
        standIn.push(bad);
    }
    // Waits until an oversize picture has really passed through the decoder. Without this the good
    // group could be queued behind units that are still undecoded.
    ASSERT_TRUE(waitFor([&] { return standIn.decoder()->droppedOversizeFrames() >= 1; }, 10000));
    // The next group recovers.
    for (std::size_t i = 20; i < stream.units.size(); ++i) {
        standIn.push(stream.units[i]);
        waitFor([&] { return collector.lastIndex() == stream.units[i].index; }, 3000);
    }
    standIn.stop();
    const auto frames = collector.frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().index, 29);
    for (const auto& frame : frames) {
        EXPECT_NE(frame.width, 4224);
    }
    // Every picture of the recovered group is intact and in order.
    std::vector<int> recovered;
    for (const auto& frame : frames) {
        if (frame.index >= 20) {
            recovered.push_back(frame.index);
        }
    }
    // The size is checked fatally because the loop below indexes ten entries.
    ASSERT_EQ(recovered.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(recovered[static_cast<std::size_t>(i)], 20 + i);
    }
}

TEST_F(MediaRoadTest, StalledWifiDecoderResumesFromTheCachedGroup) {
    StreamRecipe recipe;
    recipe.frames = 30;
    recipe.gop = 30;
    const EncodedStream stream = media::testing::makeStream(recipe);
    ASSERT_TRUE(stream.ok());
    // The last argument holds back both loops, so nothing drains the queue and the counts below
    // are exact.
    ReceiverStandIn standIn(Mode::AndroidWifi, stream.codecId, &collector, &collector, false);
    ASSERT_TRUE(standIn.startStream(stream));
    std::vector<bool> results;
    for (const auto& unit : stream.units) {
        results.push_back(standIn.push(unit));
    }
    // The 25th push overflowed and replayed the whole group in catch-up mode.
    EXPECT_TRUE(results[24]);
    EXPECT_TRUE(standIn.transformer()->androidWifiCatchUp());
    // All 30 units form one group. The 25 replayed at the overflow and the five pushed afterwards
    // make 30; a backlog kept beside the replay would give more.
    EXPECT_EQ(standIn.transformer()->androidWifiQueuedPackets(), 30u);
    standIn.startThreads();
    ASSERT_TRUE(waitFor([&] { return collector.lastIndex() == 29; }, 10000));
    EXPECT_FALSE(standIn.transformer()->androidWifiCatchUp());
    standIn.stop();
    expectStrictlyIncreasing(collector.frames());
}

// With a group length of 130 the key frames are units 0 and 130. The overflow at unit 120 thus
// falls well inside the first group, and units 121 to 129 offer no point to resume from.
TEST_F(MediaRoadTest, StalledCableDecoderDropsTheBacklogAndWaitsForAKeyFrame) {
    StreamRecipe recipe;
    recipe.frames = 150;
    recipe.gop = 130;
    recipe.width = 160;
    recipe.height = 96;
    const EncodedStream stream = media::testing::makeStream(recipe);
    ASSERT_TRUE(stream.ok());
    ReceiverStandIn standIn(Mode::AppleCable, stream.codecId, &collector, &collector, false);
    ASSERT_TRUE(standIn.startStream(stream));
    for (std::size_t i = 0; i < 121; ++i) {
        standIn.push(stream.units[i]);
    }
    // The 121st packet emptied the queue: 120 dropped plus itself.
    EXPECT_EQ(standIn.transformer()->droppedPackets(), 121u);
    EXPECT_EQ(standIn.transformer()->appleCableState(),
              media::OzraPktTransformer::ResyncState::WaitKey);
    // Units 121 to 129 depend on dropped pictures and must not reach the decoder. Unit 130 is the
    // key frame that ends the wait, which leaves 130 to 149 to decode.
    for (std::size_t i = 121; i < stream.units.size(); ++i) {
        standIn.push(stream.units[i]);
    }
    standIn.startThreads();
    ASSERT_TRUE(waitFor([&] { return collector.lastIndex() == 149; }, 10000));
    standIn.stop();
    const auto frames = collector.frames();
    expectStrictlyIncreasing(frames);
    // Only the group that starts at the key frame 130 was decoded.
    EXPECT_GE(frames.front().index, 130);
}

}  // namespace
