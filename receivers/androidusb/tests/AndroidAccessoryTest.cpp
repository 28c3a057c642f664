// The Android USB accessory session against a simulated Android phone on the
// simulated USB bus: the accessory requests byte for byte, the switch and
// the reopen, the handshake, pictures that match FFmpeg's own decode, the
// AAC tone at the PCM hub and at SDL's disk output, the USB length rules on
// a live session, the debugging-mode refusal, the driver wait, and every
// way a session ends giving the phone back.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <SDL.h>
#include <gtest/gtest.h>

#include "media/audio/SpeakerLevels.h"
#include "media/audio/tests/ToneAnalysis.h"
#include "media/frames/OutputGeometry.h"
#include "media/pcmhub/SourcePcmHub.h"
#include "media/session/MediaNotifier.h"
#include "media/session/SessionFlags.h"
#include "media/tests/support/FrameCollector.h"
#include "media/tests/support/TestStreamMaker.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "platform/usb/UsbContext.h"
#include "receivers/androidusb/AndroidAccessory.h"
#include "receivers/androidwifi/AndroidSessionGeometry.h"
#include "receivers/castsource/CableConnection.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/castsource/CastViewInstance.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "tools/android_usb_sim/SimulatedAndroidPhone.h"

namespace {

using media::testing::FrameCollector;
using media::testing::waitFor;
using receivers::AndroidAccessory;
using tools::android::ControlRequest;
using tools::android::Script;
using tools::android::SimulatedAndroidPhone;
using Bytes = std::vector<std::uint8_t>;

constexpr int kWidth = 480;
constexpr int kHeight = 864;
constexpr int kFrames = 24;
constexpr int kFps = 24;
constexpr std::uint16_t kPhoneVendor = 0x04E8;
constexpr std::uint16_t kPhoneProduct = 0x6860;
constexpr char kAppUrl[] = "https://example.test/app.apk";
#if defined(__SANITIZE_THREAD__)
constexpr bool kCheckRate = false;
#else
constexpr bool kCheckRate = true;
#endif

QCoreApplication* ensureApp() {
    static int argc = 1;
    static char name[] = "AndroidAccessoryTest";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() != nullptr
                                       ? QCoreApplication::instance()
                                       : new QCoreApplication(argc, argv);
    return app;
}

double psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += d * d;
    }
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(n)));
}

Bytes annexB(const media::testing::EncodedStream& stream) {
    Bytes out;
    for (const auto& unit : stream.units) {
        out.insert(out.end(), unit.bytes.begin(), unit.bytes.end());
    }
    return out;
}

