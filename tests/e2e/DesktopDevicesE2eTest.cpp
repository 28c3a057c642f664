// The virtual camera, microphone and speaker in the desktop's device lists,
// end to end: the built ozracast runs in a sandbox beside a private PipeWire
// session (pipewire, wireplumber, pipewire-pulse), the phone simulator
// casts a clip with a 1 kHz tone over Android Wi-Fi, and the desktop's own
// clients read the devices: pw-cli and pactl list them, gst-launch-1.0
// pipewiresrc reads the camera, parec the microphone. Nothing of ours is
// loaded into those clients.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <vector>

#include <dlfcn.h>
#include <signal.h>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <libyuv/scale.h>

#include "media/audio/tests/ToneAnalysis.h"
#include "media/camera/CameraLibraryBinding.h"
#include "media/tests/support/FrameIndexPattern.h"
#include "media/tests/support/TestStreamMaker.h"
#include "platform/pipewire/tests/PipeWireFixture.h"
#include "platform/registry/RegistryStore.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"

namespace {

using platform::testing::PipeWireSession;
using shell::testing::ensureCoreApplication;
using shell::testing::Sandbox;
using shell::testing::waitWhilePumping;

constexpr int kClipWidth = 1080;
constexpr int kClipHeight = 2340;
constexpr int kFrames = 30;
constexpr int kPhoneFps = 10;
constexpr std::uint8_t kPlaceholderGrey = 90;

bool runTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Where the camera puts a picture of another shape: scaled to fit, centred
// on even positions, black around it.
struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

Placement placement(int pw, int ph, int dw, int dh) {
    const float sa = static_cast<float>(pw) / static_cast<float>(ph);
    const float da = static_cast<float>(dw) / static_cast<float>(dh);
    int fw = dw;
    int fh = dh;
    if (sa > da) {
        fh = static_cast<int>(static_cast<float>(dw) / sa + 0.5f);
    } else {
        fw = static_cast<int>(static_cast<float>(dh) * sa + 0.5f);
    }
    fw &= ~1;
    fh &= ~1;
    return {((dw - fw) / 2) & ~1, ((dh - fh) / 2) & ~1, fw, fh};
}

// The camera's picture of `nv12` (pw x ph) in a dw x dh sample (bilinear).
std::vector<std::uint8_t> letterbox(const std::vector<std::uint8_t>& nv12, int pw, int ph, int dw,
                                    int dh) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(dw) * dh * 3 / 2, 128);
    std::memset(out.data(), 16, static_cast<std::size_t>(dw) * dh);
    const Placement at = placement(pw, ph, dw, dh);
    const int x = at.x;
    const int y = at.y;
    const int fw = at.width;
    const int fh = at.height;
    libyuv::NV12Scale(
        nv12.data(), pw, nv12.data() + static_cast<std::size_t>(pw) * ph, pw, pw, ph,
        out.data() + static_cast<std::size_t>(y) * dw + x, dw,
        out.data() + static_cast<std::size_t>(dw) * dh + static_cast<std::size_t>(y / 2) * dw + x,
        dw, fw, fh, libyuv::kFilterBilinear);
    return out;
}

// The RMS level of the left channel of `clip` as FFmpeg decodes it (48 kHz
// stereo), over its middle; 0 when it cannot be decoded.
double clipLevel(const QString& clip) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-i", clip, "-f", "s16le", "-ac", "2", "-ar", "48000", "-"});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        return 0;
    }
    const QByteArray pcm = ffmpeg.readAllStandardOutput();
    std::vector<std::int16_t> samples(static_cast<std::size_t>(pcm.size()) / 2);
    std::memcpy(samples.data(), pcm.constData(), samples.size() * 2);
    const std::size_t frames = samples.size() / 2;
    double energy = 0;
    std::size_t counted = 0;
    for (std::size_t i = frames / 4; i < frames * 3 / 4; ++i, ++counted) {
        energy += static_cast<double>(samples[i * 2]) * samples[i * 2];
    }
    return counted != 0 ? std::sqrt(energy / static_cast<double>(counted)) : 0;
}

double psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    double squared = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        squared += d * d;
    }
    const double mse = squared / static_cast<double>(n);
    return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The program in a sandbox beside the session, with the camera library,
