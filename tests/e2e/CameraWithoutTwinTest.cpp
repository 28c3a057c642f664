// The whole program on a machine whose kernel cannot run the camera
// library's 32-bit twin: the twin's registration program in bin32/ is a file
// exec refuses ("Exec format error"), as an i386 program is refused there.
// The program logs one warning with that reason and starts its camera all
// the same; a phone's cast reaches a 64-bit capture client.

#include <cstdint>
#include <set>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include "media/tests/support/FrameIndexPattern.h"
#include "media/tests/support/TestStreamMaker.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"

namespace {

using shell::testing::ensureCoreApplication;
using shell::testing::Sandbox;
using shell::testing::waitWhilePumping;

// The clip is exactly three times the capture size in both directions (1080 / 360 = 2340 / 780 =
// 3). The shapes match, so a whole sample can be searched for the painted index without allowing
// for bars.
constexpr int kWidth = 1080;
constexpr int kHeight = 2340;
constexpr int kFrames = 30;
constexpr int kCaptureWidth = 360;
constexpr int kCaptureHeight = 780;
#if defined(__SANITIZE_THREAD__)
// At 2 frames a second the 30 frames take 15 s, at 10 they take 3 s. The capture time has to
// outlast that plus the simulator's start, or the last frame is missed.
constexpr int kPhoneFps = 2;
constexpr int kCaptureSeconds = 45;
#else
constexpr int kPhoneFps = 10;
constexpr int kCaptureSeconds = 20;
#endif
constexpr int kSamplesPerSecond = 10;

TEST(OzracastCameraWithoutTwinTest, CastReachesCameraWhenTheTwinCannotRun) {
    ensureCoreApplication();
    const QString bin = Sandbox::buildFolder();
    for (const char* needed : {"libMorvane.so", "vcam_capture", "phone_sim.py"}) {
        ASSERT_TRUE(QFile::exists(bin + QLatin1Char('/') + QLatin1String(needed)))
            << needed << " is not built";
    }
    Sandbox sandbox;
    const QString work = sandbox.tmpFolder();

    media::testing::StreamRecipe recipe;
    recipe.width = kWidth;
    recipe.height = kHeight;
    recipe.frames = kFrames;
    recipe.gop = 10;
    const auto stream = media::testing::makeStream(recipe);
    ASSERT_TRUE(stream.ok());
    const QString clip = work + QStringLiteral("/clip.h264");
    ASSERT_TRUE(media::testing::writeElementaryStream(stream, clip.toStdString()));

    // The camera library, the twin, and in the twin's registration program's
    // place a file no kernel executes.
    ASSERT_TRUE(sandbox.copyCompanion(QStringLiteral("libMorvane.so")));
    ASSERT_TRUE(sandbox.copyCompanion(QStringLiteral("../bin32/libMorvane.so")));
    const QString registration = sandbox.appFolder() + QStringLiteral("/../bin32/regsvr32");
    {
        // The block closes the file before the program is launched. Linux refuses to execute a
        // file still open for writing with a different error ("Text file busy").
        QFile foreign(registration);
        ASSERT_TRUE(foreign.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 64 bytes of 0x01 carry neither an ELF header nor a "#!" line, so exec finds no format it
        // knows.
        foreign.write(QByteArray(64, '\x01'));
    }
    // Without the execute bit exec would fail with "Permission denied", and the reason expected in
    // the log below would not appear.
    ASSERT_TRUE(QFile::setPermissions(registration,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    {
        QImage placeholder(kCaptureWidth, kCaptureHeight, QImage::Format_RGB888);
        placeholder.fill(QColor(90, 90, 90));
        ASSERT_TRUE(placeholder.save(sandbox.appFolder() + QStringLiteral("/verImg.bmp"), "BMP"));
    }
    const quint16 videoPort = shell::testing::freeTcpPort();
    const quint16 audioPort = shell::testing::freeTcpPort();
    const quint16 httpPort = shell::testing::freeTcpPort();
    // A port of 0 counts as a failed search. The ports go into the configuration before the
    // launch, and the simulator is later given the same video and audio ports.
    ASSERT_TRUE(videoPort != 0 && audioPort != 0 && httpPort != 0);
    ASSERT_TRUE(sandbox.writeAndroidReceiverConfig(videoPort, audioPort, httpPort));
    ASSERT_TRUE(sandbox.writeSignedInSettings());

    QProcess* program = sandbox.launch();
    ASSERT_TRUE(
        sandbox.waitForLog(QStringLiteral("[shell/camera] camera library started"), 1, 30000))
        << sandbox.log().toStdString();
    // One warning, with the reason.
    const QString log = sandbox.log();
    // The count is taken from the log as it stood once the camera library had started; a repeat
    // logged later is not seen here.
    EXPECT_EQ(log.count(QStringLiteral("32-bit twin is not registered")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Exec format error"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("loadmorvanedll failed"))) << log.toStdString();
    ASSERT_TRUE(sandbox.waitForLog(QStringLiteral("[preview] virtual camera ")))
        << sandbox.log().toStdString();
    // The simulator is started only once both of its ports accept connections. The HTTP port is
    // not waited for, as the simulator does not use it.
    ASSERT_TRUE(waitWhilePumping(
        [&] {
            return shell::testing::tcpPortListening(videoPort) &&
                   shell::testing::tcpPortListening(audioPort);
        },
        15000))
        << sandbox.log().toStdString();

    QProcess client;
    client.setProcessEnvironment(sandbox.environment());
    client.setProcessChannelMode(QProcess::MergedChannels);
    const QString raw = work + QStringLiteral("/capture.raw");
    // The interval is 10000000 / 10 = 1000000 and the count 10 * 20 = 200 samples, with a timeout
    // of 65 s; under the thread sanitizer it is 450 samples and 90 s.
    client.start(bin + QStringLiteral("/vcam_capture"),
                 {"--media-type", "0", "--size",
                  QStringLiteral("%1x%2").arg(kCaptureWidth).arg(kCaptureHeight), "--interval",
                  QString::number(10000000 / kSamplesPerSecond), "--count",
                  QString::number(kSamplesPerSecond * kCaptureSeconds), "--raw", raw,
                  "--timeout-ms", QString::number((kCaptureSeconds + 45) * 1000)});
    QByteArray output;
    ASSERT_TRUE(waitWhilePumping(
        [&] {
            // Output is gathered across reads, so a "connected" split between two of them is still
            // found. A client that exits early ends the wait at once, and the next assertion
            // prints what it said.
            output += client.readAll();
            return output.contains("connected") || client.state() == QProcess::NotRunning;
        },
        20000));
    ASSERT_TRUE(output.contains("connected")) << output.toStdString();

    QProcess sim;
    sim.start(QStringLiteral("python3"),
              {bin + QStringLiteral("/phone_sim.py"), "--video-port", QString::number(videoPort),
               "--audio-port", QString::number(audioPort), "--width", QString::number(kWidth),
               "--height", QString::number(kHeight), "--fps", QString::number(kPhoneFps),
               "--hold-ms", "1000", "--video", clip});
    const bool ended = waitWhilePumping([&] { return sim.state() == QProcess::NotRunning; }, 60000);
    EXPECT_TRUE(ended) << "the simulator did not end";
    if (!ended) {
        sim.kill();
        sim.waitForFinished(5000);
    }
    const QByteArray simOut = sim.readAllStandardOutput();
    EXPECT_EQ(sim.exitCode(), 0) << simOut.toStdString()
                                 << sim.readAllStandardError().toStdString();
    // The summary is the last line printed. Trimming drops the final newline, which would
    // otherwise leave an empty last piece; text that is not JSON gives an empty object and thus 0
    // frames.
    const QJsonObject summary =
        QJsonDocument::fromJson(simOut.trimmed().split('\n').last()).object();
    EXPECT_EQ(summary.value(QStringLiteral("frames_sent")).toInt(), kFrames);

    // This limit (80 s) is longer than the client's own 65 s timeout, so a stalled client can end
    // by itself and its output explains the failure.
    ASSERT_TRUE(waitWhilePumping(
        [&] {
            output += client.readAll();
            return client.state() == QProcess::NotRunning;
        },
        (kCaptureSeconds + 60) * 1000));
    EXPECT_EQ(client.exitCode(), 0) << output.toStdString();
    EXPECT_EQ(program->state(), QProcess::Running);
    sandbox.killAll();
    EXPECT_TRUE(Sandbox::waitForExit(program));
    // The program and the client ended the orderly way: the camera's named
    // sections went with them.
    EXPECT_EQ(sandbox.sharedMemoryLeftovers(), QStringList());

    // The cast's frames at the client, in order, up to the last one.
    QFile captured(raw);
    ASSERT_TRUE(captured.open(QIODevice::ReadOnly));
    const QByteArray bytes = captured.readAll();
    // A 4:2:0 sample has a full brightness plane and half as much again for colour: 360 * 780 * 3
    // / 2 = 421200 bytes.
    const qsizetype sampleBytes = qsizetype{kCaptureWidth} * kCaptureHeight * 3 / 2;
    std::set<int> distinct;
    int last = -1;
    int backwards = 0;
    // An incomplete sample at the end is left out. With no whole sample, last stays -1 and the
    // checks below fail.
    for (qsizetype at = 0; at + sampleBytes <= bytes.size(); at += sampleBytes) {
        const int index = media::testing::readFrameIndex(
            reinterpret_cast<const std::uint8_t*>(bytes.constData() + at), kCaptureWidth,
            kCaptureHeight, kCaptureWidth);
        if (index < 0) {
            continue;
        }
        // Repeats are allowed, since the client may sample one picture twice: 3, 4, 4, 6 counts
        // nothing, while 5, 4 counts one step back.
        backwards += index < last ? 1 : 0;
        last = index;
        distinct.insert(index);
    }
    EXPECT_EQ(backwards, 0);
    // Phone and client run on separate clocks, so some frames may fall between samples; 15
    // different ones of 30 are enough, but the final index, 29, must arrive.
    EXPECT_GE(distinct.size(), static_cast<std::size_t>(kFrames / 2));
    EXPECT_EQ(last, kFrames - 1) << sandbox.log().toStdString();
}

}  // namespace