Bytes record(std::uint32_t type, std::int32_t length, Bytes payload = {}) {
    if (payload.empty() && length > 0) {
        payload.assign(static_cast<std::size_t>(length), 0);
    }
    Bytes out = tools::android::appRecord(type, payload, 1000);
    // The header claims `length`, whatever follows it.
    for (int i = 0; i < 4; ++i) {
        out[4 + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(length) >> (8 * i));
    }
    return out;
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

struct Media {
    tools::clip::Clip clip;
    std::vector<Bytes> reference;  // NV12 per painted index
    std::vector<Bytes> aac;        // ADTS frames of a 1 kHz tone
    bool ok = false;
};
Media* shared = nullptr;

class AndroidAccessoryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ensureApp();
        shared = new Media;
        media::testing::StreamRecipe recipe;
        recipe.width = kWidth;
        recipe.height = kHeight;
        recipe.frames = kFrames;
        recipe.gop = 12;
        recipe.fps = kFps;
        const auto stream = media::testing::makeStream(recipe);
        if (!stream.ok()) {
            return;
        }
        shared->clip = tools::clip::clipFromAnnexB(annexB(stream), kWidth, kHeight);
        // In this process: a child process would blind the thread sanitizer.
        shared->reference = media::testing::decodeToNv12(stream);
        const std::string dir = media::test::makeTempDir();
        // The receiver ignores AAC frames under 500 bytes: a rate that makes
        // them larger.
        if (!media::test::runCommand(
                "ffmpeg -v error -y -f lavfi -i sine=frequency=1000:sample_rate=44100:duration=3 "
                "-ac 2 -c:a aac -b:a 256k -f adts " +
                dir + "/tone.aac")) {
            return;
        }
        shared->aac = media::test::readAdtsFrames(dir + "/tone.aac");
        shared->ok = shared->clip.frames.size() == static_cast<std::size_t>(kFrames) &&
                     shared->reference.size() == static_cast<std::size_t>(kFrames) &&
                     shared->aac.size() > 100;
    }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(shared != nullptr && shared->ok) << "test media could not be made";
        ASSERT_TRUE(work.isValid());
        previousFolder = QDir::currentPath();
        // Driver packages go under the current folder.
        ASSERT_TRUE(QDir::setCurrent(work.path()));
        diskFile = work.path() + "/speaker.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);
        setenv("SDL_DISKAUDIOFILE", diskFile.toLocal8Bit().constData(), 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        media::processSpeakerLevels().volumePercent.store(100);
        media::processSpeakerLevels().outputAvailable.store(true);
        media::SourcePcmHub::instance().setConsumerEnabled(media::SourcePcmConsumer::RtmpAudio,
                                                           true);
        receivers::resetCastSource();
        media::castActive.store(false);
        receivers::castStopRequested.store(false);
        receivers::cableSessionPending.store(true);
        receivers::activeUsbVendorId.store(kPhoneVendor);
        receivers::activeUsbProductId.store(kPhoneProduct);
        receivers::libusbKWaitEnabled.store(true);
        receivers::libusbKDriverReady.store(false);
        media::resolutionTier.store(media::kTierSource);
        setAndroidAppDownloadUrl(QString::fromLatin1(kAppUrl));

        hub = std::make_unique<OzraIntermidate>();
        setOzraHub(hub.get());
        QObject::connect(hub.get(), &OzraIntermidate::startCastSig, hub.get(),
                         [this] { ++startCasts; });
        QObject::connect(hub.get(), &OzraIntermidate::connectTargetUsbFailSig, hub.get(),
                         [this](testDialogMsgCode code) { failCodes.push_back(code); });
        QObject::connect(hub.get(), &OzraIntermidate::popupNotificationSig, hub.get(),
                         [this](testDialogMsgCode code) { notices.push_back(code); });
        QObject::connect(hub.get(), &OzraIntermidate::changeAdbStatusSig, hub.get(),
                         [this] { ++adbReports; });
        QObject::connect(hub.get(), &OzraIntermidate::startCheckingLibusbKSig, hub.get(),
                         [this] { ++driverChecks; });
        notifier = std::make_unique<media::MediaNotifier>();
        media::MediaNotifier::install(notifier.get());
        receivers::setCastViewInstance(&collector, &collector);

        bus = std::make_shared<platform::usb::SimulatedUsbBus>(
            (work.path() + "/usb.sock").toStdString());
        std::string error;
        ASSERT_TRUE(bus->start(&error)) << error;
        setenv(platform::usb::kSimulatedBusVariable, bus->socketPath().c_str(), 1);
    }

    void TearDown() override {
        if (thread != nullptr) {
            receivers::castStopRequested.store(true);
            EXPECT_TRUE(waitSessionEnd(30000));
        }
        if (phone) {
            phone->stopStream();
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
        media::castActive.store(false);
        QDir::setCurrent(previousFolder);
    }

    Script script(int loops = 1) const {
        Script s;
        s.vendorId = kPhoneVendor;
        s.productId = kPhoneProduct;
        s.clip = shared->clip;
        s.fps = kFps;
        s.loops = loops;
        return s;
    }

    void plugIn(Script s) {
        phone = std::make_shared<SimulatedAndroidPhone>(bus, std::move(s));
        ASSERT_TRUE(bus->attach(phone));
    }

    // Starts a session the way the shell does: the worker built here, moved
    // to a thread of its own; worker and thread deleted when it finishes.
    void startSession(AndroidAccessory::Timing timing = {}) {
        auto* worker = new AndroidAccessory(nullptr, timing);
        accessory = worker;
        thread = new QThread();
        thread->setObjectName(QStringLiteral("aoa-usb"));
        worker->moveToThread(thread);
        QObject::connect(thread, &QThread::started, worker, &AndroidAccessory::receiveLoop);
        QObject::connect(worker, &AndroidAccessory::finishRevDataSig, thread, &QThread::quit);
        QObject::connect(worker, &AndroidAccessory::finishRevDataSig, &probe,
                         [this] { ++finishes; });
        QObject::connect(
            worker, &AndroidAccessory::finishRevDataSig, worker,
            [this, worker] {
                videoFrames = worker->stats().videoFrames.load();
                audioFrames = worker->stats().audioFrames.load();
                droppedFrames = worker->stats().droppedFrames.load();
            },
            Qt::DirectConnection);
        // The session is over once the worker is gone: its destructor stops
        // the session's threads and closes its sound device.
        QObject::connect(worker, &QObject::destroyed, &probe, [this] { sessionEnded = true; });
        QObject::connect(thread, &QThread::finished, worker, &QObject::deleteLater);
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        sessionEnded = false;
        thread->start();
    }

    bool waitSessionEnd(int boundMs) {
        const bool ended = waitFor(
            [&] {
                drainHub();
                return sessionEnded;
            },
            boundMs);
        if (ended) {
            thread = nullptr;
            accessory = nullptr;
        }
        return ended;
    }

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

    bool phoneReleased() const { return phone->openHandles() == 0 && !phone->interfaceClaimed(0); }

    QTemporaryDir work;
    QString previousFolder;
    QString diskFile;
    std::shared_ptr<platform::usb::SimulatedUsbBus> bus;
    std::shared_ptr<SimulatedAndroidPhone> phone;
    std::unique_ptr<OzraIntermidate> hub;
    std::unique_ptr<media::MediaNotifier> notifier;
    FrameCollector collector{true};
    QObject probe;
    QThread* thread = nullptr;
    AndroidAccessory* accessory = nullptr;
    bool sessionEnded = false;
    int startCasts = 0;
    int finishes = 0;
    int adbReports = 0;
    int driverChecks = 0;
    std::uint64_t videoFrames = 0;
    std::uint64_t audioFrames = 0;
    std::uint64_t droppedFrames = 0;
    std::vector<testDialogMsgCode> failCodes;
    std::vector<testDialogMsgCode> notices;
    std::vector<std::int16_t> hubSamples;
    int hubRate = 0;
};