// the microphone library, the audio driver and the node hosts.
struct Program {
    Sandbox sandbox;
    QProcess* process = nullptr;
    quint16 videoPort = 0;
    quint16 audioPort = 0;

    bool launch(const QString& runtimeFolder, bool cameraOn) {
        // The camera library with its 32-bit twin and registration tool.
        if (!sandbox.copyCameraLibraries()) {
            std::cerr << "cannot copy the camera libraries\n";
            return false;
        }
        registerTwinWhereItCannotRun();
        for (const char* companion : {"morvane_camera_node", "morvane_audio_host",
                                      "libmorvaneaudiodriver.so", "libMorvaneMic.so"}) {
            if (!sandbox.copyCompanion(QLatin1String(companion))) {
                std::cerr << "cannot copy " << companion << '\n';
                return false;
            }
        }
        QImage placeholder(360, 640, QImage::Format_RGB888);
        placeholder.fill(QColor(kPlaceholderGrey, kPlaceholderGrey, kPlaceholderGrey));
        placeholder.save(sandbox.appFolder() + QStringLiteral("/verImg.bmp"), "BMP");
        videoPort = shell::testing::freeTcpPort();
        audioPort = shell::testing::freeTcpPort();
        const quint16 httpPort = shell::testing::freeTcpPort();
        if (!sandbox.writeAndroidReceiverConfig(videoPort, audioPort, httpPort)) {
            std::cerr << "cannot write the receiver configuration\n";
            return false;
        }
        QDir().mkpath(sandbox.configHome() + QStringLiteral("/Morvane"));
        QFile ini(sandbox.settingsPath());
        if (!ini.open(QIODevice::WriteOnly)) {
            return false;
        }
        ini.write(QStringLiteral(
                      "[FormatInfo]\nvcamName=Morvane\nvcamDefaultStatus=%1\nfps=30\n"
                      "resolution=1080\ntipWhenClose=false\npinTopCkbx=false\nwifiCast=720P\n"
                      "[CacheInfo]\nlastlanguage=0\nmicIndex=0\nspeakerVolume=100\nmicVolume=50\n"
                      "noiseVolume=50\naudioSceneMode=0\n"
                      "[UserInfo]\nemail=e2e@example.test\nuserid=u-e2e\ntoken=tok-e2e-0001\n")
                      .arg(cameraOn ? "true" : "false")
                      .toUtf8());
        ini.close();
        sandbox.setEnvironmentValue(QStringLiteral("PIPEWIRE_RUNTIME_DIR"), runtimeFolder);
        sandbox.setEnvironmentValue(QStringLiteral("PULSE_RUNTIME_PATH"),
                                    runtimeFolder + QStringLiteral("/pulse"));
        process = sandbox.launch();
        return sandbox.waitForLog(QStringLiteral("[shell/camera] camera library started"), 1,
                                  30000) &&
               waitWhilePumping(
                   [&] {
                       return shell::testing::tcpPortListening(videoPort) &&
                              shell::testing::tcpPortListening(audioPort);
                   },
                   15000);
    }

    // A machine that cannot run 32-bit programs cannot run the twin's
    // registration program: the twin is recorded as an earlier
    // registration would have left it (the start-up only checks it).
    void registerTwinWhereItCannotRun() const {
        const QString twin =
            QDir::cleanPath(sandbox.appFolder() + QStringLiteral("/../bin32/libMorvane.so"));
        QProcess probe;
        probe.start(QFileInfo(twin).absolutePath() + QStringLiteral("/regsvr32"), {"/?"});
        if (probe.waitForStarted(5000)) {
            probe.waitForFinished(10000);
            return;
        }
        const QString registry = sandbox.environment().value(QStringLiteral("OZRA_REGISTRY_DIR"));
        const platform::RegistryStore store((registry + QStringLiteral("/user")).toStdString(),
                                            (registry + QStringLiteral("/machine")).toStdString());
        const std::string filter = media::kCameraFilterClsid;
        store.setValue(platform::RegistryHive::ClassesRoot, platform::RegistryView::View32,
                       "CLSID\\" + filter + "\\InprocServer32", "",
                       platform::RegistryValue::string(twin.toStdString()));
        store.createKey(
            platform::RegistryHive::ClassesRoot, platform::RegistryView::View32,
            "CLSID\\" + std::string(media::kVideoInputCategory) + "\\Instance\\" + filter);
    }

