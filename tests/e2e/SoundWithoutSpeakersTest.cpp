// The phone's sound where the computer's own audio falls short, through the
// real program: the built ozracast in a sandbox with a stored account, the
// phone simulator casting an H.264 clip with a 1 kHz AAC tone over the
// Android Wi-Fi protocol.
//
// No speaker: no sound server is reachable and ALSA knows no device (the
// first start says "No audio output device detected"); the virtual
// microphone library beside the program, and a reader in another process
// following the driver's side of the microphone section. The tone reaches
// the microphone ring.
//
// A microphone that cannot be opened: SDL's file driver gives the program
// one capture device, whose input file does not exist; it is the chosen
// microphone, and the program's push hook publishes the cast to nginx with
// its RTMP module. The push starts, says that the microphone could not be
// opened, and nginx records the cast's tone (checked on ffmpeg's decode of
// the recording).

#include <cstring>
#include <iostream>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <gtest/gtest.h>

#include "livestream/encoders/tests/support/LiveStreamTestSupport.h"
#include "livestream/publisher/endpoints/StreamEndpointStore.h"
#include "livestream/publisher/tests/support/PublishTestSupport.h"
#include "media/audio/tests/ToneAnalysis.h"
#include "media/tests/support/TestStreamMaker.h"
#include "platform/secret/SecretStore.h"
#include "shell/hub/ProcessValues.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"

namespace {

using shell::testing::ensureCoreApplication;
using shell::testing::Sandbox;
using shell::testing::waitWhilePumping;

const QString kKey = QStringLiteral("e2e-Key-mic7Q2wz");

// A sandbox with a stored account, the Android Wi-Fi receivers on free
// ports, the clip and the tone made.
class SoundWithoutSpeakersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureCoreApplication();
        bin = Sandbox::buildFolder();
        if (!QFile::exists(bin + QStringLiteral("/phone_sim.py"))) {
            GTEST_FAIL() << "phone_sim.py is not built";
        }
        work = sandbox.tmpFolder();
        media::testing::StreamRecipe recipe;
        recipe.width = 720;
        recipe.height = 1280;
        recipe.frames = 90;
        recipe.gop = 15;
        const auto stream = media::testing::makeStream(recipe);
        ASSERT_TRUE(stream.ok());
        clip = work + QStringLiteral("/clip.h264");
        ASSERT_TRUE(media::testing::writeElementaryStream(stream, clip.toStdString()));
        tone = work + QStringLiteral("/tone.aac");
        ASSERT_TRUE(livestream::testing::runProgram(
            QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                       "sine=frequency=1000:sample_rate=44100:duration=12", "-ac",
                                       "2", "-c:a", "aac", "-b:a", "128k", tone}));
        videoPort = shell::testing::freeTcpPort();
        audioPort = shell::testing::freeTcpPort();
        const quint16 httpPort = shell::testing::freeTcpPort();
        ASSERT_TRUE(sandbox.writeConfig(QStringLiteral("[Receivers]\ndiscovery=false\n"
                                                       "androidVideoPort=%1\nandroidAudioPort=%2\n"
                                                       "discoveryHttpPort=%3\n")
                                            .arg(videoPort)
                                            .arg(audioPort)
                                            .arg(httpPort)
                                            .toUtf8()));
        QDir().mkpath(sandbox.configHome() + QStringLiteral("/Morvane"));
    }

    void TearDown() override {
        sandbox.killAll();
        if (::testing::Test::HasFailure()) {
            std::cout << "program log:\n" << sandbox.log().toStdString() << '\n';
        }
    }

    void writeSettings(const char* micIndex) {
        QFile ini(sandbox.settingsPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(
            QByteArray("[FormatInfo]\nvcamName=Morvane\nvcamDefaultStatus=false\nfps=30\n"
                       "resolution=1080\ntipWhenClose=false\npinTopCkbx=false\nwifiCast=720P\n"
                       "[CacheInfo]\nlastlanguage=0\nmicIndex=") +
            micIndex +
            "\nspeakerVolume=100\nmicVolume=50\nnoiseVolume=50\naudioSceneMode=0\n"
            "[UserInfo]\nemail=e2e@example.test\nuserid=u-e2e\ntoken=tok-e2e-0007\n");
    }

    // The program, once its receivers listen.
    QProcess* launch() {
        QProcess* program = sandbox.launch();
        EXPECT_TRUE(sandbox.waitForLog(QStringLiteral("BOOT: before exec")));
        EXPECT_TRUE(waitWhilePumping(
            [&] {
                return shell::testing::tcpPortListening(videoPort) &&
                       shell::testing::tcpPortListening(audioPort);
            },
            30000));
        return program;
    }

    void startPhone(QProcess& sim) {
        sim.start(
            QStringLiteral("python3"),
            {bin + QStringLiteral("/phone_sim.py"), "--video-port", QString::number(videoPort),
             "--audio-port", QString::number(audioPort), "--width", "720", "--height", "1280",
             "--fps", "10", "--hold-ms", "1500", "--video", clip, "--audio", tone});
    }

    Sandbox sandbox;
    QString bin;
    QString work;
    QString clip;
    QString tone;
    quint16 videoPort = 0;
    quint16 audioPort = 0;
};

