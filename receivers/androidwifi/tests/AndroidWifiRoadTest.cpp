// The Android Wi-Fi road end to end on loopback: the phone-app simulator
// casts an FFmpeg-made clip to the two servers; pictures go through the
// session's transformer and decoder into the frame exchange (taken by a
// stand-in for the cast view), sound through the audio pipeline to SDL's disk
// output and the PCM hub. Also the stream rules (garbage, stalls, a second
// phone, rotation, bad geometry) and bad input on raw sockets.

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <SDL.h>
#include <gtest/gtest.h>

#include "media/audio/SpeakerLevels.h"
#include "media/audio/tests/ToneAnalysis.h"
#include "media/frames/OutputGeometry.h"
#include "media/pcmhub/SourcePcmHub.h"
#include "media/session/MediaNotifier.h"
#include "media/tests/support/FrameCollector.h"
#include "media/tests/support/TestProcess.h"
#include "media/tests/support/TestStreamMaker.h"
#include "receivers/androidwifi/AndroidSessionGeometry.h"
#include "receivers/androidwifi/OzraAudioTcpServer.h"
#include "receivers/androidwifi/OzraVideoTcpServer.h"
#include "receivers/castsource/AndroidWifiCastClaim.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/castsource/CastViewInstance.h"
#include "receivers/framing/AndroidCastPacket.h"
#include "shell/hub/OzraIntermidate.h"

namespace {

using media::testing::FrameCollector;
using media::testing::waitFor;

constexpr int kWidth = 1080;
constexpr int kHeight = 2340;
constexpr int kFrames = 24;
constexpr int kGop = 12;
// Under a sanitizer decoding runs several times slower and the transformer's
// catch-up drops frames (as it should on a slow machine); order and content
// are still checked.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool kCheckRate = false;
#else
constexpr bool kCheckRate = true;
#endif

QCoreApplication* ensureApp() {
    static int argc = 1;
    static char name[] = "AndroidWifiRoadTest";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() != nullptr
                                       ? QCoreApplication::instance()
                                       : new QCoreApplication(argc, argv);
    // Loopback peers only: no system proxy lookup.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    return app;
}

bool run(const QString& program, const QStringList& args) {
    std::vector<std::string> argv = {program.toStdString()};
    for (const QString& arg : args) {
        argv.push_back(arg.toStdString());
    }
    return media::testing::runTestProgram(argv, 120000) == 0;
}

double psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += d * d;
    }
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(n)));
}

struct Clips {
    QTemporaryDir dir;
    QString video;
    QString audio;
    std::vector<std::vector<std::uint8_t>> reference;  // NV12 per painted index
    bool ok = false;
};
Clips* clips = nullptr;

class AndroidWifiRoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ensureApp();
        clips = new Clips;
        media::testing::StreamRecipe recipe;
        recipe.width = kWidth;
        recipe.height = kHeight;
        recipe.frames = kFrames;
        recipe.gop = kGop;
        const auto stream = media::testing::makeStream(recipe);
        if (!stream.ok()) {
            return;
        }
        clips->video = clips->dir.path() + "/clip.h264";
        clips->audio = clips->dir.path() + "/tone.aac";
        const QString ref = clips->dir.path() + "/ref.nv12";
        if (!media::testing::writeElementaryStream(stream, clips->video.toStdString()) ||
            !run("ffmpeg", {"-v", "error", "-y", "-threads", "1", "-i", clips->video, "-f",
                            "rawvideo", "-pix_fmt", "nv12", ref}) ||
            !run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                            "sine=frequency=1000:sample_rate=44100:duration=2", "-ac", "2", "-c:a",
                            "aac", "-b:a", "128k", clips->audio})) {
            return;
        }
        std::ifstream file(ref.toStdString(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                              std::istreambuf_iterator<char>());
        const std::size_t frameSize = static_cast<std::size_t>(kWidth) * kHeight * 3 / 2;
        for (std::size_t off = 0; off + frameSize <= bytes.size(); off += frameSize) {
            clips->reference.emplace_back(
                bytes.begin() + static_cast<std::ptrdiff_t>(off),
                bytes.begin() + static_cast<std::ptrdiff_t>(off + frameSize));
        }
        clips->ok = clips->reference.size() == static_cast<std::size_t>(kFrames);
    }
    static void TearDownTestSuite() {
        delete clips;
        clips = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(clips != nullptr && clips->ok) << "test clips could not be made";
        ASSERT_TRUE(work.isValid());
        diskFile = work.path() + "/speaker.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        // The disk driver sleeps whole milliseconds per device period; the
        // 5 ms period of the cast sound would otherwise be drained 25% fast.
        setenv("SDL_DISKAUDIODELAY", "5", 1);
        setenv("SDL_DISKAUDIOFILE", diskFile.toLocal8Bit().constData(), 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        media::processSpeakerLevels().volumePercent.store(100);
        media::processSpeakerLevels().outputAvailable.store(true);
        media::SourcePcmHub::instance().setConsumerEnabled(media::SourcePcmConsumer::RtmpAudio,
                                                           true);
        receivers::resetCastSource();
        receivers::castStopRequested.store(false);
        media::resolutionTier.store(media::kTierSource);

        hub = std::make_unique<OzraIntermidate>();
        setOzraHub(hub.get());
        QObject::connect(hub.get(), &OzraIntermidate::startCastSig, hub.get(),
                         [this] { ++startCasts; });
        QObject::connect(hub.get(), &OzraIntermidate::alreadyHasCastSig, hub.get(),
                         [this](int) { ++alreadyHasCast; });
        // The shell's answer to the end of a cast: the cast-session reset.
        QObject::connect(hub.get(), &OzraIntermidate::stopCastSig, hub.get(), [this] {
            ++stopCasts;
            receivers::resetCastSource();
        });
        notifier = std::make_unique<media::MediaNotifier>();
        media::MediaNotifier::install(notifier.get());
        QObject::connect(notifier.get(), &media::MediaNotifier::renderAppleVideoSig, &collector,
                         &FrameCollector::onAppleFrame, Qt::DirectConnection);
        receivers::setCastViewInstance(&collector, &collector);

        video = std::make_unique<receivers::OzraVideoTcpServer>(nullptr, 0);
        audio = std::make_unique<receivers::OzraAudioTcpServer>(nullptr, 0);
        ASSERT_TRUE(video->isListening());
        ASSERT_TRUE(audio->isListening());
    }

    void TearDown() override {
        if (video) {
            video->closeServer();
        }
        if (audio) {
            audio->closeServer();
        }
        // Let the connection threads' deferred deletions run.
        waitFor([&] { return false; }, 50);
        video.reset();
        audio.reset();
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

    // Runs the simulator against the test's servers; its JSON summary. With
    // `holdUntilShown`, the phone keeps its connections open after its last
    // record until the view showed that frame (its disconnect ends the
    // session at once), however slow the decoder is. With `frameDone`, the
    // phone sends its frames one at a time: frame i + 1 once frameDone(i)
    // holds, so the receiver never has more than one frame in hand.
    QJsonObject cast(QStringList extra, bool withAudio = false, int holdUntilShown = -1,
                     const std::function<bool(int)>& frameDone = {}) {
        QStringList args = {QCoreApplication::applicationDirPath() + "/phone_sim.py",
                            "--video-port",
                            QString::number(video->serverPort()),
                            "--audio-port",
                            QString::number(audio->serverPort()),
                            "--video",
                            clips->video,
                            "--width",
                            QString::number(kWidth),
                            "--height",
                            QString::number(kHeight)};
        if (withAudio) {
            args << "--audio" << clips->audio;
        }
        if (frameDone) {
            args << "--step-stdin";
        }
        if (holdUntilShown >= 0) {
            args << "--hold-until-stdin-closes";
        } else if (!kCheckRate) {
            // The phone's disconnect ends the session at once; a slow decoder
            // gets the time to show the last frame first.
            args << "--hold-ms"
                 << "3000";
        }
        args << extra;
        std::vector<std::string> argv = {"python3"};
        for (const QString& arg : args) {
            argv.push_back(arg.toStdString());
        }
        // Started with fork and exec: see TestProcess.
        media::testing::TestProcess sim(argv, holdUntilShown >= 0 || frameDone);
        EXPECT_TRUE(sim.started());
        bool released = holdUntilShown < 0;
        int handedOut = 0;  // the newest frame the phone was let send
        const bool finished = waitFor(
            [&] {
                drainHub();
                if (frameDone && handedOut < kFrames - 1 && frameDone(handedOut)) {
                    sim.writeInput("\n");
                    ++handedOut;
                }
                if (!released && collector.lastIndex() >= holdUntilShown) {
                    sim.closeInput();
                    released = true;
                }
                return !sim.running();
            },
            60000);
        EXPECT_TRUE(finished) << "simulator did not finish";
        const int exitCode = sim.wait(5000);  // kills it when it did not finish
        const QByteArray out = QByteArray::fromStdString(sim.output());
        EXPECT_EQ(exitCode, 0) << out.toStdString();
        return QJsonDocument::fromJson(out.trimmed().split('\n').last()).object();
    }

    // Waits for the end of the cast the phone's disconnect caused.
    void expectCastEndedOnce() {
        EXPECT_TRUE(waitFor([&] { return stopCasts >= 1; }, 10000));
        waitFor([&] { return false; }, 200);  // a second emission would show here
        EXPECT_EQ(stopCasts, 1);
        EXPECT_EQ(receivers::activeAndroidWifiCastId.load(), 0u);
        EXPECT_EQ(receivers::currentCastSource.load(), receivers::CastSourceKind::None);
    }

    std::vector<int> indexes() const {
        std::vector<int> out;
        for (const auto& f : collector.frames()) {
            out.push_back(f.index);
        }
        return out;
    }

    QTemporaryDir work;
    QString diskFile;
    std::unique_ptr<OzraIntermidate> hub;
    std::unique_ptr<media::MediaNotifier> notifier;
    FrameCollector collector{true};
    std::unique_ptr<receivers::OzraVideoTcpServer> video;
    std::unique_ptr<receivers::OzraAudioTcpServer> audio;
    int startCasts = 0;
    int stopCasts = 0;
    int alreadyHasCast = 0;
    std::vector<std::int16_t> hubSamples;
    int hubRate = 0;
};

TEST_F(AndroidWifiRoadTest, CastsPictureAndSoundEndToEnd) {
    const QJsonObject summary = cast({"--fps", "30"}, true);
    EXPECT_EQ(summary.value("frames_sent").toInt(), kFrames);
    EXPECT_GT(summary.value("audio_frames_sent").toInt(), 80);
    waitFor([&] { return startCasts >= 1; }, 5000);  // the hub delivers it queued
    EXPECT_EQ(startCasts, 1);
    expectCastEndedOnce();
    drainHub();

    // Pictures: in order, the last one shown, each matching FFmpeg's decode.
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
            worst, psnr(f.nv12.data(), clips->reference[static_cast<std::size_t>(f.index)].data(),
                        f.nv12.size()));
    }
    EXPECT_EQ(last, kFrames - 1);
    if (kCheckRate) {
        EXPECT_GE(frames.size(), static_cast<std::size_t>(kFrames) * 3 / 4);
    }
    EXPECT_GT(worst, 40.0);
    EXPECT_EQ(receivers::sourceFrameWidth.load(), kWidth);
    EXPECT_EQ(receivers::sourceFrameHeight.load(), kHeight);

    // Sound in hub slot 1: the 1 kHz tone, 48 kHz stereo.
    ASSERT_EQ(hubRate, 48000);
    ASSERT_GT(hubSamples.size(), 48000u);  // more than half a second
    EXPECT_NEAR(media::test::leftChannelFrequency(hubSamples, 4800, 48000), 1000.0, 10.0);

    // Sound at the speaker (SDL disk output, the device's own format).
    std::ifstream file(diskFile.toStdString(), std::ios::binary);
    const std::vector<char> raw((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
    std::vector<std::int16_t> played(raw.size() / 2);
    std::memcpy(played.data(), raw.data(), played.size() * 2);
    std::size_t loud = 0;
    while (loud < played.size() && std::abs(played[loud]) < 200) {
        ++loud;
    }
    ASSERT_LT(loud + 44100, played.size()) << "no tone reached the speaker";
    // The player's drift correction may bend the pitch a little, more so
    // when the sanitizer slows everything down.
    EXPECT_NEAR(media::test::leftChannelFrequency(played, loud / 2 + 2205, 44100), 1000.0,
                kCheckRate ? 10.0 : 30.0);
}

struct DamageCase {
    const char* name;
    std::vector<const char*> args;
    int hiddenFrom;  // frames in [hiddenFrom, hiddenTo] are dropped: they come
    int hiddenTo;    // after the damage and before the next key frame
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class AndroidWifiDamageTest : public AndroidWifiRoadTest,
                              public ::testing::WithParamInterface<DamageCase> {};

// The phone sends a frame only once the view showed the one before (or, for
// a frame the damage makes the receiver drop, at once): the receiver never
// falls behind, so its catch-up (the span and count limits of the queue and
// the replay of the cached group) stays out of play and what the view shows
// is exactly what the resynchronisation leaves: every frame but the dropped
// ones, each once, in order.
TEST_P(AndroidWifiDamageTest, ResynchronisesAtTheNextKeyFrame) {
    const DamageCase& c = GetParam();
    QStringList args;
    for (const char* a : c.args) {
        args << a;
    }
    args << "--fps"
         << "10";
    const auto dropped = [&c](int index) { return index >= c.hiddenFrom && index <= c.hiddenTo; };
    cast(args, false, kFrames - 1,
         [&](int sent) { return dropped(sent) || collector.lastIndex() >= sent; });
    expectCastEndedOnce();
    std::vector<int> expected;
    for (int index = 0; index < kFrames; ++index) {
        if (!dropped(index)) {
            expected.push_back(index);
        }
    }
    EXPECT_EQ(indexes(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, AndroidWifiDamageTest,
    ::testing::Values(
        // Skipped before the handshake: the stream starts at its first frame.
        DamageCase{"GarbageBeforeTheFirstRecord", {"--garbage-before", "700"}, 1, 0},
        DamageCase{"GarbageBetweenRecords", {"--garbage-at", "5", "--garbage-bytes", "97"}, 5, 11},
        DamageCase{"PayloadStalls1600ms", {"--stall-at", "7", "--stall-ms", "1600"}, 7, 11},
        // Shorter than the stall limit: nothing is dropped.
        DamageCase{"PayloadStalls200ms", {"--stall-at", "7", "--stall-ms", "200"}, 1, 0}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST_F(AndroidWifiRoadTest, SecondPhoneIsRefusedWhileTheFirstCasts) {
    const QJsonObject summary = cast({"--second-phone", "--fps", "30"});
    EXPECT_TRUE(summary.value("second_phone_refused").toBool());
    EXPECT_EQ(summary.value("frames_sent").toInt(), kFrames);
    waitFor([&] { return startCasts >= 1; }, 5000);  // the hub delivers it queued
    EXPECT_EQ(startCasts, 1);
    expectCastEndedOnce();
    EXPECT_EQ(collector.lastIndex(), kFrames - 1);
}

// Raw records for the bad-input cases.
QByteArray record(std::uint32_t type, std::int32_t length, const QByteArray& payload,
                  std::int64_t ts = 0) {
    receivers::AndroidCastPacketHeader h;
    h.type = type;
    h.payloadLength = length;
    h.timestampUs = ts;
    QByteArray out(16, 0);
    h.write(reinterpret_cast<std::uint8_t*>(out.data()));
    return out + payload;
}

QByteArray handshake(const QByteArray& sps, const QByteArray& pps, const QByteArray& geometry) {
    return record(1, static_cast<std::int32_t>(sps.size()), sps) +
           record(2, static_cast<std::int32_t>(pps.size()), pps) +
           record(4, static_cast<std::int32_t>(geometry.size()), geometry);
}

TEST_F(AndroidWifiRoadTest, SecondPpsRotatesTiersAndBadGeometryIsSkipped) {
    const QByteArray sps("\x67\x42\xc0\x1e\xda\x01\x40\x16\xe8", 9);
    const QByteArray pps("\x68\xce\x3c\x80", 4);
    const QByteArray good(R"({"deviceWidth":1082,"deviceHeight":2340})");
    struct Case {
        int rotations;
        int width;
        int height;
    };
    const Case cases[] = {{0, 1084, 2340}, {1, 2340, 1084}, {2, 1084, 2340}, {3, 2340, 1084}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotations);
        stopCasts = 0;
        const int geometriesBefore = collector.geometryCount();
        QByteArray bytes = record(1, static_cast<std::int32_t>(sps.size()), sps) +
                           record(2, static_cast<std::int32_t>(pps.size()), pps);
        for (const char* bad : {R"({"deviceWidth":)", R"({"deviceWidth":0,"deviceHeight":2340})",
                                R"({"deviceWidth":99999,"deviceHeight":99999})",
                                R"({"deviceWidth":4096,"deviceHeight":4097})", "[1080,2340]"}) {
            bytes += record(4, static_cast<std::int32_t>(std::strlen(bad)), bad);
        }
        bytes += record(4, static_cast<std::int32_t>(good.size()), good);
        for (int i = 0; i < c.rotations; ++i) {
            bytes += record(2, static_cast<std::int32_t>(pps.size()), pps);
        }
        QTcpSocket phone;
        phone.connectToHost(QHostAddress::LocalHost, video->serverPort());
        ASSERT_TRUE(phone.waitForConnected(5000));
        phone.write(bytes);
        // One geometry for the start, one for every rotation.
        ASSERT_TRUE(
            waitFor([&] { return collector.geometryCount() == geometriesBefore + 1 + c.rotations; },
                    10000));
        EXPECT_EQ(receivers::sourceFrameWidth.load(), 1084);
        EXPECT_EQ(receivers::sourceFrameHeight.load(), 2340);
        EXPECT_EQ(media::outputGeometry[media::kOutputWidth].load(), c.width);
        EXPECT_EQ(media::outputGeometry[media::kOutputHeight].load(), c.height);
        EXPECT_EQ(collector.lastGeometry().sourceWidth, c.width);
        EXPECT_EQ(collector.lastGeometry().highWidth, c.width == 1084 ? 1080 : 2332);
        EXPECT_EQ(collector.lastGeometry().sourceCropTop, 207);  // crops stay
        phone.disconnectFromHost();
        expectCastEndedOnce();
    }
}

TEST_F(AndroidWifiRoadTest, BadVideoInputIsSkippedAndTheSessionStillStarts) {
    const QByteArray sps("\x67\x42\xc0\x1e\xda\x01\x40\x16\xe8", 9);
    const QByteArray pps("\x68\xce\x3c\x80", 4);
    const QByteArray geometry(R"({"deviceWidth":720,"deviceHeight":1600})");
    QByteArray bytes;
    bytes += record(3, -5, "");                   // negative length
    bytes += record(3, 0, "");                    // zero length
    bytes += record(3, 16777217, "");             // over the frame limit
    bytes += record(1, 65537, "");                // over the SPS limit
    bytes += record(9, 10, QByteArray(10, 'x'));  // unknown type
    bytes += record(0x7fffffff, 0x7fffffff, "");  // absurd everything
    // A flood of small records before the handshake (dropped one by one).
    const QByteArray small = record(3, 1, QByteArray(1, '\x41'));
    for (int i = 0; i < 50000; ++i) {
        bytes += small;
    }
    bytes += handshake(sps, pps, geometry);
    QTcpSocket phone;
    phone.connectToHost(QHostAddress::LocalHost, video->serverPort());
    ASSERT_TRUE(phone.waitForConnected(5000));
    phone.write(bytes);
    ASSERT_TRUE(waitFor([&] { return receivers::sourceFrameWidth.load() == 720; }, 20000));
    waitFor([&] { return startCasts >= 1; }, 5000);  // the hub delivers it queued
    EXPECT_EQ(startCasts, 1);
    EXPECT_EQ(phone.state(), QAbstractSocket::ConnectedState);
    // A flood of small frames while the session runs: still connected.
    QByteArray flood;
    for (int i = 0; i < 50000; ++i) {
        flood += small;
    }
    phone.write(flood);
    waitFor([&] { return phone.bytesToWrite() == 0; }, 10000);
    EXPECT_EQ(phone.state(), QAbstractSocket::ConnectedState);
    phone.disconnectFromHost();
    expectCastEndedOnce();
}

TEST_F(AndroidWifiRoadTest, BadAudioInputClosesTheConnection) {
    struct Case {
        const char* name;
        receivers::CastSourceKind source;
        QByteArray bytes;
    };
    const QByteArray aac(200, '\x21');
    const Case cases[] = {
        {"negative length", receivers::CastSourceKind::AndroidWifi, record(5, -1, "")},
        {"zero length", receivers::CastSourceKind::AndroidWifi, record(5, 0, "")},
        {"over 1 MiB", receivers::CastSourceKind::AndroidWifi, record(5, 1048577, "")},
        {"video type", receivers::CastSourceKind::AndroidWifi, record(3, 200, aac)},
        {"no cast yet", receivers::CastSourceKind::None, record(5, 200, aac)},
        {"another source casts", receivers::CastSourceKind::AppleWifi, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        receivers::resetCastSource();
        if (c.source != receivers::CastSourceKind::None) {
            receivers::setCastSource(c.source);
        }
        QTcpSocket phone;
        phone.connectToHost(QHostAddress::LocalHost, audio->serverPort());
        ASSERT_TRUE(phone.waitForConnected(5000));
        phone.write(c.bytes);
        EXPECT_TRUE(waitFor(
            [&] {
                phone.waitForReadyRead(10);
                return phone.state() == QAbstractSocket::UnconnectedState;
            },
            10000));
    }
    // A well-formed record while Android Wi-Fi casts keeps the connection.
    receivers::resetCastSource();
    receivers::setCastSource(receivers::CastSourceKind::AndroidWifi);
    QTcpSocket phone;
    phone.connectToHost(QHostAddress::LocalHost, audio->serverPort());
    ASSERT_TRUE(phone.waitForConnected(5000));
    phone.write(record(5, 200, aac));
    waitFor([&] { return audio->connectionCount() == 1; }, 5000);
    EXPECT_FALSE(waitFor(
        [&] {
            phone.waitForReadyRead(10);
            return phone.state() == QAbstractSocket::UnconnectedState;
        },
        500));
    phone.abort();
}

}  // namespace
