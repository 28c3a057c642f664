// The iPhone cable session against a simulated iPhone on the simulated USB
// bus: the phone is switched into its screen-capture configuration, the
// protocol is answered byte for byte, the clip's pictures reach the cast
// view matching FFmpeg's own decode, the PCM reaches the audio decoder, the
// PCM hub and SDL's disk output, a rotation swaps the tiers, and every way
// the session ends gives the phone back (interface released, device
// closed).

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <SDL.h>
#include <gtest/gtest.h>

#include "media/audio/SpeakerLevels.h"
#include "media/audio/tests/ToneAnalysis.h"
#include "media/frames/OutputGeometry.h"
#include "media/pcmhub/SourcePcmHub.h"
#include "media/session/MediaNotifier.h"
#include "media/tests/support/FrameCollector.h"
#include "media/tests/support/TestStreamMaker.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "platform/usb/UsbContext.h"
#include "receivers/applecable/AppleCableStreamState.h"
#include "receivers/applecable/apple_cable_manager.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/castsource/CastViewInstance.h"
#include "receivers/qtcapture/QtMessages.h"
#include "receivers/qtcapture/tests/GoldenPackets.h"
#include "shell/hub/OzraIntermidate.h"
#include "tools/iphone_sim/SimulatedIphone.h"

namespace {

using media::testing::FrameCollector;
using media::testing::waitFor;
using tools::iphone::Script;
using tools::iphone::SimulatedIphone;
namespace golden = receivers::qtcapture::golden;
using Bytes = std::vector<std::uint8_t>;

// The upright clip's size; the rotated clip uses the same two numbers swapped. 24 pictures at 24
// per second make one pass of the clip last one second.
constexpr int kWidth = 480;
constexpr int kHeight = 864;
constexpr int kFrames = 24;
constexpr int kFps = 24;
// The upright clip's painted indices run from 0 to 23, so an index of 100 or more proves that a
// picture came from the rotated clip.
constexpr int kRotatedFirstIndex = 100;
#if defined(__SANITIZE_THREAD__)
// Thread sanitizer builds run much slower, so the share of pictures that reach the view is not
// checked there.
constexpr bool kCheckRate = false;
#else
constexpr bool kCheckRate = true;
#endif

// argc and argv are static because QCoreApplication keeps referring to them for as long as it
// lives. The object is never deleted, so it serves the whole test run.
QCoreApplication* ensureApp() {
    static int argc = 1;
    static char name[] = "AppleCableSessionTest";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() != nullptr
                                       ? QCoreApplication::instance()
                                       : new QCoreApplication(argc, argv);
    return app;
}

// Peak signal-to-noise ratio of two 8-bit buffers in dB, higher being closer: a mean squared error
// of 1 gives about 48 and one of 6.5 about 40. Equal buffers have no error to divide by and return
// 99.
double psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += d * d;
    }
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(n)));
}

// Joins the units in order and adds nothing between them, so they must already carry their start
// codes.
Bytes annexB(const media::testing::EncodedStream& stream) {
    Bytes out;
    for (const auto& unit : stream.units) {
        out.insert(out.end(), unit.bytes.begin(), unit.bytes.end());
    }
    return out;
}

// Made once for the suite and only read by the tests. ok stays false unless each step of the
// preparation succeeded, and SetUp() refuses to run a test without it.
struct Clips {
    tools::iphone::Clip clip;
    tools::iphone::Clip rotated;
    std::vector<Bytes> reference;  // NV12 per painted index
    bool ok = false;
};
Clips* clips = nullptr;