TEST_F(SoundWithoutSpeakersTest, ThePhonesToneReachesTheMicrophoneWithoutASpeaker) {
    for (const char* needed : {"libMorvaneMic.so", "VmicSectionReader"}) {
        if (!QFile::exists(bin + QLatin1Char('/') + QLatin1String(needed))) {
            GTEST_FAIL() << needed << " is not built";
        }
    }
    ASSERT_TRUE(sandbox.copyCompanion(QStringLiteral("libMorvaneMic.so")));
    writeSettings("-1");
    // No speaker anywhere: SDL and Qt left to the system's own sound, no
    // sound server in the sandbox's runtime folder, and an ALSA set-up
    // without devices.
    const QString alsa = work + QStringLiteral("/asound.conf");
    {
        QFile empty(alsa);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    sandbox.removeEnvironmentValue(QStringLiteral("SDL_AUDIODRIVER"));
    sandbox.removeEnvironmentValue(QStringLiteral("PULSE_SERVER"));
    sandbox.removeEnvironmentValue(QStringLiteral("PIPEWIRE_REMOTE"));
    sandbox.setEnvironmentValue(QStringLiteral("ALSA_CONFIG_PATH"), alsa);

    QProcess* program = launch();
    ASSERT_FALSE(HasFailure()) << sandbox.log().toStdString();
    EXPECT_TRUE(sandbox.log().contains(QStringLiteral("[shell/notice] notice 20 queued")))
        << "the first start says there is no sound output";

    // The driver's side of the microphone section, in another process: 8 s
    // of 48 kHz stereo once the cast's sound flows.
    const QString ring = work + QStringLiteral("/ring.raw");
    QProcess reader;
    reader.setProcessEnvironment(sandbox.environment());
    reader.start(bin + QStringLiteral("/VmicSectionReader"),
                 {QString::number(48000 * 4 * 8), ring, work + QStringLiteral("/stop")});
    ASSERT_TRUE(reader.waitForStarted(10000));

    QProcess sim;
    startPhone(sim);
    ASSERT_TRUE(waitWhilePumping([&] { return sim.state() == QProcess::NotRunning; }, 120000));
    EXPECT_EQ(sim.exitCode(), 0) << sim.readAllStandardError().toStdString();
    ASSERT_TRUE(waitWhilePumping([&] { return QFile::exists(ring); }, 40000))
        << "the microphone ring received no sound";
    QFile(work + QStringLiteral("/stop")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(waitWhilePumping([&] { return reader.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(program->state(), QProcess::Running);
    const QString log = sandbox.log();
    sandbox.killAll();
    EXPECT_TRUE(Sandbox::waitForExit(program));

    EXPECT_TRUE(log.contains(QStringLiteral("无法打开音频设备:"))) << "no speaker was opened";
    EXPECT_TRUE(log.contains(QStringLiteral("[VirtualAudio] source PCM to virtual mic started")));
    const std::vector<std::int16_t> samples = media::test::readS16File(ring.toStdString());
    const std::size_t loud = media::test::firstLoudFrame(samples, 2, 500);
    ASSERT_LT(loud + 48000, samples.size() / 2) << "the tone is not in the microphone ring";
    EXPECT_NEAR(media::test::leftChannelFrequency(samples, loud + 2400, 48000), 1000.0, 30.0);
}

TEST_F(SoundWithoutSpeakersTest, APushWithAMicrophoneThatCannotOpenPublishesTheCastsTone) {
    livestream::testing::HttpNoticeReceiver notices;
    livestream::testing::NginxRtmpServer server(work.toStdString(), notices.port());
    ASSERT_TRUE(server.start()) << server.errorLog();
    writeSettings("0");
    {
        // The preset, stored as the dialog stores it, under the sandbox
        // user's key file.
        QSettings settings(sandbox.settingsPath(), QSettings::IniFormat);
        appSettings() = &settings;
        platform::SecretStore secrets(
            sandbox.environment().value(QStringLiteral("XDG_DATA_HOME")).toStdString() +
            "/morvane/protected-store.key");
        livestream::setStreamKeySecretStore(&secrets);
        livestream::StreamPushPreset preset;
        preset.id = QStringLiteral("4f0c7d7e-0000-4000-8000-000000000007");
        preset.name = QStringLiteral("Local nginx");
        preset.server = QString::fromStdString(server.url());
        preset.streamKey = kKey;
        QString error;
        EXPECT_TRUE(livestream::saveStreamPushPresets({preset}, preset.id, &error))
            << error.toStdString();
        livestream::setStreamKeySecretStore(nullptr);
        appSettings() = nullptr;
    }
    sandbox.setEnvironmentValue(QStringLiteral("OZRA_PUSH_PUBLISH"), QStringLiteral("1"));
    sandbox.setEnvironmentValue(QStringLiteral("OZRA_PUSH_RECORD"), work + "/push.mkv");
    // SDL's file driver: a speaker (a file) and one microphone, whose input
    // file is missing, so it cannot be opened.
    sandbox.setEnvironmentValue(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk"));
    sandbox.setEnvironmentValue(QStringLiteral("SDL_DISKAUDIOFILE"), work + "/speaker.raw");
    sandbox.setEnvironmentValue(QStringLiteral("SDL_DISKAUDIOFILEIN"),
                                work + "/no-such-microphone.raw");

    QProcess* program = launch();
    ASSERT_FALSE(HasFailure()) << sandbox.log().toStdString();
    QProcess sim;
    startPhone(sim);
    ASSERT_TRUE(waitWhilePumping([&] { return sim.state() == QProcess::NotRunning; }, 120000));
    EXPECT_EQ(sim.exitCode(), 0) << sim.readAllStandardError().toStdString();
    ASSERT_TRUE(sandbox.waitForLog(QStringLiteral("push recording written: "), 1, 60000))
        << sandbox.log().toStdString();
    const QString log = sandbox.log();
    sandbox.killAll();
    EXPECT_TRUE(Sandbox::waitForExit(program));
    server.stop();

    EXPECT_TRUE(log.contains(QStringLiteral("the microphone could not be opened")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("推流音频启动失败")));
    EXPECT_TRUE(log.contains(QStringLiteral("[livestream/publisher] state Publishing")))
        << log.toStdString();
    EXPECT_TRUE(notices.waitForBody("name=" + kKey.toStdString()));
    const auto files = server.recordings();
    ASSERT_FALSE(files.empty()) << server.errorLog();

    // ffmpeg's decode of what nginx recorded: the cast's 1 kHz tone.
    const QString raw = work + QStringLiteral("/published.raw");
    ASSERT_TRUE(livestream::testing::runProgram(
        QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", QString::fromStdString(files.front()),
                                   "-vn", "-f", "s16le", "-ac", "2", "-ar", "48000", raw}));
    const std::vector<std::int16_t> samples = media::test::readS16File(raw.toStdString());
    const std::size_t loud = media::test::firstLoudFrame(samples, 2, 500);
    ASSERT_LT(loud + 48000, samples.size() / 2) << "the published sound holds no tone";
    EXPECT_NEAR(media::test::leftChannelFrequency(samples, loud + 2400, 48000), 1000.0, 30.0);
    EXPECT_FALSE(log.contains(kKey));
}

}  // namespace
