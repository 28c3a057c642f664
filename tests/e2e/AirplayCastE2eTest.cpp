// The whole program and AirPlay, end to end: the built ozracast runs in a
// sandbox with a stored account inside a network namespace the test makes,
// with its responder host beside it. A DNS-SD client in a second namespace
// finds the receiver over multicast DNS; the test sender there pairs, sets
// up and mirrors an H.264 clip with a tone on RTP audio, tears down, and then
// mirrors an H.265 clip. A capture client opens the virtual camera like a
// video-call program at the clips' size, and SDL's disk driver stands in for
// the speaker. Checked: every captured picture matches FFmpeg's decode of
// the clip frame it carries (PSNR above 40 dB, no scaling on the way), both
// clips' frames arrive in order, the speaker output holds the tone, the
// sound reached the PCM hub, and each cast ended with the cast-session reset.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include "airplay/tests/support/PictureDecoder.h"
#include "airplay/tests/support/SenderRun.h"
#include "mdns/tests/NetnsHarness.h"
#include "media/audio/tests/ToneAnalysis.h"
#include "media/tests/support/FrameIndexPattern.h"
#include "media/tests/support/TestProcess.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace {

using shell::testing::ensureCoreApplication;
using shell::testing::Sandbox;
using shell::testing::waitWhilePumping;

constexpr int kWidth = 360;
constexpr int kHeight = 640;
constexpr int kFrames = 30;
constexpr int kSecondFirstIndex = 100;