// Gives each test a fresh simulated bus, hub, notifier and audio output, all in place before a
// session starts. A test calls plugIn(), then startSession(), and finishes with waitSessionEnd().
// Session threads reach the test through process-wide objects, so TearDown() must end the session
// before it takes those away.
class AppleCableSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ensureApp();
        clips = new Clips;
        media::testing::StreamRecipe recipe;
        recipe.width = kWidth;
        recipe.height = kHeight;
        recipe.frames = kFrames;
        recipe.gop = 12;
        recipe.fps = kFps;
        const auto stream = media::testing::makeStream(recipe);
        // The recipe is reused, so picture count, GOP and rate stay the same and only the swapped
        // size and the first index differ.
        recipe.width = kHeight;
        recipe.height = kWidth;
        recipe.firstIndex = kRotatedFirstIndex;
        const auto rotated = media::testing::makeStream(recipe);
        if (!stream.ok() || !rotated.ok()) {
            return;
        }
        clips->clip = tools::iphone::clipFromAnnexB(annexB(stream), kWidth, kHeight);
        clips->rotated = tools::iphone::clipFromAnnexB(annexB(rotated), kHeight, kWidth);
        // In this process: a child process would blind the thread sanitizer.
        clips->reference = media::testing::decodeToNv12(stream);
        clips->ok = clips->clip.frames.size() == static_cast<std::size_t>(kFrames) &&
                    clips->reference.size() == static_cast<std::size_t>(kFrames) &&
                    !clips->rotated.empty();
    }
    static void TearDownTestSuite() {
        delete clips;
        clips = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(clips != nullptr && clips->ok) << "test clips could not be made";
        ASSERT_TRUE(work.isValid());
        // Process id and test name together keep the namespace distinct between tests and between
        // test processes running side by side.
        setenv("OZRA_IPC_NAMESPACE",
               ("acable" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())
                   .c_str(),
               1);
        diskFile = work.path() + "/speaker.raw";
        // The SDL variables have to be set before SDL_InitSubSystem(), which picks the driver. The
        // disk driver writes the samples to a file that the test reads back.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        // The disk driver sleeps this many milliseconds per device period,
        // which is 25 ms (1200 frames) for the cable's sound.
        setenv("SDL_DISKAUDIODELAY", "25", 1);
        setenv("SDL_DISKAUDIOFILE", diskFile.toLocal8Bit().constData(), 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        media::processSpeakerLevels().volumePercent.store(100);
        media::processSpeakerLevels().outputAvailable.store(true);
        // drainHub() reads as this consumer, and TearDown() switches it off again.
        media::SourcePcmHub::instance().setConsumerEnabled(media::SourcePcmConsumer::RtmpAudio,
                                                           true);
        // These values are process-wide and outlive a test. A stop flag left up by the previous
        // session would end the next reader before its first read.
        receivers::resetCastSource();
        receivers::castStopRequested.store(false);
        media::resolutionTier.store(media::kTierSource);

        hub = std::make_unique<OzraIntermidate>();
        setOzraHub(hub.get());
        // With the hub as context object, a signal from another thread is queued to this one, so
        // startCasts needs no lock but does need this thread's events to be processed.
        QObject::connect(hub.get(), &OzraIntermidate::startCastSig, hub.get(),
                         [this] { ++startCasts; });
        notifier = std::make_unique<media::MediaNotifier>();
        media::MediaNotifier::install(notifier.get());
        // The direct connection hands over pictures on the emitting thread, so collecting them
        // does not depend on this thread's event loop.
        QObject::connect(notifier.get(), &media::MediaNotifier::renderAppleVideoSig, &collector,
                         &FrameCollector::onAppleFrame, Qt::DirectConnection);
        receivers::setCastViewInstance(&collector, &collector);

        busPath = work.path() + "/usb.sock";
        bus = std::make_shared<platform::usb::SimulatedUsbBus>(busPath.toStdString());
        std::string error;
        ASSERT_TRUE(bus->start(&error)) << error;
        setenv(platform::usb::kSimulatedBusVariable, busPath.toLocal8Bit().constData(), 1);
    }

    // A thread pointer that is still set means the test left early with its session running. The
    // stop flag ends that session first, because its threads still use the bus, the hub and the
    // notifier released below.
    void TearDown() override {
        if (thread != nullptr) {
            receivers::castStopRequested.store(true);
            waitSessionEnd(30000);
        }
        if (phone) {
            bus->detach(*phone);
        }
        bus->stop();
        unsetenv(platform::usb::kSimulatedBusVariable);
        receivers::setCastViewInstance(nullptr, nullptr);
        media::MediaNotifier::install(nullptr);
        notifier.reset();
        setOzraHub(nullptr);
        hub.reset();
        media::SourcePcmHub::instance().setConsumerEnabled(media::SourcePcmConsumer::RtmpAudio,
                                                           false);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        receivers::resetCastSource();
    }

    // The tests that pass 0 loops cut the conversation short themselves and do not wait for
    // conversationDone().
    Script script(int loops = 1) const {
        Script s;
        s.clip = clips->clip;
        s.fps = kFps;
        s.loops = loops;
        return s;
    }

    // The phone stays in a member after it is detached, so its counters and recorded packets can
    // still be checked.
    void plugIn(Script s) {
        phone = std::make_shared<SimulatedIphone>(bus, std::move(s));
        ASSERT_TRUE(bus->attach(phone));
    }

    // Starts a session the way the shell does: a manager without parent on
    // a thread of its own, both deleted when the thread finishes.
    apple_cable_manager* startSession(std::string companion = {}) {
        auto* manager = new apple_cable_manager(nullptr, std::move(companion));
        thread = new QThread();
        thread->setObjectName(QStringLiteral("acable-session"));
        // Works only because the manager has no parent; Qt refuses to move an object that has one.
        manager->moveToThread(thread);
        QObject::connect(thread, &QThread::started, manager, &apple_cable_manager::startSession);
        // The QThread object lives on the test's thread, so an automatic connection would queue
        // quit() there. The direct one calls it at once from the manager's thread, which is
        // allowed because quit() is thread-safe.
        QObject::connect(manager, &apple_cable_manager::finishSig, thread, &QThread::quit,
                         Qt::DirectConnection);
        // Queued to the test's thread, so sessionEnded is only touched there. It is connected
        // ahead of the thread's deleteLater, so the flag is set before the thread object goes
        // away.
        QObject::connect(thread, &QThread::finished, thread, [this] { sessionEnded = true; });
        QObject::connect(thread, &QThread::finished, manager, &QObject::deleteLater);
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        sessionEnded = false;
        thread->start();
        return manager;
    }

    // Keeps emptying the PCM hub while it waits, so sound that arrives during the shutdown is
    // collected as well. Returns false when the bound passes; thread then stays set and TearDown()
    // tries again.
    bool waitSessionEnd(int boundMs) {
        const bool ended = waitFor(
            [&] {
                drainHub();
                return sessionEnded;
            },
            boundMs);
        if (ended) {
            // Let the finished thread's deferred deletions run.
            waitFor([&] { return false; }, 50);
            // The thread object has deleted itself by now, so the pointer must not be used again.
            thread = nullptr;
        }
        return ended;
    }

    // Reads until the hub has no block left. Only the filled part of a block is kept: 1200 stereo
    // frames add 2400 samples. hubRate holds the rate of the latest block.
    void drainHub() {
        std::vector<std::int16_t> block(media::kSourcePcmBlockSamples);
        media::SourcePcmBlockHeader header;
        while (media::SourcePcmHub::instance().read(media::SourcePcmConsumer::RtmpAudio,
                                                    block.data(), block.size(), &header)) {
            hubRate = header.sampleRate;
            hubSamples.insert(
                hubSamples.end(), block.begin(),
                block.begin() + static_cast<std::ptrdiff_t>(header.frames * header.channels));
        }
    }

    // Waits for the last handle to close before it looks at the counters. They must be exactly 1:
    // 0 would mean the phone was kept, 2 that it was given back twice.
    void expectPhoneReleased() {
        EXPECT_TRUE(waitFor([&] { return phone->openHandles() == 0; }, 5000));
        EXPECT_EQ(phone->interfaceReleases(), 1);
        EXPECT_EQ(phone->closes(), 1);
        EXPECT_FALSE(phone->interfaceClaimed(SimulatedIphone::kScreenCaptureInterface));
    }

    QTemporaryDir work;
    QString diskFile;
    QString busPath;
    std::shared_ptr<platform::usb::SimulatedUsbBus> bus;
    std::shared_ptr<SimulatedIphone> phone;
    std::unique_ptr<OzraIntermidate> hub;
    std::unique_ptr<media::MediaNotifier> notifier;
    FrameCollector collector{true};
    // Set from startSession() until waitSessionEnd() has seen the end; null otherwise.
    QThread* thread = nullptr;
    bool sessionEnded = false;
    int startCasts = 0;
    std::vector<std::int16_t> hubSamples;
    int hubRate = 0;
};