    QJsonObject cast(const QStringList& media) {
        QProcess sim;
        const QString bin = Sandbox::buildFolder();
        sim.start(QStringLiteral("python3"),
                  QStringList{bin + QStringLiteral("/phone_sim.py"), "--video-port",
                              QString::number(videoPort), "--audio-port",
                              QString::number(audioPort), "--width", QString::number(kClipWidth),
                              "--height", QString::number(kClipHeight), "--fps",
                              QString::number(kPhoneFps), "--hold-ms", "1000"} +
                      media);
        if (!waitWhilePumping([&] { return sim.state() == QProcess::NotRunning; }, 60000)) {
            sim.kill();
            sim.waitForFinished(5000);
            return {};
        }
        return QJsonDocument::fromJson(sim.readAllStandardOutput().trimmed().split('\n').last())
            .object();
    }

    // The camera node host's picture size, from its last offer in the log.
    QSize cameraSize() const {
        static const QRegularExpression offer(
            QStringLiteral("camera node (?:\"[^\"]*\" published|offers) (\\d+)x(\\d+)"));
        QSize size;
        auto it = offer.globalMatch(sandbox.log());
        while (it.hasNext()) {
            const auto m = it.next();
            size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        }
        return size;
    }

    qint64 hostPid(const QString& label) const {
        const QRegularExpression started(label + QStringLiteral(" host started, pid (\\d+)"));
        qint64 pid = 0;
        auto it = started.globalMatch(sandbox.log());
        while (it.hasNext()) {
            pid = it.next().captured(1).toLongLong();
        }
        return pid;
    }
};

// A camera client writing NV12 pictures of the camera's size to its
// standard output; each picture is looked at as it comes.
struct CameraClient {
    QProcess process;
    QByteArray pending;
    int width = 0;
    int height = 0;
    std::function<void(const std::uint8_t*)> onPicture;
    int pictures = 0;

    void start(int w, int h, int count) {
        width = w;
        height = h;
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
            pending += process.readAllStandardOutput();
            const qsizetype bytes = qsizetype{width} * height * 3 / 2;
            while (pending.size() >= bytes) {
                onPicture(reinterpret_cast<const std::uint8_t*>(pending.constData()));
                ++pictures;
                pending.remove(0, bytes);
            }
        });
        process.start(QStringLiteral("gst-launch-1.0"),
                      {"-q", "pipewiresrc", "target-object=morvane_camera",
                       QStringLiteral("num-buffers=%1").arg(count), "!",
                       QStringLiteral("video/x-raw,format=NV12,width=%1,height=%2").arg(w).arg(h),
                       "!", "fdsink", "fd=1"});
    }
};

bool isPlaceholder(const std::uint8_t* nv12, int width, int height) {
    // The middle of the picture is the grey of the placeholder (BT.601
    // video range: 16 + 219 * 90 / 255).
    const int y = nv12[static_cast<std::size_t>(height / 2) * width + width / 2];
    return media::testing::readFrameIndex(nv12, width, height, width) < 0 &&
           std::abs(y - (16 + 219 * kPlaceholderGrey / 255)) <= 6;
}

class DesktopDevicesE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureCoreApplication();
        const QString bin = Sandbox::buildFolder();
        for (const char* needed :
             {"libMorvane.so", "morvane_camera_node", "morvane_audio_host",
              "libmorvaneaudiodriver.so", "libMorvaneMic.so", "phone_sim.py"}) {
            ASSERT_TRUE(QFile::exists(bin + QLatin1Char('/') + QLatin1String(needed)))
                << needed << " is not built";
        }
        ASSERT_TRUE(session_.start()) << session_.why();
        runtime_ = QString::fromStdString(session_.runtimeFolder());
    }

    PipeWireSession session_;
    QString runtime_;
};

