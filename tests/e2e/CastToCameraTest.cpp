// The whole program, end to end: the built ozracast runs in a sandbox with a
// stored account (so its Android Wi-Fi receivers start on ports the test
// chose), the phone simulator casts a 1080x2340 H.264 clip with an AAC tone
// to it, a capture client in another process opens the virtual camera like a
// video-call program, and SDL's disk driver stands in for the speaker.
// Checked: the captured pictures carry the clip's painted frame indexes in
// order up to its last frame (not only the placeholder), and the speaker
// output holds the 1 kHz tone.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <set>
#include <vector>

#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QThread>
#include <gtest/gtest.h>

#include "media/audio/tests/ToneAnalysis.h"
#include "media/tests/support/FrameIndexPattern.h"
#include "media/tests/support/TestStreamMaker.h"
#include "tests/shell/Sandbox.h"

namespace {

using shell::testing::Sandbox;

constexpr int kWidth = 1080;
constexpr int kHeight = 2340;
constexpr int kFrames = 30;
constexpr int kCaptureWidth = 360;
constexpr int kCaptureHeight = 780;
constexpr int kSecondFirstIndex = 100;
// The phone's frame rate and the capture client's samples. Under the thread
// sanitizer the program's own picture code runs many times slower: at 10
// frames a second the newest decoded frame would replace most others before
// the camera takes them, so the phone sends 2 and the casts take longer.
struct Pace {
    int phoneFps;
    int samplesPerSecond;
    int seconds;  // of capture, before, during and after two casts
};
#if defined(__SANITIZE_THREAD__)
constexpr Pace kPace{2, 5, 45};
#else
constexpr Pace kPace{10, 10, 15};
#endif

QCoreApplication* ensureApp() {
    static int argc = 1;
    static char name[] = "OzracastCastE2eTest";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

template <typename Condition>
bool waitFor(Condition condition, int boundMs) {
    QDeadlineTimer deadline(boundMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// A TCP port nobody listens on right now (bound and released at once).
quint16 freePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Whether something listens on `port` (from the kernel's socket tables,
// without connecting, which the receiver would take for a phone).
bool listening(quint16 port) {
    const QString local = QStringLiteral(":%1 ").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file{QLatin1String(table)};
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 3 && fields[1].endsWith(local.trimmed().toLatin1()) &&
                fields[3] == "0A") {
                return true;
            }
        }
    }
    return false;
}

bool runTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

TEST(OzracastCastE2eTest, PhoneCastReachesCameraClientAndSpeaker) {
    ensureApp();
    const QString bin = Sandbox::buildFolder();
    for (const char* needed : {"libMorvane.so", "vcam_capture", "phone_sim.py"}) {
        if (!QFile::exists(bin + QLatin1Char('/') + QLatin1String(needed))) {
            GTEST_SKIP() << needed << " is not built";
        }
    }
    Sandbox sandbox;
    const QString work = sandbox.tmpFolder();

    // The clip: painted frame indexes, encoded like the phone's encoder
    // (no B-frames), and a 1 kHz AAC tone made by ffmpeg.
    media::testing::StreamRecipe recipe;
    recipe.width = kWidth;
    recipe.height = kHeight;
    recipe.frames = kFrames;
    recipe.gop = 10;
    const auto stream = media::testing::makeStream(recipe);
    ASSERT_TRUE(stream.ok());
    const QString clip = work + QStringLiteral("/clip.h264");
    ASSERT_TRUE(media::testing::writeElementaryStream(stream, clip.toStdString()));
    // The second cast's clip goes on from a higher index.
    recipe.firstIndex = kSecondFirstIndex;
    const auto secondStream = media::testing::makeStream(recipe);
    ASSERT_TRUE(secondStream.ok());
    const QString secondClip = work + QStringLiteral("/clip2.h264");
    ASSERT_TRUE(media::testing::writeElementaryStream(secondStream, secondClip.toStdString()));
    const QString tone = work + QStringLiteral("/tone.aac");
    ASSERT_TRUE(
        runTool(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                           "sine=frequency=1000:sample_rate=44100:duration=4",
                                           "-ac", "2", "-c:a", "aac", "-b:a", "128k", tone}));

    // The program: its camera library beside it, a stored account, the
    // camera switched on by default, receivers on free ports.
    ASSERT_TRUE(sandbox.copyCompanion(QStringLiteral("libMorvane.so")));
    {
        // The portrait placeholder the camera shows while no cast runs.
        QImage placeholder(kCaptureWidth, kCaptureHeight, QImage::Format_RGB888);
        placeholder.fill(QColor(90, 90, 90));
        ASSERT_TRUE(placeholder.save(sandbox.appFolder() + QStringLiteral("/verImg.bmp"), "BMP"));
    }
    if (QFile::exists(bin + QStringLiteral("/regsvr32"))) {
        ASSERT_TRUE(sandbox.copyCompanion(QStringLiteral("regsvr32")));
    }
    const quint16 videoPort = freePort();
    const quint16 audioPort = freePort();
    const quint16 httpPort = freePort();
    ASSERT_TRUE(videoPort != 0 && audioPort != 0 && httpPort != 0);
    ASSERT_TRUE(sandbox.writeConfig(QStringLiteral("[Receivers]\ndiscovery=false\n"
                                                   "androidVideoPort=%1\nandroidAudioPort=%2\n"
                                                   "discoveryHttpPort=%3\n")
                                        .arg(videoPort)
                                        .arg(audioPort)
                                        .arg(httpPort)
                                        .toUtf8()));
    QDir().mkpath(sandbox.configHome() + QStringLiteral("/Morvane"));
    {
        QFile ini(sandbox.settingsPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(
            "[FormatInfo]\nvcamName=Morvane\nvcamDefaultStatus=true\nfps=30\n"
            "resolution=1080\ntipWhenClose=false\npinTopCkbx=false\nwifiCast=720P\n"
            "[CacheInfo]\nlastlanguage=0\nmicIndex=0\nspeakerVolume=100\nmicVolume=50\n"
            "noiseVolume=50\naudioSceneMode=0\n"
            "[UserInfo]\nemail=e2e@example.test\nuserid=u-e2e\ntoken=tok-e2e-0001\n");
    }
    const QString speaker = work + QStringLiteral("/speaker.raw");
    sandbox.setEnvironmentValue(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk"));
    sandbox.setEnvironmentValue(QStringLiteral("SDL_DISKAUDIOFILE"), speaker);
    // The disk driver sleeps whole milliseconds per device period; the cast
    // sound's short period would otherwise be drained fast.
    sandbox.setEnvironmentValue(QStringLiteral("SDL_DISKAUDIODELAY"), QStringLiteral("5"));

    QProcess* program = sandbox.launch();
    ASSERT_TRUE(sandbox.waitForLog(QStringLiteral("BOOT: before exec")))
        << sandbox.log().toStdString();
    ASSERT_TRUE(
        sandbox.waitForLog(QStringLiteral("[shell/camera] camera library started"), 1, 30000))
        << sandbox.log().toStdString();
    ASSERT_TRUE(sandbox.waitForLog(QStringLiteral("[preview] virtual camera ")))
        << sandbox.log().toStdString();
    ASSERT_TRUE(waitFor([&] { return listening(videoPort) && listening(audioPort); }, 15000))
        << sandbox.log().toStdString();
    // The camera's registration stayed inside the sandbox.
    EXPECT_FALSE(QDir(sandbox.configHome() + QStringLiteral("/ozracast/registry")).exists());

    // The capture client: samples before, during and after two casts.
    const QString raw = work + QStringLiteral("/capture.raw");
    QProcess client;
    client.setProcessEnvironment(sandbox.environment());
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(bin + QStringLiteral("/vcam_capture"),
                 {"--media-type", "0", "--size",
                  QStringLiteral("%1x%2").arg(kCaptureWidth).arg(kCaptureHeight), "--interval",
                  QString::number(10000000 / kPace.samplesPerSecond), "--count",
                  QString::number(kPace.samplesPerSecond * kPace.seconds), "--raw", raw,
                  "--timeout-ms", QString::number((kPace.seconds + 45) * 1000)});
    QByteArray clientOutput;
    ASSERT_TRUE(waitFor(
        [&] {
            clientOutput += client.readAll();
            return clientOutput.contains("connected") || client.state() == QProcess::NotRunning;
        },
        20000));
    ASSERT_TRUE(clientOutput.contains("connected")) << clientOutput.toStdString();

    // One cast of the phone; its summary line.
    auto cast = [&](const QStringList& media) {
        QProcess sim;
        sim.start(
            QStringLiteral("python3"),
            QStringList{bin + QStringLiteral("/phone_sim.py"), "--video-port",
                        QString::number(videoPort), "--audio-port", QString::number(audioPort),
                        "--width", QString::number(kWidth), "--height", QString::number(kHeight),
                        "--fps", QString::number(kPace.phoneFps), "--hold-ms", "1000"} +
                media);
        const bool ended = waitFor([&] { return sim.state() == QProcess::NotRunning; }, 60000);
        EXPECT_TRUE(ended) << "the simulator did not end";
        if (!ended) {
            sim.kill();
            sim.waitForFinished(5000);
        }
        const QByteArray out = sim.readAllStandardOutput();
        EXPECT_EQ(sim.exitCode(), 0)
            << out.toStdString() << sim.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(out.trimmed().split('\n').last()).object();
    };
    const QString castEnded = QStringLiteral("重置投屏对象");

    const QJsonObject summary = cast({"--video", clip, "--audio", tone});
    EXPECT_EQ(summary.value(QStringLiteral("frames_sent")).toInt(), kFrames);
    EXPECT_GT(summary.value(QStringLiteral("audio_frames_sent")).toInt(), 80);
    ASSERT_TRUE(sandbox.waitForLog(castEnded, 1)) << sandbox.log().toStdString();
    // The speaker output of the first cast (a later sound device would
    // start the file afresh).
    const QString speakerCopy = work + QStringLiteral("/speaker-first.raw");
    ASSERT_TRUE(QFile::copy(speaker, speakerCopy)) << "no sound output was opened";

    // A second cast reaches the rebuilt preview window and the camera again.
    const QJsonObject second = cast({"--video", secondClip});
    EXPECT_EQ(second.value(QStringLiteral("frames_sent")).toInt(), kFrames);
    EXPECT_TRUE(sandbox.waitForLog(castEnded, 2)) << sandbox.log().toStdString();

    ASSERT_TRUE(waitFor(
        [&] {
            clientOutput += client.readAll();
            return client.state() == QProcess::NotRunning;
        },
        60000));
    EXPECT_EQ(client.exitCode(), 0) << clientOutput.toStdString();
    EXPECT_EQ(program->state(), QProcess::Running);
    sandbox.killAll();
    EXPECT_TRUE(Sandbox::waitForExit(program));

    // Pictures at the camera client: each clip's frames in order, up to its
    // last one; samples before the first cast carry no index (the
    // placeholder).
    QFile captured(raw);
    ASSERT_TRUE(captured.open(QIODevice::ReadOnly));
    const QByteArray bytes = captured.readAll();
    const qsizetype sampleBytes = qsizetype{kCaptureWidth} * kCaptureHeight * 3 / 2;
    ASSERT_GE(bytes.size(), sampleBytes * 40);
    std::set<int> distinct;
    std::set<int> secondDistinct;
    int lastOfFirst = -1;
    int last = -1;
    int backwards = 0;
    int unindexed = 0;
    for (qsizetype at = 0; at + sampleBytes <= bytes.size(); at += sampleBytes) {
        const int index = media::testing::readFrameIndex(
            reinterpret_cast<const std::uint8_t*>(bytes.constData() + at), kCaptureWidth,
            kCaptureHeight, kCaptureWidth);
        if (index < 0) {
            ++unindexed;
            continue;
        }
        backwards += index < last ? 1 : 0;
        last = index;
        if (index < kSecondFirstIndex) {
            lastOfFirst = index;
            distinct.insert(index);
        } else {
            secondDistinct.insert(index);
        }
    }
    EXPECT_EQ(backwards, 0);
    EXPECT_GE(distinct.size(), static_cast<std::size_t>(kFrames / 2));
    EXPECT_EQ(lastOfFirst, kFrames - 1);
    EXPECT_GE(secondDistinct.size(), static_cast<std::size_t>(kFrames / 2));
    EXPECT_EQ(last, kSecondFirstIndex + kFrames - 1);
    EXPECT_GT(unindexed, 0) << "the placeholder was never seen before the cast";

    // Sound at the speaker (SDL disk output, 16-bit stereo at the clip's
    // rate): the tone, at its pitch.
    QFile played(speakerCopy);
    ASSERT_TRUE(played.open(QIODevice::ReadOnly));
    const QByteArray pcm = played.readAll();
    std::vector<std::int16_t> samples(static_cast<std::size_t>(pcm.size()) / 2);
    std::memcpy(samples.data(), pcm.constData(), samples.size() * 2);
    std::size_t loud = 0;
    while (loud < samples.size() && std::abs(samples[loud]) < 200) {
        ++loud;
    }
    ASSERT_LT(loud + 44100, samples.size()) << "no tone reached the speaker";
    EXPECT_NEAR(media::test::leftChannelFrequency(samples, loud / 2 + 2205, 44100), 1000.0, 30.0);
    if (::testing::Test::HasFailure()) {
        std::cout << "program log:\n"
                  << sandbox.log().toStdString() << "\ncapture client:\n"
                  << clientOutput.toStdString() << '\n';
    }
}

}  // namespace