// Plays one pass of the clip with a tone through the whole chain, then lets the phone fall silent.
// The checks wait until the session is over, when the recorded packets, pictures and sound no
// longer change.
TEST_F(AppleCableSessionTest, CastsPictureAndSoundAndEndsAfterSilence) {
    Script s = script();
    s.pcm = tools::iphone::pcmTone(1000.0, 1.0);
    plugIn(s);
    startSession();
    ASSERT_TRUE(waitFor(
        [&] {
            drainHub();
            return phone->conversationDone();
        },
        60000))
        << phone->failure();
    EXPECT_EQ(phone->failure(), "");
    EXPECT_EQ(phone->framesSent(), kFrames);
    // Five seconds without data end the session, and the phone is given back.
    ASSERT_TRUE(waitSessionEnd(30000));
    expectPhoneReleased();
    EXPECT_EQ(startCasts, 1);
    EXPECT_EQ(apple_cable_manager::liveInstance(), nullptr);

    // The answers, byte for byte.
    const auto& ids = phone->syncIds();
    const std::vector<Bytes> packets = phone->hostPackets();
    // Eleven answers belong to the setup: the eight listed below, then time, audio format and one
    // more reply. What follows them belongs to the stream.
    ASSERT_GE(packets.size(), 11u);
    // The expected values are computed from the phone's own clock ids, since several answers
    // return an id with a fixed offset, such as the clok clock plus 0x10000.
    const Bytes expected[] = {
        golden::ping(),
        golden::hpd1(),
        golden::reply28(SimulatedIphone::correlation(1), ids.cwpaClock + 1000),
        golden::hpd1(),
        golden::hpa1(ids.cwpaClock),
        golden::need(ids.cvrpClock),
        golden::reply28(SimulatedIphone::correlation(2), ids.cwpaClock + 0x1000AF),
        golden::reply28(SimulatedIphone::correlation(3), ids.clokClock + 0x10000),
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(packets[i], expected[i]) << "host packet " << i;
    }
    // time: the clok clock's elapsed nanoseconds, timescale 1e9, flags 1.
    const Bytes timeGolden = golden::replyTime(SimulatedIphone::correlation(4), 0);
    // Bytes 20 to 27 carry the elapsed time, which differs from run to run. The bytes around them
    // are compared exactly, and the value itself only has to lie between 0 and 60 s.
    ASSERT_EQ(packets[8].size(), timeGolden.size());
    EXPECT_TRUE(std::equal(timeGolden.begin(), timeGolden.begin() + 20, packets[8].begin()));
    EXPECT_TRUE(std::equal(timeGolden.begin() + 28, timeGolden.end(), packets[8].begin() + 28));
    std::int64_t elapsed = 0;
    std::memcpy(&elapsed, packets[8].data() + 20, 8);
    EXPECT_GE(elapsed, 0);
    EXPECT_LT(elapsed, 60000000000);
    EXPECT_EQ(packets[9], golden::replyAfmt(SimulatedIphone::correlation(5)));
    EXPECT_EQ(packets[10], golden::reply24(SimulatedIphone::correlation(6)));
    // The stream: one need per picture, a skew answer per second of video,
    // and the stop answer last.
    int needs = 0;
    // Leaves out the last packet, the stop answer, which is checked after the loop. Whatever is
    // not a need must be a 28-byte skew answer with a positive double at offset 20.
    for (std::size_t i = 11; i + 1 < packets.size(); ++i) {
        if (packets[i] == golden::need(ids.cvrpClock)) {
            ++needs;
            continue;
        }
        ASSERT_EQ(packets[i].size(), 28u) << "host packet " << i;
        double skew = 0;
        std::memcpy(&skew, packets[i].data() + 20, 8);
        EXPECT_TRUE(std::isfinite(skew) && skew > 0) << skew;
    }
    // The need sent during setup is packet 5, before this loop starts, so the 24 counted here are
    // those answering the 24 pictures.
    EXPECT_EQ(needs, kFrames);
    // Setup used up correlations 1 to 6 and each skew request takes the next one. With one skew
    // reply the stop request therefore has correlation 8.
    EXPECT_EQ(packets.back(), golden::reply24(SimulatedIphone::correlation(
                                  7 + static_cast<int>(phone->skewReplies().size()))));

    // Pictures: in order, up to the last one, each matching FFmpeg's decode.
    const auto frames = collector.frames();
    ASSERT_FALSE(frames.empty());
    int last = -1;
    double worst = 99.0;
    for (const auto& f : frames) {
        // Strictly rising indices allow dropped pictures but neither repeated nor reordered ones.
        // The index also selects the reference picture to compare with.
        ASSERT_GT(f.index, last);
        last = f.index;
        ASSERT_EQ(f.width, kWidth);
        ASSERT_EQ(f.height, kHeight);
        worst = std::min(
            worst, psnr(f.nv12.data(), clips->reference[static_cast<std::size_t>(f.index)].data(),
                        f.nv12.size()));
    }
    EXPECT_EQ(last, kFrames - 1);
    if (kCheckRate) {
        // At least 18 of the 24 pictures have to arrive.
        EXPECT_GE(frames.size(), static_cast<std::size_t>(kFrames) * 3 / 4);
    }
    EXPECT_GT(worst, 40.0);

    // Sound: the tone in the PCM hub and at the speaker.
    drainHub();
    ASSERT_EQ(hubRate, 48000);
    ASSERT_GT(hubSamples.size(), 48000u);
    EXPECT_NEAR(media::test::leftChannelFrequency(hubSamples, 4800, 48000), 1000.0, 10.0);
    const std::vector<std::int16_t> played = media::test::readS16File(diskFile.toStdString());
    // Half a second of stereo at 48 kHz, 24000 frames, must follow the first loud frame.
    const std::size_t loud = media::test::firstLoudFrame(played, 2, 200);
    ASSERT_LT((loud + 24000) * 2, played.size()) << "no tone reached the speaker";
    // The pitch of the windows that played (a loaded machine may drop some).
    EXPECT_NEAR(media::test::loudWindowsFrequency(played, 48000, 3000.0), 1000.0, 10.0);
}