TEST_F(AndroidAccessoryTest, CastsPictureAndSoundAndTheCloseGivesThePhoneBack) {
    Script s = script();
    s.audio = shared->aac;
    plugIn(s);
    startSession();
    ASSERT_TRUE(waitFor(
        [&] {
            drainHub();
            return phone->streamDone() && collector.lastIndex() == kFrames - 1;
        },
        60000))
        << "frames sent " << phone->framesSent() << ", last shown " << collector.lastIndex();
    EXPECT_EQ(phone->framesSent(), kFrames);
    EXPECT_EQ(startCasts, 1);
    EXPECT_EQ(receivers::currentCastSource.load(), receivers::CastSourceKind::AndroidCable);
    EXPECT_TRUE(receivers::castSessionActive.load());
    EXPECT_FALSE(receivers::cableSessionPending.load());
    // The phone says nothing more: the session waits until the user closes
    // the cast.
    EXPECT_FALSE(waitFor(
        [&] {
            drainHub();
            return sessionEnded;
        },
        300));
    receivers::castStopRequested.store(true);
    ASSERT_TRUE(waitSessionEnd(15000));
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(waitFor([&] { return phoneReleased(); }, 5000));
    EXPECT_EQ(phone->interfaceReleases(), 1);
    EXPECT_FALSE(receivers::libusbKDriverReady.load());

    // The accessory requests, byte for byte, made on the phone in its normal
    // mode; then it came back as 2D04 (accessory with audio).
    const auto z = [](const char* s) {
        Bytes b(s, s + std::strlen(s));
        b.push_back(0);
        return b;
    };
    const std::vector<ControlRequest> expected = {
        {0xC0, 51, 0, 0, {}},
        {0x40, 52, 0, 0, z("Orvanta")},
        {0x40, 52, 0, 1, z("Morvane Usb Casting")},
        {0x40, 52, 0, 2, z("morvane")},
        {0x40, 52, 0, 3, z("1.0")},
        {0x40, 52, 0, 4, z(kAppUrl)},
        {0x40, 52, 0, 5, z("666")},
        {0x40, 58, 1, 0, {}},
        {0x40, 53, 0, 0, {}},
    };
    EXPECT_EQ(phone->controlRequests(), expected);
    EXPECT_EQ(phone->accessoryProductId(), 0x2D04);
    EXPECT_EQ(phone->claims(), 1);
    // The bulk OUT endpoint is never written.
    EXPECT_EQ(phone->hostBulkOutBytes(), 0u);

    // Geometry of the session.
    const media::SourceGeometry g = collector.lastGeometry();
    EXPECT_EQ(g.sourceWidth, kWidth);
    EXPECT_EQ(g.sourceHeight, kHeight);
    EXPECT_EQ(g.standardWidth, 360);

    // Pictures: in order, up to the last one, each matching FFmpeg's decode.
    const auto frames = collector.frames();
    ASSERT_FALSE(frames.empty());
    int last = -1;
    double worst = 99.0;
    for (const auto& f : frames) {
        ASSERT_GT(f.index, last);
        last = f.index;
        ASSERT_EQ(f.width, kWidth);
        ASSERT_EQ(f.height, kHeight);
        worst = std::min(
            worst, psnr(f.nv12.data(), shared->reference[static_cast<std::size_t>(f.index)].data(),
                        f.nv12.size()));
    }
    EXPECT_EQ(last, kFrames - 1);
    if (kCheckRate) {
        EXPECT_GE(frames.size(), static_cast<std::size_t>(kFrames) * 3 / 4);
    }
    EXPECT_GT(worst, 40.0);
    EXPECT_EQ(videoFrames, static_cast<std::uint64_t>(kFrames));

    // Sound: the tone in the PCM hub and at the speaker.
    drainHub();
    EXPECT_GT(audioFrames, 30u);
    ASSERT_EQ(hubRate, 48000);
    ASSERT_GT(hubSamples.size(), 24000u);
    EXPECT_NEAR(media::test::leftChannelFrequency(hubSamples, 4800, 48000), 1000.0, 10.0);
    const std::vector<std::int16_t> played = media::test::readS16File(diskFile.toStdString());
    const std::size_t loud = media::test::firstLoudFrame(played, 2, 200);
    ASSERT_LT((loud + 12000) * 2, played.size()) << "no tone reached the speaker";
    // The speaker plays at the AAC rate; ffmpeg's sine is at an eighth of
    // full scale (RMS about 2900). The playback regulator may stretch the
    // sound by up to 2 % while it steers its fill on a busy machine.
    EXPECT_NEAR(media::test::loudWindowsFrequency(played, 44100, 1500.0), 1000.0, 25.0);
}