TEST_F(DesktopDevicesE2eTest, PhoneCastReachesCameraAndMicrophoneClients) {
    Program program;
    // The program's log (with the hosts' lines) when anything failed.
    struct LogOnFailure {
        Program& program;
        ~LogOnFailure() {
            if (::testing::Test::HasFailure()) {
                program.sandbox.killAll();
                std::cout << "program log:\n" << program.sandbox.log().toStdString() << '\n';
            }
        }
    } logOnFailure{program};
    ASSERT_TRUE(program.launch(runtime_, true)) << program.sandbox.log().toStdString();
    const QString work = program.sandbox.tmpFolder();

    // The devices are listed by their names.
    ASSERT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"morvane_camera\"", 15000))
        << program.sandbox.log().toStdString();
    ASSERT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"morvane_microphone\"", 15000))
        << program.sandbox.log().toStdString();
    const std::string nodes = PipeWireSession::run("pw-cli ls Node");
    for (const char* expected : {"\"Morvane\"", "\"Video/Source\"", "\"morvane_speaker\"",
                                 "\"Audio/Source\"", "\"Audio/Sink\"", "\"Teskar Audio Driver\""}) {
        EXPECT_NE(nodes.find(expected), std::string::npos) << expected << " in\n" << nodes;
    }
    EXPECT_TRUE(PipeWireSession::waitForOutput("pactl list sources", "morvane_microphone", 5000));
    const QSize size = program.cameraSize();
    ASSERT_TRUE(size.isValid()) << program.sandbox.log().toStdString();
    const int w = size.width();
    const int h = size.height();

    // The clip and FFmpeg's decode of it at the camera's size.
    media::testing::StreamRecipe recipe;
    recipe.width = kClipWidth;
    recipe.height = kClipHeight;
    recipe.frames = kFrames;
    recipe.gop = 10;
    const auto stream = media::testing::makeStream(recipe);
    ASSERT_TRUE(stream.ok());
    const QString clip = work + QStringLiteral("/clip.h264");
    ASSERT_TRUE(media::testing::writeElementaryStream(stream, clip.toStdString()));
    std::vector<std::vector<std::uint8_t>> expected;
    for (const auto& decoded : media::testing::decodeToNv12(stream)) {
        expected.push_back(letterbox(decoded, kClipWidth, kClipHeight, w, h));
    }
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kFrames));
    const QString tone = work + QStringLiteral("/tone.aac");
    ASSERT_TRUE(
        runTool(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                           "sine=frequency=1000:sample_rate=44100:duration=4",
                                           "-ac", "2", "-c:a", "aac", "-b:a", "128k", tone}));

    // A camera client and a microphone client, before, during and after the
    // cast.
    int placeholdersBefore = 0;
    int indexedSeen = 0;
    int backwards = 0;
    int last = -1;
    std::map<int, double> worstPsnr;
    // The cast's pictures are fitted into the client's size; their index is
    // read where the picture lies.
    const Placement cast = placement(kClipWidth, kClipHeight, w, h);
    CameraClient camera;
    camera.onPicture = [&](const std::uint8_t* picture) {
        const int index = media::testing::readFrameIndex(
            picture + static_cast<std::size_t>(cast.y) * w + cast.x, cast.width, cast.height, w);
        if (index < 0) {
            placeholdersBefore += indexedSeen == 0 && isPlaceholder(picture, w, h) ? 1 : 0;
            return;
        }
        ++indexedSeen;
        backwards += index < last ? 1 : 0;
        last = index;
        if (index < kFrames) {
            const double p = psnr(picture, expected[static_cast<std::size_t>(index)].data(),
                                  static_cast<std::size_t>(w) * h * 3 / 2);
            auto [it, fresh] = worstPsnr.emplace(index, p);
            if (!fresh) {
                it->second = std::min(it->second, p);
            }
        }
    };
    camera.start(w, h, 30 * 12);
    ASSERT_TRUE(waitWhilePumping([&] { return camera.pictures >= 5; }, 20000))
        << "no picture reached the camera client (" << camera.pictures
        << " pictures); it printed:\n"
        << camera.process.readAllStandardError().toStdString() << "\nnodes and links:\n"
        << PipeWireSession::run("pw-cli ls Node; pw-cli ls Link");
    const QString micRaw = work + QStringLiteral("/mic.raw");
    QProcess microphone;
    microphone.start(QStringLiteral("parec"), {"--device=morvane_microphone", "--format=s16le",
                                               "--rate=48000", "--channels=2", "--raw", micRaw});
    ASSERT_TRUE(microphone.waitForStarted(5000));

    const QJsonObject summary = program.cast({"--video", clip, "--audio", tone});
    EXPECT_EQ(summary.value(QStringLiteral("frames_sent")).toInt(), kFrames);
    ASSERT_TRUE(program.sandbox.waitForLog(QStringLiteral("重置投屏对象"), 1))
        << program.sandbox.log().toStdString();
    // The sound comes later than the pictures: the recording goes on until
    // it holds the whole tone (4 s) or the tone ended.
    auto toneDone = [&] {
        QFile file(micRaw);
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QByteArray bytes = file.readAll();
        std::vector<std::int16_t> pcm(static_cast<std::size_t>(bytes.size()) / 2);
        std::memcpy(pcm.data(), bytes.constData(), pcm.size() * 2);
        const std::size_t start = media::test::firstLoudFrame(pcm, 2, 500);
        if (start >= pcm.size() / 2) {
            return false;
        }
        const std::size_t frames = pcm.size() / 2;
        const std::size_t tail = frames > 24000 ? frames - 24000 : 0;
        bool quietTail = tail > start;
        for (std::size_t i = tail; i < frames && quietTail; ++i) {
            quietTail = std::abs(pcm[i * 2]) < 200;
        }
        return frames - start > 48000 * 4 || quietTail;
    };
    EXPECT_TRUE(waitWhilePumping(toneDone, 20000)) << "the tone did not end at the microphone";
    ::kill(static_cast<pid_t>(microphone.processId()), SIGTERM);
    microphone.waitForFinished(5000);
    camera.process.kill();
    camera.process.waitForFinished(5000);

    EXPECT_GE(placeholdersBefore, 3) << "the placeholder was not seen before the cast";
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(last, kFrames - 1);
    // The program keeps the newest picture: at a loaded moment one of the
    // phone's frames may be replaced before the camera shows it.
    EXPECT_GE(worstPsnr.size(), static_cast<std::size_t>(kFrames / 3));
    for (const auto& [index, p] : worstPsnr) {
        EXPECT_GT(p, 35.0) << "picture " << index;
    }

    // The microphone: the tone at its level, no gap longer than 20 ms after
    // its first second.
    if (!program.sandbox.log().contains(
            QStringLiteral("[VirtualAudio] source PCM to virtual mic started"))) {
        ADD_FAILURE() << "the cast sound never went to the virtual microphone";
    }
    QFile recorded(micRaw);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    const QByteArray pcm = recorded.readAll();
    std::vector<std::int16_t> samples(static_cast<std::size_t>(pcm.size()) / 2);
    std::memcpy(samples.data(), pcm.constData(), samples.size() * 2);
    const std::size_t first = media::test::firstLoudFrame(samples, 2, 500);
    ASSERT_LT(first + 48000 * 2, samples.size() / 2) << "no tone at the microphone";
    std::size_t lastLoud = samples.size() / 2 - 1;
    while (lastLoud > first && std::abs(samples[lastLoud * 2]) < 500) {
        --lastLoud;
    }
    EXPECT_NEAR(media::test::leftChannelFrequency(samples, first + 4800, 48000), 1000.0, 30.0);
    double energy = 0;
    std::size_t quiet = 0;
    std::size_t longestQuiet = 0;
    const std::size_t from = first + 48000;
    const std::size_t to = lastLoud > 4800 ? lastLoud - 4800 : lastLoud;
    for (std::size_t i = from; i < to; ++i) {
        const std::int16_t s = samples[i * 2];
        energy += static_cast<double>(s) * s;
        // A sine passes zero twice a period; silence stays near it.
        quiet = std::abs(s) < 200 ? quiet + 1 : 0;
        longestQuiet = std::max(longestQuiet, quiet);
    }
    ASSERT_GT(to, from) << "the tone lasted less than a second";
    const double rms = std::sqrt(energy / static_cast<double>(to - from));
    std::cout << "microphone tone rms " << rms << " over " << (to - from) / 48
              << " ms, longest quiet run " << longestQuiet / 48.0 << " ms\n";
    // The level the phone sends: FFmpeg's decode of the clip (its sine
    // source has 1/8 of full scale, and making it stereo puts it into each
    // channel 3 dB lower). The microphone carries it within 1 dB.
    const double sent = clipLevel(tone);
    std::cout << "clip tone rms " << sent << '\n';
    ASSERT_GT(sent, 1000.0);
    EXPECT_GT(rms, sent * 0.89);
    EXPECT_LT(rms, sent * 1.12);
    EXPECT_LT(longestQuiet, 48u * 20) << "a gap in the microphone's sound";

    // A second program of the same user publishes no second camera.
    {
        Program second;
        ASSERT_TRUE(second.launch(runtime_, true)) << second.sandbox.log().toStdString();
        EXPECT_TRUE(second.sandbox.waitForLog(
            QStringLiteral("camera node already published by another program of this user"), 1,
            15000))
            << second.sandbox.log().toStdString();
        const std::string listed = PipeWireSession::run("pw-cli ls Node");
        std::size_t cameras = 0;
        for (std::size_t at = listed.find("\"morvane_camera\""); at != std::string::npos;
             at = listed.find("\"morvane_camera\"", at + 1)) {
            ++cameras;
        }
        EXPECT_EQ(cameras, 1u);
        second.sandbox.killAll();
    }

    // The camera node host killed: restarted, and a client that connects
    // again gets pictures.
    const qint64 hostPid = program.hostPid(QStringLiteral("camera node"));
    ASSERT_GT(hostPid, 0);
    ::kill(static_cast<pid_t>(hostPid), SIGKILL);
    ASSERT_TRUE(
        program.sandbox.waitForLog(QStringLiteral("camera node host died; restarting"), 1, 10000))
        << program.sandbox.log().toStdString();
    ASSERT_TRUE(program.sandbox.waitForLog(QStringLiteral("camera node host started"), 2, 10000));
    EXPECT_NE(program.hostPid(QStringLiteral("camera node")), hostPid);
    ASSERT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"morvane_camera\"", 10000));
    int exitCode = -1;
    PipeWireSession::run(
        "timeout 30 gst-launch-1.0 -q pipewiresrc target-object=morvane_camera "
        "num-buffers=3 ! video/x-raw ! fakesink",
        &exitCode);
    EXPECT_EQ(exitCode, 0);

    // The PipeWire daemon restarted: the nodes are back within 5 s.
    ASSERT_TRUE(session_.restart()) << session_.why();
    EXPECT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"morvane_camera\"", 5000));
    EXPECT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"morvane_microphone\"", 5000));
    EXPECT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"morvane_speaker\"", 5000));

    EXPECT_EQ(program.process->state(), QProcess::Running);
}