// Switches the phone to the rotated clip in the middle of the cast and compares the geometry on
// both sides of the change. The KeepAlive ending and the zero loops leave it to the test to end
// the session.
TEST_F(AppleCableSessionTest, RotationSwapsTheTiers) {
    Script s = script(0);
    s.rotatedClip = clips->rotated;
    s.rotateAfterFrame = 12;
    s.ending = Script::Ending::KeepAlive;
    plugIn(s);
    startSession();
    // An index below 50 can only come from the upright clip, so the geometry read next is the one
    // before the rotation.
    ASSERT_TRUE(
        waitFor([&] { return collector.lastIndex() >= 0 && collector.lastIndex() < 50; }, 30000))
        << phone->failure();
    ASSERT_TRUE(waitFor([&] { return media::frameIsLandscape.load() == false; }, 30000));
    const media::SourceGeometry before = collector.lastGeometry();
    EXPECT_LT(before.sourceWidth, before.sourceHeight);
    // After the rotated descriptor: pictures of the other clip, tiers swapped.
    ASSERT_TRUE(waitFor([&] { return collector.lastIndex() >= kRotatedFirstIndex + 3; }, 30000))
        << phone->failure();
    const media::SourceGeometry after = collector.lastGeometry();
    EXPECT_EQ(after.sourceWidth, before.sourceHeight);
    EXPECT_EQ(after.sourceHeight, before.sourceWidth);
    EXPECT_GT(after.highWidth, after.highHeight);
    EXPECT_TRUE(media::frameIsLandscape.load());
    EXPECT_GT(media::outputGeometry[media::kOutputWidth].load(),
              media::outputGeometry[media::kOutputHeight].load());
    // The rotated descriptor's parameter sets were published too, without a
    // second cast start.
    EXPECT_EQ(receivers::appleCableParameterSetCount.load(), 2u);
    EXPECT_TRUE(receivers::appleCableStreamReconfigured.load());
    EXPECT_EQ(startCasts, 1);
    const auto frames = collector.frames();
    EXPECT_EQ(frames.back().width, kHeight);
    EXPECT_EQ(frames.back().height, kWidth);
    // Unplugging ends the session.
    phone->stopConversation();
    bus->detach(*phone);
    ASSERT_TRUE(waitSessionEnd(15000));
}

