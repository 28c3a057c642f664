// A playlist of local files through the whole program, with files that
// cannot be played among them: the built ozracast is started with the
// files on its command line and a stored account, a capture client in
// another process reads the virtual camera, and a second launch hands
// further files to the running program.
//
// Checked: a file with damaged packets plays to its end; a file that fails
// while it plays shows its notice and the next file plays (its pictures
// reach the camera); a second launch's file joins the list without playing
// at once, and when it has vanished by its turn, its notice comes and the
// list goes on round to its first entry. One file the probe refuses
// refuses its whole batch, and a sound file is refused.

#include <cstdint>
#include <iostream>

#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include "localmedia/tests/support/ClipMaker.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"

namespace {

using shell::testing::ensureCoreApplication;
using shell::testing::Sandbox;

constexpr int kWidth = 640;
constexpr int kHeight = 360;

QString noticeLine(int code) {
    return QStringLiteral("[shell/notice] notice %1 queued").arg(code);
}

QString playingLine(int entry, int of) {
    return QStringLiteral("[preview/local] playing entry %1 of %2").arg(entry).arg(of);
}

// The program with its camera library, a stored account and the camera on.
void prepare(Sandbox& sandbox) {
    ASSERT_TRUE(sandbox.copyCameraLibraries());
    for (const char* name : {"verImg.bmp", "horImg.bmp"}) {
        QImage placeholder(64, 64, QImage::Format_RGB888);
        placeholder.fill(QColor(90, 90, 90));
        ASSERT_TRUE(
            placeholder.save(sandbox.appFolder() + QLatin1Char('/') + QLatin1String(name), "BMP"));
    }
    ASSERT_TRUE(sandbox.writeSignedInSettings());
}

// The number of times `text` is in the program's log.
int countInLog(const Sandbox& sandbox, const QString& text) {
    return static_cast<int>(sandbox.log().count(text));
}

// Mean luma and chroma of the middle of the last NV12 picture the camera
// client wrote.
struct Colour {
    double y = 0;
    double u = 0;
    double v = 0;
};

Colour lastPictureMiddle(const QString& raw) {
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    const qsizetype pictureBytes = qsizetype{kWidth} * kHeight * 3 / 2;
    if (bytes.size() < pictureBytes) {
        return {};
    }
    const char* picture = bytes.constData() + (bytes.size() / pictureBytes - 1) * pictureBytes;
    const char* chroma = picture + qsizetype{kWidth} * kHeight;
    Colour c;
    int n = 0;
    for (int row = kHeight / 2 - 20; row < kHeight / 2 + 20; row += 2) {
        for (int col = kWidth / 2 - 20; col < kWidth / 2 + 20; col += 2) {
            c.y += static_cast<std::uint8_t>(picture[row * kWidth + col]);
            c.u += static_cast<std::uint8_t>(chroma[(row / 2) * kWidth + col]);
            c.v += static_cast<std::uint8_t>(chroma[(row / 2) * kWidth + col + 1]);
            ++n;
        }
    }
    c.y /= n;
    c.u /= n;
    c.v /= n;
    return c;
}

TEST(OzracastLocalMediaPlaylistE2eTest, BrokenEntriesShowTheirNoticeAndTheListGoesOn) {
    namespace clips = localmedia::testing;
    ensureCoreApplication();
    const QString bin = Sandbox::buildFolder();
    for (const char* needed : {"libMorvane.so", "vcam_capture"}) {
        if (!QFile::exists(bin + QLatin1Char('/') + QLatin1String(needed))) {
            GTEST_FAIL() << needed << " is not built";
        }
    }
    Sandbox sandbox;
    prepare(sandbox);
    const std::string work = sandbox.tmpFolder().toStdString();

    // Damaged packets in the middle and at the very end of the file (the
    // sizes of their first H.264 units inverted).
    clips::ClipRecipe source;
    source.width = kWidth;
    source.height = kHeight;
    source.seconds = 4;
    ASSERT_TRUE(clips::makeClip(source, work + "/source.mp4"));
    const std::string damaged = work + "/damaged.mp4";
    ASSERT_TRUE(clips::breakVideoPackets(work + "/source.mp4", damaged, {40, 70, -2, -1}));
    // Pictures that change shape after 2 s: the playback fails then.
    const std::string shape = work + "/shape.mkv";
    ASSERT_TRUE(clips::makeShapeChangingClip(320, 240, 2.0, shape));
    // A green picture, long enough for a second launch during it.
    clips::ClipRecipe green;
    green.width = kWidth;
    green.height = kHeight;
    green.seconds = 12;
    green.videoSource = "color=c=0x00FF00:size=640x360:rate=30:duration=12";
    green.audio = false;
    const std::string greenPath = work + "/green.mp4";
    ASSERT_TRUE(clips::makeClip(green, greenPath));
    const QString vanishing = QString::fromStdString(work + "/vanishing.mp4");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(work + "/source.mp4"), vanishing));

    sandbox.setEnvironmentValue(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    QProcess* program =
        sandbox.launch({QString::fromStdString(damaged), QString::fromStdString(shape),
                        QString::fromStdString(greenPath)});
    ASSERT_TRUE(sandbox.waitForLog(playingLine(0, 3), 1, 60000)) << sandbox.log().toStdString();
    ASSERT_TRUE(sandbox.waitForLog(playingLine(1, 3), 1, 60000)) << sandbox.log().toStdString();
    EXPECT_FALSE(sandbox.log().contains(QStringLiteral("entry 0 failed while playing")))
        << "the damaged file played to its end";
    ASSERT_TRUE(sandbox.waitForLog(QStringLiteral("[preview/local] entry 1 failed while playing"),
                                   1, 60000))
        << sandbox.log().toStdString();
    EXPECT_TRUE(sandbox.waitForLog(noticeLine(8), 1, 15000));
    ASSERT_TRUE(sandbox.waitForLog(playingLine(2, 3), 1, 30000)) << sandbox.log().toStdString();

    // The green file's pictures reach a camera client.
    const QString raw = sandbox.tmpFolder() + QStringLiteral("/capture.raw");
    QProcess client;
    client.setProcessEnvironment(sandbox.environment());
    client.start(bin + QStringLiteral("/vcam_capture"),
                 {"--media-type", "0", "--size", QStringLiteral("%1x%2").arg(kWidth).arg(kHeight),
                  "--count", "20", "--raw", raw, "--timeout-ms", "30000"});
    ASSERT_TRUE(client.waitForFinished(60000));
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    const Colour middle = lastPictureMiddle(raw);
    // Pure green in limited-range BT.601: Y 145, U 54, V 34.
    EXPECT_NEAR(middle.y, 145, 20);
    EXPECT_LT(middle.u, 90);
    EXPECT_LT(middle.v, 80);

    // A second launch hands its file to the running program, which adds it
    // to the list without playing it.
    const int started = countInLog(sandbox, QStringLiteral("[preview/local] playing entry"));
    QProcess* second = sandbox.launch({vanishing});
    EXPECT_TRUE(Sandbox::waitForExit(second, 30000));
    ASSERT_TRUE(sandbox.waitForLog(QStringLiteral("[shell/media] 1 file(s) added, playlist of 4"),
                                   1, 30000))
        << sandbox.log().toStdString();
    ASSERT_TRUE(QFile::remove(vanishing));
    QDeadlineTimer quiet(2000);
    while (!quiet.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(countInLog(sandbox, QStringLiteral("[preview/local] playing entry")), started)
        << "an added file does not play at once";
    // At the green file's end the vanished file's turn comes: its notice,
    // then the list goes round to its first entry.
    ASSERT_TRUE(
        sandbox.waitForLog(QStringLiteral("[preview/local] entry 3 cannot be played"), 1, 60000))
        << sandbox.log().toStdString();
    ASSERT_TRUE(sandbox.waitForLog(playingLine(0, 4), 1, 30000)) << sandbox.log().toStdString();
    EXPECT_EQ(program->state(), QProcess::Running);
    sandbox.killAll();
    if (::testing::Test::HasFailure()) {
        std::cout << "program log:\n" << sandbox.log().toStdString() << '\n';
    }
}

TEST(OzracastLocalMediaPlaylistE2eTest, OneRefusedFileRefusesItsBatchAndSoundFilesAreRefused) {
    namespace clips = localmedia::testing;
    ensureCoreApplication();
    Sandbox sandbox;
    prepare(sandbox);
    const std::string work = sandbox.tmpFolder().toStdString();
    clips::ClipRecipe tiny;
    tiny.width = 2;
    tiny.height = 2;
    tiny.seconds = 1;
    tiny.audio = false;
    const QString tinyPath = QString::fromStdString(work + "/tiny2x2.mp4");
    ASSERT_TRUE(clips::makeClip(tiny, tinyPath.toStdString()));
    clips::ClipRecipe good;
    good.width = kWidth;
    good.height = kHeight;
    good.seconds = 2;
    const QString goodPath = QString::fromStdString(work + "/good.mp4");
    ASSERT_TRUE(clips::makeClip(good, goodPath.toStdString()));
    const QString sound = QString::fromStdString(work + "/tone.wav");
    ASSERT_TRUE(clips::runProgram("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                             "sine=duration=1", sound.toStdString()}));

    sandbox.setEnvironmentValue(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    QProcess* program = sandbox.launch({tinyPath, goodPath});
    ASSERT_TRUE(sandbox.waitForLog(
        QStringLiteral("[shell/media] batch refused, error kind 2 at ") + QDir::cleanPath(tinyPath),
        1, 60000))
        << sandbox.log().toStdString();
    EXPECT_TRUE(sandbox.waitForLog(noticeLine(25), 1, 15000)) << sandbox.log().toStdString();
    // A second launch with a sound file: refused as well (a file needs
    // pictures).
    QProcess* second = sandbox.launch({sound});
    EXPECT_TRUE(Sandbox::waitForExit(second, 30000));
    EXPECT_TRUE(sandbox.waitForLog(
        QStringLiteral("[shell/media] batch refused, error kind 2 at ") + QDir::cleanPath(sound), 1,
        30000))
        << sandbox.log().toStdString();
    EXPECT_FALSE(sandbox.log().contains(QStringLiteral("[preview/local] playing entry")))
        << "nothing of a refused batch plays";
    EXPECT_EQ(program->state(), QProcess::Running);
    sandbox.killAll();
    if (::testing::Test::HasFailure()) {
        std::cout << "program log:\n" << sandbox.log().toStdString() << '\n';
    }
}

}  // namespace