// Renames through the program's libraries (the camera library's
// SetFriendlyName, the microphone library's setTeskarmicDeviceName, loaded
// here with the program's environment) are listed within a second.
TEST_F(DesktopDevicesE2eTest, RenamesThroughTheLibrariesAreListed) {
    Program program;
    ASSERT_TRUE(program.launch(runtime_, true)) << program.sandbox.log().toStdString();
    ASSERT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"morvane_camera\"", 15000));
    ASSERT_TRUE(PipeWireSession::waitForOutput("pactl list sources", "morvane_microphone", 15000));
    program.sandbox.applyToThisProcess();
    void* camera = ::dlopen(
        (program.sandbox.appFolder() + QStringLiteral("/libMorvane.so")).toLocal8Bit().constData(),
        RTLD_NOW | RTLD_LOCAL);
    void* microphone = ::dlopen((program.sandbox.appFolder() + QStringLiteral("/libMorvaneMic.so"))
                                    .toLocal8Bit()
                                    .constData(),
                                RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(camera, nullptr) << ::dlerror();
    ASSERT_NE(microphone, nullptr) << ::dlerror();
    auto setFriendlyName =
        reinterpret_cast<std::uint32_t (*)(const char16_t*)>(::dlsym(camera, "SetFriendlyName"));
    auto setDeviceName =
        reinterpret_cast<int (*)(const wchar_t*)>(::dlsym(microphone, "setTeskarmicDeviceName"));
    ASSERT_NE(setFriendlyName, nullptr);
    ASSERT_NE(setDeviceName, nullptr);

    ASSERT_EQ(setFriendlyName(u"Studio Cam"), 0u);
    EXPECT_TRUE(
        PipeWireSession::waitForOutput("pw-dump", "\"node.description\": \"Studio Cam\"", 1000));
    EXPECT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"Studio Cam\"", 1000));
    ASSERT_EQ(setDeviceName(L"Studio Mic"), 0);
    EXPECT_TRUE(PipeWireSession::waitForOutput("pactl list sources", "Studio Mic", 1000));
    EXPECT_TRUE(PipeWireSession::waitForOutput("pactl list sinks", "Studio Mic", 1000));
    // The microphone and the speaker, both under the device's new name.
    auto listedTwice = [] {
        const std::string nodes = PipeWireSession::run("pw-cli ls Node");
        const std::size_t first = nodes.find("\"Studio Mic\"");
        return first != std::string::npos &&
               nodes.find("\"Studio Mic\"", first + 1) != std::string::npos;
    };
    EXPECT_TRUE(waitWhilePumping(listedTwice, 1000));
    program.sandbox.killAll();
}