TEST_F(AppleCableSessionTest, BytesOfAReadThatTimedOutAreKept) {
    // The phone's clok request arrives in two parts 400 ms apart, inside one
    // USB transfer: the host's 250 ms read returns the first part with its
    // time-out, and the framing needs those bytes.
    Script s = script();
    s.splitPacket = 3;
    s.ending = Script::Ending::Unplug;
    plugIn(s);
    startSession();
    ASSERT_TRUE(waitFor([&] { return phone->conversationDone(); }, 60000));
    EXPECT_EQ(phone->failure(), "");
    const auto packets = phone->hostPackets();
    ASSERT_GE(packets.size(), 8u);
    // This is the answer to the clok request, so it shows that both parts were framed as one
    // packet. Had the first part been lost, the dispatcher would have taken later bytes for a
    // length word.
    EXPECT_EQ(packets[7], golden::reply28(SimulatedIphone::correlation(3),
                                          phone->syncIds().clokClock + 0x10000));
    EXPECT_EQ(phone->framesSent(), kFrames);
    ASSERT_TRUE(waitSessionEnd(15000));
}

TEST_F(AppleCableSessionTest, AWriteThatCannotFinishEndsTheSession) {
    plugIn(script(0));
    startSession();
    // Twelve packets are one more than the setup needs, so the stream is running when the phone
    // stops taking data.
    ASSERT_TRUE(waitFor([&] { return phone->hostPackets().size() >= 12; }, 30000))
        << phone->failure();
    // The phone stops taking data: the next answer runs into its time-out.
    phone->holdBulkOut(true);
    ASSERT_TRUE(waitSessionEnd(20000));
    // The dispatcher raises this flag when handlePacket() reports a failed reply, which also stops
    // the reader although the phone could still send.
    EXPECT_TRUE(receivers::castStopRequested.load());
    expectPhoneReleased();
    phone->holdBulkOut(false);
}