TEST_F(AndroidAccessoryTest, LengthsOutOfRangeAreSkippedAndTheStreamGoesOn) {
    // Records the phone sends after its handshake, before the pictures;
    // each whole record goes out in writes of 16384 bytes, and the reads
    // that do not start a record are not taken for one.
    Script s = script();
    s.extraRecords = {
        record(5, 399),     // audio under 500: ignored
        record(5, 500),     // the smallest audio taken
        record(5, 16368),   // the largest that fits one read
        record(5, 16369),   // not whole in one read: ignored
        record(5, 576000),  // not whole in one read: ignored
        record(5, 576001),  // too large: ignored
        record(3, 400),     // video of 500 bytes or less: ignored
        record(3, -7),      // negative length: ignored
        record(7, 40),      // unknown type: ignored
        record(4, 40,
               text(R"({"deviceWidth":1,"deviceHeight":1})")),  // no geometry while streaming
        record(1, 0),  // an empty SPS is stored as a bare start code...
        record(1, static_cast<std::int32_t>(shared->clip.sps.size()),
               shared->clip.sps),  // ...and replaced
    };
    plugIn(s);
    startSession();
    ASSERT_TRUE(waitFor([&] { return collector.lastIndex() == kFrames - 1; }, 60000))
        << "last shown " << collector.lastIndex();
    receivers::castStopRequested.store(true);
    ASSERT_TRUE(waitSessionEnd(15000));
    EXPECT_EQ(audioFrames, 2u);
    EXPECT_EQ(videoFrames, static_cast<std::uint64_t>(kFrames));
    EXPECT_EQ(startCasts, 1);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(waitFor([&] { return phoneReleased(); }, 5000));
}