// The camera switched off: a client of the camera node sees the switch's
// picture (the placeholder), also while a phone casts.
TEST_F(DesktopDevicesE2eTest, CameraSwitchedOffShowsThePlaceholder) {
    Program program;
    ASSERT_TRUE(program.launch(runtime_, false)) << program.sandbox.log().toStdString();
    ASSERT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"morvane_camera\"", 15000));
    const QSize size = program.cameraSize();
    ASSERT_TRUE(size.isValid());
    media::testing::StreamRecipe recipe;
    recipe.width = kClipWidth;
    recipe.height = kClipHeight;
    recipe.frames = kFrames;
    recipe.gop = 10;
    const auto stream = media::testing::makeStream(recipe);
    ASSERT_TRUE(stream.ok());
    const QString clip = program.sandbox.tmpFolder() + QStringLiteral("/clip.h264");
    ASSERT_TRUE(media::testing::writeElementaryStream(stream, clip.toStdString()));
    int placeholders = 0;
    int indexed = 0;
    CameraClient camera;
    camera.onPicture = [&](const std::uint8_t* picture) {
        if (isPlaceholder(picture, size.width(), size.height())) {
            ++placeholders;
        }
        const Placement cast = placement(kClipWidth, kClipHeight, size.width(), size.height());
        if (media::testing::readFrameIndex(
                picture + static_cast<std::size_t>(cast.y) * size.width() + cast.x, cast.width,
                cast.height, size.width()) >= 0) {
            ++indexed;
        }
    };
    camera.start(size.width(), size.height(), 30 * 10);
    ASSERT_TRUE(waitWhilePumping([&] { return camera.pictures >= 5; }, 20000));
    const QJsonObject summary = program.cast({"--video", clip});
    EXPECT_EQ(summary.value(QStringLiteral("frames_sent")).toInt(), kFrames);
    camera.process.kill();
    camera.process.waitForFinished(5000);
    EXPECT_EQ(indexed, 0) << "cast pictures reached the camera while it was off";
    EXPECT_EQ(placeholders, camera.pictures);
    program.sandbox.killAll();
}