TEST_F(AppleCableSessionTest, ASecondManagerStaysInertWhileOneLives) {
    plugIn(script(0));
    apple_cable_manager* first = startSession();
    ASSERT_TRUE(waitFor([&] { return collector.frameCount() >= 3; }, 30000)) << phone->failure();
    EXPECT_EQ(apple_cable_manager::liveInstance(), first);
    {
        // Needs no thread of its own: without the claim startSession() opens nothing and finishes
        // before it returns. The scope destroys this manager early, so the checks below also show
        // that its destructor leaves the first one's claim alone.
        apple_cable_manager second;
        EXPECT_FALSE(second.ownsLiveClaim());
        second.startSession();
        EXPECT_TRUE(second.sessionFinished());
    }
    // The live session goes on.
    const std::size_t seen = collector.frameCount();
    EXPECT_TRUE(waitFor([&] { return collector.frameCount() > seen + 2; }, 10000));
    EXPECT_EQ(apple_cable_manager::liveInstance(), first);
    phone->stopConversation();
    bus->detach(*phone);
    ASSERT_TRUE(waitSessionEnd(15000));
}

TEST_F(AppleCableSessionTest, CompanionRaisesItsFlagAndEndsWithTheSession) {
    // The probe program has to sit in the same directory as the test binary.
    const QString probe = QCoreApplication::applicationDirPath() + "/apple_cable_companion_probe";
    ASSERT_TRUE(QFile::exists(probe));
    const QString pidFile = work.path() + "/companion.pid";
    // Has to be set before the session starts the companion, which inherits the environment.
    setenv("OZRA_COMPANION_PID_FILE", pidFile.toLocal8Bit().constData(), 1);
    plugIn(script(0));
    startSession(probe.toStdString());
    // The companion is started before the phone is opened, so once pictures arrive its pid file
    // can be read.
    ASSERT_TRUE(waitFor([&] { return collector.frameCount() >= 3; }, 30000)) << phone->failure();
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t pid = static_cast<pid_t>(file.readAll().trimmed().toInt());
    ASSERT_GT(pid, 0);
    // Signal 0 delivers nothing and only tests whether the pid exists. An ended child that nobody
    // has waited for still counts as existing, so the failure awaited at the end of the test also
    // requires it to be reaped.
    EXPECT_EQ(::kill(pid, 0), 0);
    phone->stopConversation();
    bus->detach(*phone);
    ASSERT_TRUE(waitSessionEnd(15000));
    // Ended and reaped.
    EXPECT_TRUE(waitFor([&] { return ::kill(pid, 0) != 0; }, 5000));
    unsetenv("OZRA_COMPANION_PID_FILE");
}

}  // namespace