// The calling thread in another network namespace for its lifetime; what it
// starts (fork) stays there.
class NetworkNamespaceScope {
public:
    explicit NetworkNamespaceScope(const std::string& ns) {
        own_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        const int target = open(("/var/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
        entered_ = own_ >= 0 && target >= 0 && setns(target, CLONE_NEWNET) == 0;
        if (target >= 0) {
            close(target);
        }
    }
    ~NetworkNamespaceScope() {
        if (entered_) {
            setns(own_, CLONE_NEWNET);
        }
        if (own_ >= 0) {
            close(own_);
        }
    }
    NetworkNamespaceScope(const NetworkNamespaceScope&) = delete;
    NetworkNamespaceScope& operator=(const NetworkNamespaceScope&) = delete;
    bool entered() const { return entered_; }

private:
    int own_ = -1;
    bool entered_ = false;
};

// FFmpeg's pictures of a stream, by painted index: luma and chroma planes.
struct Picture {
    std::vector<uint8_t> y;
    std::vector<uint8_t> u;
    std::vector<uint8_t> v;
};

std::map<int, Picture> decodeByIndex(const media::testing::EncodedStream& stream) {
    std::map<int, Picture> out;
    airplay::testing::decodeAnnexB(stream, [&](const AVFrame* frame) {
        Picture p;
        for (int row = 0; row < frame->height; row++) {
            const uint8_t* line = frame->data[0] + row * frame->linesize[0];
            p.y.insert(p.y.end(), line, line + frame->width);
        }
        for (int row = 0; row < frame->height / 2; row++) {
            const uint8_t* u = frame->data[1] + row * frame->linesize[1];
            const uint8_t* v = frame->data[2] + row * frame->linesize[2];
            p.u.insert(p.u.end(), u, u + frame->width / 2);
            p.v.insert(p.v.end(), v, v + frame->width / 2);
        }
        out[media::testing::readFrameIndex(frame->data[0], frame->width, frame->height,
                                           frame->linesize[0])] = std::move(p);
    });
    return out;
}

// PSNR of an NV12 picture against a planar 4:2:0 one of the same size.
double nv12Psnr(const uint8_t* nv12, const Picture& p) {
    const size_t lumaBytes = p.y.size();
    double sum = 0;
    for (size_t i = 0; i < lumaBytes; i++) {
        const double d = static_cast<double>(nv12[i]) - p.y[i];
        sum += d * d;
    }
    const uint8_t* uv = nv12 + lumaBytes;
    for (size_t i = 0; i < p.u.size(); i++) {
        const double du = static_cast<double>(uv[2 * i]) - p.u[i];
        const double dv = static_cast<double>(uv[2 * i + 1]) - p.v[i];
        sum += du * du + dv * dv;
    }
    const double mse = sum / static_cast<double>(lumaBytes + 2 * p.u.size());
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

TEST(OzracastAirplayE2eTest, SenderFoundOverMdnsMirrorsBothCodecsIntoCameraAndSpeaker) {
    ensureCoreApplication();
    const QString bin = Sandbox::buildFolder();
    for (const char* needed :
         {"libMorvane.so", "vcam_capture", "morvane_mdns", "libMorvaneDnsResponder.so"}) {
        if (!QFile::exists(bin + QLatin1Char('/') + QLatin1String(needed))) {
            GTEST_FAIL() << needed << " is not built";
        }
    }
    mdnstest::NamespacePair ns;
    if (!ns.ok()) {
        GTEST_FAIL() << "network namespaces cannot be created here";
    }
    Sandbox sandbox;
    const std::string work = sandbox.tmpFolder().toStdString();

    media::testing::StreamRecipe recipe;
    recipe.width = kWidth;
    recipe.height = kHeight;
    recipe.frames = kFrames;
    recipe.gop = 10;
    recipe.fps = 10;
    const airplay::testing::Mp4Clip avc = airplay::testing::makeMp4Clip(recipe, work, "avc");
    recipe.encoder = "libx265";
    recipe.firstIndex = kSecondFirstIndex;
    const airplay::testing::Mp4Clip hevc = airplay::testing::makeMp4Clip(recipe, work, "hevc");
    ASSERT_TRUE(avc.ok() && hevc.ok()) << "ffmpeg with libx264 and libx265 is needed";

    // The program with its camera library, responder host and microphone
    // library beside it; a stored account; the camera on by default; the
    // standard tier, which for a 360-pixel wide portrait clip is its own size.
    ASSERT_TRUE(sandbox.copyCameraLibraries());
    for (const char* companion :
         {"morvane_mdns", "libMorvaneDnsResponder.so", "libMorvaneMic.so"}) {
        if (QFile::exists(bin + QLatin1Char('/') + QLatin1String(companion))) {
            ASSERT_TRUE(sandbox.copyCompanion(QLatin1String(companion))) << companion;
        }
    }
    {
        // The portrait placeholder the camera shows while no cast runs.
        QImage placeholder(kWidth, kHeight, QImage::Format_RGB888);
        placeholder.fill(QColor(90, 90, 90));
        ASSERT_TRUE(placeholder.save(sandbox.appFolder() + QStringLiteral("/verImg.bmp"), "BMP"));
    }
    const quint16 airplayPort = 36101;
    ASSERT_TRUE(sandbox.writeConfig(QStringLiteral("[Receivers]\ndiscovery=false\n"
                                                   "androidVideoPort=0\nandroidAudioPort=0\n"
                                                   "discoveryHttpPort=0\n"
                                                   "airplayServerPort=%1\nairplayMirrorPort=36100\n"
                                                   "airplayTimingPort=36100\n"
                                                   "airplayAudioControlPort=36101\n"
                                                   "airplayAudioDataPort=36102\n")
                                        .arg(airplayPort)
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
    const QString speaker = QString::fromStdString(work) + QStringLiteral("/speaker.raw");
    sandbox.setEnvironmentValue(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk"));
    sandbox.setEnvironmentValue(QStringLiteral("SDL_DISKAUDIOFILE"), speaker);
    // The disk driver sleeps this many milliseconds per device period: the
    // AirPlay output's period is 20 ms (882 frames at 44.1 kHz).
    sandbox.setEnvironmentValue(QStringLiteral("SDL_DISKAUDIODELAY"), QStringLiteral("20"));

    QProcess* program = nullptr;
    {
        NetworkNamespaceScope inside(ns.a());
        ASSERT_TRUE(inside.entered());
        program = sandbox.launch();
    }
    ASSERT_TRUE(sandbox.waitForLog(QStringLiteral("BOOT: before exec")))
        << sandbox.log().toStdString();
    ASSERT_TRUE(sandbox.waitForLog(QStringLiteral("开始监听苹果无线投屏..."), 1, 30000))
        << sandbox.log().toStdString();
    ASSERT_TRUE(sandbox.waitForLog(QStringLiteral("[preview] virtual camera "), 1, 30000))
        << sandbox.log().toStdString();

    // Found over multicast DNS from the other namespace.
    media::testing::TestProcess browser(
        {"ip", "netns", "exec", ns.b(), airplay::testing::senderPython(),
         std::string(OZRA_MDNS_TEST_SOURCE_DIR) + "/zeroconf_client.py", "25", work + "/never",
         "_airplay._tcp.local.", "_raop._tcp.local."});
    ASSERT_TRUE(browser.waitForOutput("\"event\"", 40000)) << browser.output();
    const QJsonObject found =
        QJsonDocument::fromJson(QByteArray::fromStdString(browser.output()).split('\n')[0])
            .object();
    ASSERT_EQ(found.value("event").toString(), "resolved") << browser.output();
    for (const QJsonValue& service : found.value("services").toArray()) {
        EXPECT_EQ(service.toObject().value("port").toInt(), airplayPort);
        EXPECT_TRUE(service.toObject().value("ipv4").toArray().contains(
            QString::fromStdString(ns.addressA())));
    }

    // The capture client: 10 samples a second, before, during and after.
    const QString raw = QString::fromStdString(work) + QStringLiteral("/capture.raw");
    QProcess client;
    client.setProcessEnvironment(sandbox.environment());
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(
        bin + QStringLiteral("/vcam_capture"),
        {"--media-type", "0", "--size", QStringLiteral("%1x%2").arg(kWidth).arg(kHeight),
         "--interval", "1000000", "--count", "220", "--raw", raw, "--timeout-ms", "60000"});
    QByteArray clientOutput;
    ASSERT_TRUE(waitWhilePumping(
        [&] {
            clientOutput += client.readAll();
            return clientOutput.contains("connected") || client.state() == QProcess::NotRunning;
        },
        20000));
    ASSERT_TRUE(clientOutput.contains("connected")) << clientOutput.toStdString();

    const std::vector<std::string> inB = {"ip", "netns", "exec", ns.b()};
    const QString castEnded = QStringLiteral("重置投屏对象");
    auto mirror = [&](const std::vector<std::string>& extra) {
        std::vector<std::string> args = {
            "mirror", "--host", ns.addressA(), "--port", std::to_string(airplayPort),
            "--fps",  "10"};
        args.insert(args.end(), extra.begin(), extra.end());
        airplay::testing::SenderRun sender(args, inB);
        EXPECT_EQ(sender.wait(120000), 0) << sender.output();
        return sender.steps();
    };
    auto steps = mirror({"--clip", avc.path, "--audio-seconds", "4", "--loss", "0.05", "--reorder",
                         "0.05", "--audio-payload", "eld-file", "--eld-frames", OZRA_ELD_FIXTURE});
    EXPECT_EQ(steps["mirror"]["frames"].toInt(), kFrames);
    EXPECT_GT(steps["audio"]["sent"].toInt(), 300);
    ASSERT_TRUE(sandbox.waitForLog(castEnded, 1, 30000)) << sandbox.log().toStdString();
    const QString speakerCopy = QString::fromStdString(work) + QStringLiteral("/speaker-first.raw");
    ASSERT_TRUE(QFile::copy(speaker, speakerCopy)) << "no sound output was opened";

    steps = mirror({"--clip", hevc.path});
    EXPECT_EQ(steps["mirror"]["frames"].toInt(), kFrames);
    EXPECT_TRUE(sandbox.waitForLog(castEnded, 2, 30000)) << sandbox.log().toStdString();

    ASSERT_TRUE(waitWhilePumping(
        [&] {
            clientOutput += client.readAll();
            return client.state() == QProcess::NotRunning;
        },
        90000));
    EXPECT_EQ(client.exitCode(), 0) << clientOutput.toStdString();
    EXPECT_EQ(program->state(), QProcess::Running);
    const QString log = sandbox.log();
    sandbox.killAll();
    EXPECT_TRUE(Sandbox::waitForExit(program));

    // Every captured picture is the clip's frame it carries, unscaled.
    const std::map<int, Picture> first = decodeByIndex(avc.stream);
    const std::map<int, Picture> second = decodeByIndex(hevc.stream);
    QFile captured(raw);
    ASSERT_TRUE(captured.open(QIODevice::ReadOnly));
    const QByteArray bytes = captured.readAll();
    const qsizetype sampleBytes = qsizetype{kWidth} * kHeight * 3 / 2;
    std::vector<int> firstSeen;
    std::vector<int> secondSeen;
    double worst = 99.0;
    for (qsizetype at = 0; at + sampleBytes <= bytes.size(); at += sampleBytes) {
        const auto* sample = reinterpret_cast<const uint8_t*>(bytes.constData() + at);
        const int index = media::testing::readFrameIndex(sample, kWidth, kHeight, kWidth);
        const auto& clip = index >= kSecondFirstIndex ? second : first;
        const auto picture = clip.find(index);
        if (picture == clip.end()) {
            continue;  // the placeholder
        }
        worst = std::min(worst, nv12Psnr(sample, picture->second));
        auto& seen = index >= kSecondFirstIndex ? secondSeen : firstSeen;
        if (seen.empty() || seen.back() != index) {
            seen.push_back(index);
        }
    }
    RecordProperty("camera_psnr_db", std::to_string(worst));
    EXPECT_GT(worst, 40.0) << "camera pictures against FFmpeg's decode";
    EXPECT_TRUE(std::is_sorted(firstSeen.begin(), firstSeen.end()));
    EXPECT_TRUE(std::is_sorted(secondSeen.begin(), secondSeen.end()));
    EXPECT_GE(firstSeen.size(), static_cast<size_t>(kFrames / 2));
    EXPECT_GE(secondSeen.size(), static_cast<size_t>(kFrames / 2));
    ASSERT_FALSE(firstSeen.empty());
    ASSERT_FALSE(secondSeen.empty());
    EXPECT_EQ(firstSeen.back(), kFrames - 1);
    EXPECT_EQ(secondSeen.back(), kSecondFirstIndex + kFrames - 1);

    // The sound: at the speaker (the sender's 44.1 kHz stereo) and, when the
    // microphone library is there, through the PCM hub.
    QFile played(speakerCopy);
    ASSERT_TRUE(played.open(QIODevice::ReadOnly));
    const QByteArray pcm = played.readAll();
    std::vector<int16_t> samples(static_cast<size_t>(pcm.size()) / 2);
    std::memcpy(samples.data(), pcm.constData(), samples.size() * 2);
    const size_t loud = media::test::firstLoudFrame(samples, 2, 500);
    ASSERT_LT(loud + 44100, samples.size() / 2) << "no tone reached the speaker";
    EXPECT_NEAR(media::test::leftChannelFrequency(samples, loud + 2205, 44100), 1000.0, 30.0);
    // The fixture's peak is 8192: so loud at the speaker, and at the hub
    // (resampled to 48 kHz, the speaker volume 100) within a few percent.
    int peak = 0;
    for (const int16_t s : samples) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    EXPECT_NEAR(peak, 8192, 1200);
    if (log.contains(QStringLiteral("[VirtualAudio] source PCM to virtual mic started"))) {
        const QRegularExpressionMatch hub =
            QRegularExpression(QStringLiteral("\\[airplay\\] PCM hub session ended after (\\d+) "
                                              "blocks of 960 frames at 48000 Hz, peak (\\d+)"))
                .match(log);
        ASSERT_TRUE(hub.hasMatch()) << log.toStdString();
        EXPECT_GT(hub.captured(1).toInt(), 50);
        EXPECT_NEAR(hub.captured(2).toInt(), 8192, 1200);
    }
    if (::testing::Test::HasFailure()) {
        std::cout << "program log:\n"
                  << log.toStdString() << "\ncapture client:\n"
                  << clientOutput.toStdString() << '\n';
    }
}

}  // namespace
