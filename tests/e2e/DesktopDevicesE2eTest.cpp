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
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <signal.h>

#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>
#include <libyuv/scale.h>

#include "media/audio/tests/ToneAnalysis.h"
#include "media/tests/support/TestStreamMaker.h"
#include "platform/pipewire/tests/PipeWireFixture.h"
#include "tests/e2e/DesktopDevicesProgram.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"

namespace {

using namespace desktopdevices;
using platform::testing::PipeWireSession;
using shell::testing::ensureCoreApplication;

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

double psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    double squared = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        squared += d * d;
    }
    const double mse = squared / static_cast<double>(n);
    return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

class DesktopDevicesE2eTest : public SessionTest {};

TEST_F(DesktopDevicesE2eTest, PhoneCastReachesCameraAndMicrophoneClients) {
    Program program;
    // The program's log (with the hosts' lines) when anything failed.
    struct LogOnFailure {
        Program& program;
        ~LogOnFailure() { program.printLogIfFailed(); }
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
    const auto stream = makeClip();
    ASSERT_TRUE(stream.ok());
    const QString clip = work + QStringLiteral("/clip.h264");
    ASSERT_TRUE(media::testing::writeElementaryStream(stream, clip.toStdString()));
    std::vector<std::vector<std::uint8_t>> expected;
    for (const auto& decoded : media::testing::decodeToNv12(stream)) {
        expected.push_back(letterbox(decoded, kClipWidth, kClipHeight, w, h));
    }
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kFrames));
    const QString tone = work + QStringLiteral("/tone.aac");
    ASSERT_TRUE(writeTone(tone, 4));

    // A camera client and a microphone client, before, during and after the
    // cast.
    int placeholdersBefore = 0;
    int indexedSeen = 0;
    int backwards = 0;
    int last = -1;
    std::map<int, double> worstPsnr;
    // The cast's pictures are fitted into the client's size; their index is
    // read where the picture lies.
    CameraClient camera;
    camera.onPicture = [&](const std::uint8_t* picture) {
        const int index = castIndex(picture, w, h);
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
    MicrophoneRecording microphone;
    ASSERT_TRUE(microphone.start(micRaw));

    const QJsonObject summary = program.cast({"--video", clip, "--audio", tone});
    EXPECT_EQ(summary.value(QStringLiteral("frames_sent")).toInt(), kFrames);
    ASSERT_TRUE(program.sandbox.waitForLog(QStringLiteral("重置投屏对象"), 1))
        << program.sandbox.log().toStdString();
    // The sound comes later than the pictures: the recording goes on until
    // it holds the whole tone (4 s) or the tone ended.
    auto toneDone = [&] {
        const std::vector<std::int16_t> pcm = readPcm(micRaw);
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
    microphone.stop();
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
    const std::vector<std::int16_t> samples = readPcm(micRaw);
    ASSERT_FALSE(samples.empty()) << "nothing recorded from the microphone";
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
        EXPECT_EQ(nodesListed("morvane_camera"), 1);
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
    EXPECT_EQ(takeThreePictures(), 0);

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
    DeviceRenames renames;
    std::string why;
    ASSERT_TRUE(renames.load(program.sandbox, &why)) << why;

    ASSERT_EQ(renames.setFriendlyName(u"Studio Cam"), 0u);
    EXPECT_TRUE(
        PipeWireSession::waitForOutput("pw-dump", "\"node.description\": \"Studio Cam\"", 1000));
    EXPECT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"Studio Cam\"", 1000));
    ASSERT_EQ(renames.setDeviceName(L"Studio Mic"), 0);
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
    const QString clip = program.sandbox.tmpFolder() + QStringLiteral("/clip.h264");
    ASSERT_TRUE(writeClip(clip));
    int placeholders = 0;
    int indexed = 0;
    CameraClient camera;
    camera.onPicture = [&](const std::uint8_t* picture) {
        if (isPlaceholder(picture, size.width(), size.height())) {
            ++placeholders;
        }
        if (castIndex(picture, size.width(), size.height()) >= 0) {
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
    const QString clip = program.sandbox.tmpFolder() + QStringLiteral("/clip.h264");
    ASSERT_TRUE(writeClip(clip));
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
