// Local media through the whole program: the built ozracast is started with
// media files on its command line (as a file manager starts it) and a stored
// account; the preview window plays them, a capture client in another
// process reads the virtual camera, and SDL's disk driver stands in for the
// speaker.
//
// Checked: a clip that flashes white and beeps at the same moments reaches
// the camera and the speaker in step (within 45 ms), and the end of the
// first file plays the next.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <time.h>

#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include "localmedia/tests/support/ClipMaker.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"

namespace {

using shell::testing::ensureCoreApplication;
using shell::testing::Sandbox;

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kClipSeconds = 6;
constexpr int kRate = 48000;
// A real sound device plays the buffer SDL's callback fills after the one
// it is playing, so the first sample of a buffer is heard one buffer (1024
// frames) after the callback; the player times the picture for that. SDL's
// disk driver writes the buffer at once, so the latency is added to the
// moment a buffer was written.
constexpr double kDeviceLatencyUs = 1024 * 1000000.0 / kRate;

std::int64_t nowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t microseconds(const timespec& t) {
    return std::int64_t{t.tv_sec} * 1000000 + t.tv_nsec / 1000;
}

// One look at the speaker file: its size and the moment of its last write
// (the file's modification time, moved onto the monotonic clock), so a
// late look still dates the write exactly.
struct SpeakerWrite {
    std::int64_t size = 0;
    std::int64_t writtenUs = 0;
};

SpeakerWrite lookAt(const QString& path, std::int64_t realtimeMinusMonotonicUs) {
    struct stat info {};
    if (stat(path.toUtf8().constData(), &info) != 0) {
        return {};
    }
    return {static_cast<std::int64_t>(info.st_size),
            microseconds(info.st_mtim) - realtimeMinusMonotonicUs};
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
    QDir().mkpath(sandbox.configHome() + QStringLiteral("/Morvane"));
    QFile ini(sandbox.settingsPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(
        "[FormatInfo]\nvcamName=Morvane\nvcamDefaultStatus=true\nfps=30\n"
        "resolution=1080\ntipWhenClose=false\npinTopCkbx=false\nwifiCast=720P\n"
        "[CacheInfo]\nlastlanguage=0\nmicIndex=0\nspeakerVolume=50\nmicVolume=50\n"
        "noiseVolume=50\naudioSceneMode=0\n"
        "[UserInfo]\nemail=e2e@example.test\nuserid=u-e2e\ntoken=tok-e2e-0001\n");
}

struct Sample {
    std::int64_t arrivalUs = 0;
    double luma = 0;
};

TEST(OzracastLocalMediaE2eTest, FlashAndBeepReachCameraAndSpeakerInStepThenTheNextFilePlays) {
    ensureCoreApplication();
    const QString bin = Sandbox::buildFolder();
    for (const char* needed : {"libMorvane.so", "vcam_capture"}) {
        if (!QFile::exists(bin + QLatin1Char('/') + QLatin1String(needed))) {
            GTEST_FAIL() << needed << " is not built";
        }
    }
    Sandbox sandbox;
    prepare(sandbox);
    const QString work = sandbox.tmpFolder();
    const QString flash = work + QStringLiteral("/flash.mp4");
    ASSERT_TRUE(localmedia::testing::makeClip(
        localmedia::testing::flashAndBeepRecipe(kWidth, kHeight, kClipSeconds),
        flash.toStdString()));
    localmedia::testing::ClipRecipe second;
    second.width = kWidth;
    second.height = kHeight;
    second.seconds = 3;
    // Silent, so that no new sound device starts the speaker file afresh
    // (the list plays the first file again after it).
    second.audio = false;
    const QString next = work + QStringLiteral("/next.mp4");
    ASSERT_TRUE(localmedia::testing::makeClip(second, next.toStdString()));

    const QString speaker = work + QStringLiteral("/speaker.raw");
    sandbox.setEnvironmentValue(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk"));
    sandbox.setEnvironmentValue(QStringLiteral("SDL_DISKAUDIOFILE"), speaker);
    QProcess* program = sandbox.launch({flash, next});
    ASSERT_TRUE(
        sandbox.waitForLog(QStringLiteral("[preview/local] playing entry 0 of 2"), 1, 30000))
        << sandbox.log().toStdString();

    // The capture client: 60 samples a second.
    const QString raw = work + QStringLiteral("/capture.raw");
    const int count = 60 * (kClipSeconds + 1);
    QProcess client;
    client.setProcessEnvironment(sandbox.environment());
    client.start(bin + QStringLiteral("/vcam_capture"),
                 {"--media-type", "0", "--size", QStringLiteral("%1x%2").arg(kWidth).arg(kHeight),
                  "--interval", "166666", "--count", QString::number(count), "--raw", raw,
                  "--print-samples", "--timeout-ms", "60000"});
    // The speaker file's growth, sampled while the client runs.
    timespec realtime{};
    clock_gettime(CLOCK_REALTIME, &realtime);
    const std::int64_t realtimeMinusMonotonicUs = microseconds(realtime) - nowUs();
    std::vector<SpeakerWrite> growth;
    QByteArray clientOutput;
    QDeadlineTimer deadline(90000);
    while (client.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        growth.push_back(lookAt(speaker, realtimeMinusMonotonicUs));
        clientOutput += client.readAllStandardOutput();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    client.waitForFinished(5000);
    clientOutput += client.readAllStandardOutput();
    EXPECT_EQ(client.exitCode(), 0) << clientOutput.toStdString();
    const QString entryOne = QStringLiteral("[preview/local] playing entry 1 of 2");
    while (!sandbox.log().contains(entryOne) && !deadline.hasExpired()) {
        growth.push_back(lookAt(speaker, realtimeMinusMonotonicUs));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(sandbox.log().contains(entryOne)) << "the end of the first file plays the next";
    // The first file's sound, before the list comes round to it again.
    const QString speakerCopy = work + QStringLiteral("/speaker-first.raw");
    ASSERT_TRUE(QFile::copy(speaker, speakerCopy));
    EXPECT_EQ(program->state(), QProcess::Running);
    sandbox.killAll();

    // Picture onsets at the camera client.
    QFile captured(raw);
    ASSERT_TRUE(captured.open(QIODevice::ReadOnly));
    const QByteArray bytes = captured.readAll();
    const qsizetype sampleBytes = qsizetype{kWidth} * kHeight * 3 / 2;
    std::vector<Sample> samples;
    for (const QByteArray& line : clientOutput.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 8 && fields[0] == "sample") {
            const qsizetype at = fields[1].toLongLong() * sampleBytes;
            if (at + sampleBytes > bytes.size()) {
                break;
            }
            std::uint64_t sum = 0;
            for (qsizetype i = 0; i < qsizetype{kWidth} * kHeight; i += 7) {
                sum += static_cast<std::uint8_t>(bytes[at + i]);
            }
            samples.push_back({fields[7].toLongLong(),
                               static_cast<double>(sum) / (qsizetype{kWidth} * kHeight / 7)});
        }
    }
    ASSERT_GT(samples.size(), 100u);
    std::vector<std::int64_t> flashes;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i].luma > 128 && samples[i - 1].luma < 64) {
            flashes.push_back(samples[i].arrivalUs);
        }
    }

    // Sound onsets at the speaker: the first loud frame of each beep, heard
    // when its device buffer was written plus the device latency. SDL writes
    // one buffer per period, so a look that found later buffers already
    // written dates this one that many periods before the last write.
    QFile played(speakerCopy);
    ASSERT_TRUE(played.open(QIODevice::ReadOnly));
    const QByteArray pcm = played.readAll();
    const std::size_t frames = static_cast<std::size_t>(pcm.size()) / 4;
    std::vector<std::int64_t> beeps;
    std::size_t quietSince = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        std::int16_t left = 0;
        std::memcpy(&left, pcm.constData() + f * 4, 2);
        if (std::abs(left) < 8000) {
            continue;
        }
        if (f - quietSince > static_cast<std::size_t>(kRate / 2)) {
            const std::int64_t bufferEnd = static_cast<std::int64_t>((f / 1024 + 1) * 1024 * 4);
            const auto written = std::find_if(growth.begin(), growth.end(),
                                              [&](const auto& g) { return g.size >= bufferEnd; });
            if (written != growth.end()) {
                const double laterBuffers =
                    static_cast<double>(written->size - bufferEnd) / (1024 * 4);
                beeps.push_back(written->writtenUs +
                                static_cast<std::int64_t>((f % 1024) * 1000000.0 / kRate +
                                                          kDeviceLatencyUs -
                                                          laterBuffers * kDeviceLatencyUs));
            }
        }
        quietSince = f;
    }
    ASSERT_GE(flashes.size(), 4u) << "flashes seen by the camera client";
    ASSERT_GE(beeps.size(), 4u) << "beeps written to the speaker";

    // Pair each flash with the beep of the same second (the nearest one,
    // within half a second).
    std::vector<double> offsetsMs;
    for (const std::int64_t f : flashes) {
        const auto nearest = std::min_element(beeps.begin(), beeps.end(), [&](auto a, auto b) {
            return std::llabs(a - f) < std::llabs(b - f);
        });
        if (std::llabs(*nearest - f) < 500000) {
            offsetsMs.push_back(static_cast<double>(f - *nearest) / 1000.0);
        }
    }
    ASSERT_GE(offsetsMs.size(), 4u) << "flashes with their beeps";
    std::vector<double> sorted = offsetsMs;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    std::cout << "picture minus sound per flash (ms):";
    for (const double o : offsetsMs) {
        std::cout << ' ' << o;
    }
    std::cout << "; median " << median << '\n';
    EXPECT_LE(std::abs(median), 45.0);
    if (::testing::Test::HasFailure()) {
        std::cout << "program log:\n" << sandbox.log().toStdString() << '\n';
    }
}

}  // namespace