// No PipeWire: the program starts and casts as before, and says so once.
TEST(DesktopDevicesWithoutPipeWireE2eTest, ProgramCastsAsBefore) {
    ensureCoreApplication();
    PipeWireSession absent;  // its empty runtime folder: no daemon there
    Program program;
    ASSERT_TRUE(program.launch(QString::fromStdString(absent.runtimeFolder()), true))
        << program.sandbox.log().toStdString();
    media::testing::StreamRecipe recipe;
    recipe.width = kClipWidth;
    recipe.height = kClipHeight;
    recipe.frames = kFrames;
    recipe.gop = 10;
    const auto stream = media::testing::makeStream(recipe);
    ASSERT_TRUE(stream.ok());
    const QString clip = program.sandbox.tmpFolder() + QStringLiteral("/clip.h264");
    ASSERT_TRUE(media::testing::writeElementaryStream(stream, clip.toStdString()));
    const QJsonObject summary = program.cast({"--video", clip});
    EXPECT_EQ(summary.value(QStringLiteral("frames_sent")).toInt(), kFrames);
    EXPECT_TRUE(program.sandbox.waitForLog(QStringLiteral("重置投屏对象"), 1));
    const QString log = program.sandbox.log();
    EXPECT_EQ(log.count(QStringLiteral("[shell/devicenodes]")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("no PipeWire daemon answers")));
    EXPECT_EQ(program.process->state(), QProcess::Running);
    program.sandbox.killAll();
}

}  // namespace
