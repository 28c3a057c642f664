// The whole program, end to end: the built ozracast runs in a sandbox with a
// stored account (so its Android Wi-Fi receivers start on ports the test
// chose), the phone simulator casts a 1080x2340 H.264 clip with an AAC tone
// to it, two capture clients in other processes (a 64-bit one and a 32-bit
// one, through the camera library's 32-bit twin) open the virtual camera like
// video-call programs, and SDL's disk driver stands in for the speaker.
// Checked: the pictures each client captured carry the clip's painted frame
// indexes in order up to its last frame (not only the placeholder), and the
// speaker output holds the 1 kHz tone.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <set>
#include <span>
#include <vector>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include "media/audio/tests/ToneAnalysis.h"
#include "media/tests/support/FrameIndexPattern.h"
#include "media/tests/support/TestStreamMaker.h"
#include "tests/machine/MachineProperties.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"

namespace {

using shell::testing::ensureCoreApplication;
using shell::testing::Sandbox;
using shell::testing::waitWhilePumping;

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

bool runTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

TEST(OzracastCastE2eTest, PhoneCastReachesCameraClientAndSpeaker) {
    ensureCoreApplication();
    const QString bin = Sandbox::buildFolder();
    for (const char* needed :
         {"libMorvane.so", "vcam_capture", "phone_sim.py", "../bin32/libMorvane.so",
          "../bin32/regsvr32", "../bin32/vcam_capture"}) {
        ASSERT_TRUE(QFile::exists(bin + QLatin1Char('/') + QLatin1String(needed)))
            << needed << " is not built";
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

    // The program: its camera library beside it and the 32-bit twin with its
    // registration program in bin32/, a stored account, the camera switched
    // on by default, receivers on free ports.
    for (const char* companion : {"libMorvane.so", "../bin32/libMorvane.so", "../bin32/regsvr32"}) {
        ASSERT_TRUE(sandbox.copyCompanion(QLatin1String(companion))) << companion;
    }
    {
        // The portrait placeholder the camera shows while no cast runs.
        QImage placeholder(kCaptureWidth, kCaptureHeight, QImage::Format_RGB888);
        placeholder.fill(QColor(90, 90, 90));
        ASSERT_TRUE(placeholder.save(sandbox.appFolder() + QStringLiteral("/verImg.bmp"), "BMP"));
    }
    const quint16 videoPort = shell::testing::freeTcpPort();
    const quint16 audioPort = shell::testing::freeTcpPort();
    const quint16 httpPort = shell::testing::freeTcpPort();
    ASSERT_TRUE(videoPort != 0 && audioPort != 0 && httpPort != 0);
    ASSERT_TRUE(sandbox.writeAndroidReceiverConfig(videoPort, audioPort, httpPort));
    ASSERT_TRUE(sandbox.writeSignedInSettings());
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
    ASSERT_TRUE(waitWhilePumping(
        [&] {
            return shell::testing::tcpPortListening(videoPort) &&
                   shell::testing::tcpPortListening(audioPort);
        },
        15000))
        << sandbox.log().toStdString();
    // The camera's registration stayed inside the sandbox.
    EXPECT_FALSE(QDir(sandbox.configHome() + QStringLiteral("/ozracast/registry")).exists());

    // The capture clients, 64-bit and 32-bit: samples before, during and
    // after two casts.
    struct Client {
        const char* name;
        QString program;
        QString raw;
        QProcess process{nullptr};
        QByteArray output;
    };
    // The 32-bit client only where the kernel runs i386 programs (the test
    // reports the skip of that part at its end).
    const bool client32 = testmachine::kernelRuns32BitPrograms();
    Client allClients[] = {
        {"64-bit", bin + QStringLiteral("/vcam_capture"), work + QStringLiteral("/capture.raw")},
        {"32-bit", bin + QStringLiteral("/../bin32/vcam_capture"),
         work + QStringLiteral("/capture32.raw")}};
    const auto clients =
        client32 ? std::span<Client>(allClients) : std::span<Client>(allClients, 1);
    for (Client& client : clients) {
        client.process.setProcessEnvironment(sandbox.environment());
        client.process.setProcessChannelMode(QProcess::MergedChannels);
        client.process.start(
            client.program,
            {"--media-type", "0", "--size",
             QStringLiteral("%1x%2").arg(kCaptureWidth).arg(kCaptureHeight), "--interval",
             QString::number(10000000 / kPace.samplesPerSecond), "--count",
             QString::number(kPace.samplesPerSecond * kPace.seconds), "--raw", client.raw,
             "--timeout-ms", QString::number((kPace.seconds + 45) * 1000)});
    }
    for (Client& client : clients) {
        ASSERT_TRUE(waitWhilePumping(
            [&] {
                client.output += client.process.readAll();
                return client.output.contains("connected") ||
                       client.process.state() == QProcess::NotRunning;
            },
            20000))
            << client.name;
        ASSERT_TRUE(client.output.contains("connected"))
            << client.name << ": " << client.output.toStdString();
    }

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
        const bool ended =
            waitWhilePumping([&] { return sim.state() == QProcess::NotRunning; }, 60000);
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
    // The cast ended through the one reset path, every source's step with it.
    EXPECT_TRUE(sandbox.log().contains(QStringLiteral("[shell/casts] reset step apple-cable")));
    // The speaker output of the first cast (a later sound device would
    // start the file afresh).
    const QString speakerCopy = work + QStringLiteral("/speaker-first.raw");
    ASSERT_TRUE(QFile::copy(speaker, speakerCopy)) << "no sound output was opened";

    // A second cast reaches the rebuilt preview window and the camera again.
    const QJsonObject second = cast({"--video", secondClip});
    EXPECT_EQ(second.value(QStringLiteral("frames_sent")).toInt(), kFrames);
    EXPECT_TRUE(sandbox.waitForLog(castEnded, 2)) << sandbox.log().toStdString();

    for (Client& client : clients) {
        ASSERT_TRUE(waitWhilePumping(
            [&] {
                client.output += client.process.readAll();
                return client.process.state() == QProcess::NotRunning;
            },
            60000))
            << client.name;
        EXPECT_EQ(client.process.exitCode(), 0)
            << client.name << ": " << client.output.toStdString();
    }
    EXPECT_EQ(program->state(), QProcess::Running);
    sandbox.killAll();
    EXPECT_TRUE(Sandbox::waitForExit(program));

    // Pictures at each camera client: each clip's frames in order, up to its
    // last one; samples before the first cast carry no index (the
    // placeholder).
    for (const Client& client : clients) {
        SCOPED_TRACE(client.name);
        QFile captured(client.raw);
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
    }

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
        std::cout << "program log:\n" << sandbox.log().toStdString() << '\n';
        for (const Client& client : clients) {
            std::cout << client.name << " capture client:\n" << client.output.toStdString() << '\n';
        }
    }
    if (!client32) {
        GTEST_SKIP() << testmachine::kNo32BitPrograms << " (the 32-bit capture client did not run)";
    }
}

}  // namespace