TEST_F(AndroidAccessoryTest, SessionEndsCleanlyOnBadInputAndLostDevices) {
    struct Case {
        std::string name;
        std::function<void(Script&)> shape;
        bool userCloses;  // the session waits until the cast is closed
        std::vector<testDialogMsgCode> notices;
    };
    const std::vector<Case> cases = {
        {"a picture beyond 41472000 bytes",
         [](Script& s) { s.extraRecords = {record(3, 41472001, Bytes(100, 0))}; },
         false,
         {}},
        {"the phone vanishes in the middle of a picture",
         [](Script& s) { s.vanishAtFrame = 0; },
         false,
         {}},
        {"the phone stalls in the middle of a picture",
         [](Script& s) { s.stallAtFrame = 0; },
         true,
         {}},
        {"the screen size is not JSON",
         [](Script& s) { s.geometryJson = "{\"deviceWidth\":480,"; },
         false,
         {kMsgPhoneInfoUnreadable}},
        {"the phone never sends its handshake",
         [](Script& s) {
             s.skipHandshake = true;
             s.loops = 1;
         },
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        receivers::castStopRequested.store(false);
        receivers::resetCastSource();
        notices.clear();
        finishes = 0;
        Script s = script(0);
        c.shape(s);
        plugIn(s);
        startSession();
        if (c.userCloses) {
            ASSERT_TRUE(
                waitFor([&] { return phone->claims() == 1 && phone->streamDone(); }, 30000));
            // Nothing comes: the session waits, reading with its time-out.
            EXPECT_FALSE(waitFor([&] { return sessionEnded; }, 500));
            receivers::castStopRequested.store(true);
        }
        ASSERT_TRUE(waitSessionEnd(30000));
        EXPECT_EQ(finishes, 1);
        EXPECT_TRUE(receivers::castStopRequested.load());
        EXPECT_EQ(notices, c.notices);
        // The phone is given back (or it left by itself).
        EXPECT_TRUE(waitFor([&] { return phone->openHandles() == 0; }, 5000));
        EXPECT_FALSE(phone->interfaceClaimed(0));
        phone->stopStream();
        bus->detach(*phone);
        phone.reset();
    }
}

TEST_F(AndroidAccessoryTest, ScreenSizesOutsideTheUsbRangeAreSkipped) {
    struct Case {
        std::string json;
        bool taken;
    };
    const std::vector<Case> cases = {
        {R"({"deviceWidth":4096,"deviceHeight":4096})", true},
        {R"({"deviceWidth":4097,"deviceHeight":100})", false},
        {R"({"deviceWidth":4096,"deviceHeight":4097})", false},
        {R"({"deviceWidth":"480","deviceHeight":864})", false},
        {R"([480,864])", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        receivers::castStopRequested.store(false);
        Script s = script(0);
        s.geometryJson = c.json;
        // A valid size follows; a skipped one leaves the handshake waiting
        // for it.
        s.extraRecords = {
            tools::android::appRecord(4, text(R"({"deviceWidth":480,"deviceHeight":864})"), 0)};
        plugIn(s);
        startSession();
        ASSERT_TRUE(waitFor([&] { return accessory != nullptr && accessory->streaming(); }, 30000));
        EXPECT_EQ(receivers::sourceFrameWidth.load(), c.taken ? 4096 : 480);
        EXPECT_TRUE(waitFor([&] { return collector.frameCount() > 0; }, 30000));
        receivers::castStopRequested.store(true);
        ASSERT_TRUE(waitSessionEnd(15000));
        phone->stopStream();
        bus->detach(*phone);
        phone.reset();
    }
}

TEST_F(AndroidAccessoryTest, DebuggingModeIsRefusedWithCode28) {
    Script s = script();
    s.debugging = true;
    plugIn(s);
    startSession();
    ASSERT_TRUE(waitSessionEnd(30000));
    EXPECT_EQ(phone->accessoryProductId(), 0x2D05);
    EXPECT_EQ(failCodes, std::vector<testDialogMsgCode>{kMsgUsbDebuggingOn});
    EXPECT_EQ(adbReports, 1);
    EXPECT_EQ(startCasts, 0);
    EXPECT_EQ(phone->claims(), 0);
    EXPECT_EQ(receivers::currentCastSource.load(), receivers::CastSourceKind::None);
    EXPECT_TRUE(waitFor([&] { return phone->openHandles() == 0; }, 5000));
}

TEST_F(AndroidAccessoryTest, WaitsForTheDriverOfTheAccessoryMode) {
    // The accessory-mode device node is closed to the user until the shell's
    // driver check reports it ready.
    Script s = script();
    s.accessoryAccessDenied = true;
    plugIn(s);
    startSession();
    ASSERT_TRUE(waitFor([&] { return driverChecks == 1; }, 30000));
    // The installation left its package, named by the phone's ids.
    ASSERT_TRUE(waitFor(
        [&] {
            return QFile::exists(work.path() +
                                 "/ozra_libK_driver/VID_18D1_PID_2D04/VID_18D1_PID_2D04.inf");
        },
        15000));
    phone->grantAccess();
    receivers::libusbKDriverReady.store(true);
    ASSERT_TRUE(waitFor([&] { return collector.lastIndex() == kFrames - 1; }, 60000));
    EXPECT_FALSE(receivers::libusbKWaitEnabled.load());
    EXPECT_EQ(startCasts, 1);
    receivers::castStopRequested.store(true);
    ASSERT_TRUE(waitSessionEnd(15000));
}

TEST_F(AndroidAccessoryTest, DriverWaitTimesOutAndTheSessionEnds) {
    Script s = script();
    s.accessoryAccessDenied = true;
    plugIn(s);
    AndroidAccessory::Timing timing;
    timing.driverWait = std::chrono::milliseconds(1000);
    startSession(timing);
    ASSERT_TRUE(waitSessionEnd(30000));
    EXPECT_EQ(driverChecks, 1);
    EXPECT_FALSE(receivers::libusbKWaitEnabled.load());
    EXPECT_EQ(startCasts, 0);
    EXPECT_TRUE(receivers::castStopRequested.load());
    EXPECT_GT(phone->refusedOpens(), 0);
}

}  // namespace
