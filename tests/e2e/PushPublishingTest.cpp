// A cast pushed live by the real program: the built ozracast runs in a
// sandbox with its off-by-default push hook switched on (OZRA_PUSH_RECORD
// and OZRA_PUSH_PUBLISH), the push settings hold one preset whose key is
// protected by the sandbox user's key file, the phone simulator casts an
// H.264 clip with an AAC tone over the Android Wi-Fi protocol, and the
// program's encoders and publisher send it to nginx with its RTMP module.
// Checked: nginx was told the key, recorded H.264 and 48 kHz stereo AAC
// starting on a key frame, and neither the log nor the settings file holds
// the key.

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
#include "media/tests/support/TestStreamMaker.h"
#include "platform/secret/SecretStore.h"
#include "shell/hub/ProcessValues.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"

namespace {

using shell::testing::ensureCoreApplication;
using shell::testing::Sandbox;
using shell::testing::waitWhilePumping;

// Follows one stream key from a saved preset to the server's notice and back through the program's
// output. The servers start first because the preset needs their address; clip, tone, ports and
// settings are written next, since the launched process reads its files and environment from the
// sandbox. The simulator then plays the cast, and the log line about the finished recording marks
// the moment when everything may be stopped. The log and the server's recording are judged after
// both processes have ended.
const QString kKey = QStringLiteral("e2e-Key-9xQ4mTz7");

TEST(OzracastPushPublishingTest, ACastIsPublishedToTheSelectedPreset) {
    ensureCoreApplication();
    const QString bin = Sandbox::buildFolder();
    if (!QFile::exists(bin + QStringLiteral("/phone_sim.py"))) {
        GTEST_FAIL() << "phone_sim.py is not built";
    }
    Sandbox sandbox;
    const QString work = sandbox.tmpFolder();
    livestream::testing::HttpNoticeReceiver notices;
    // The receiver is constructed first because the server is given its port; destruction in
    // reverse order keeps it alive as long as the server.
    livestream::testing::NginxRtmpServer server(work.toStdString(), notices.port());
    ASSERT_TRUE(server.start()) << server.errorLog();

    media::testing::StreamRecipe recipe;
    recipe.width = 720;
    recipe.height = 1280;
    // The simulator sends 10 frames a second, so 90 frames last about 9 seconds, and a group of 15
    // puts a key frame every 1.5 seconds.
    recipe.frames = 90;
    recipe.gop = 15;
    const auto stream = media::testing::makeStream(recipe);
    ASSERT_TRUE(stream.ok());
    const QString clip = work + QStringLiteral("/clip.h264");
    ASSERT_TRUE(media::testing::writeElementaryStream(stream, clip.toStdString()));
    const QString tone = work + QStringLiteral("/tone.aac");
    // The 12 second tone outlasts the 9 second clip. It is made at 44100 Hz on purpose different
    // from the 48000 Hz expected in the recording, so passing the input through unchanged would
    // fail the rate check.
    ASSERT_TRUE(livestream::testing::runProgram(
        QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                   "sine=frequency=1000:sample_rate=44100:duration=12", "-ac", "2",
                                   "-c:a", "aac", "-b:a", "128k", tone}));

    const quint16 videoPort = shell::testing::freeTcpPort();
    const quint16 audioPort = shell::testing::freeTcpPort();
    const quint16 httpPort = shell::testing::freeTcpPort();
    // The same three port numbers go to the program here and, for video and audio, to the port
    // probe and the simulator below.
    ASSERT_TRUE(sandbox.writeConfig(QStringLiteral("[Receivers]\ndiscovery=false\n"
                                                   "androidVideoPort=%1\nandroidAudioPort=%2\n"
                                                   "discoveryHttpPort=%3\n")
                                        .arg(videoPort)
                                        .arg(audioPort)
                                        .arg(httpPort)
                                        .toUtf8()));
    // QFile::open creates a file but not its missing folders, so the folder has to exist first.
    QDir().mkpath(sandbox.configHome() + QStringLiteral("/Morvane"));
    {
        // The inner block closes and flushes the file before QSettings opens the same path to add
        // the preset.
        QFile ini(sandbox.settingsPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(
            "[FormatInfo]\nvcamName=Morvane\nvcamDefaultStatus=false\nfps=30\n"
            "resolution=1080\ntipWhenClose=false\npinTopCkbx=false\nwifiCast=720P\n"
            "[CacheInfo]\nlastlanguage=0\nmicIndex=-1\nspeakerVolume=100\nmicVolume=50\n"
            "noiseVolume=50\naudioSceneMode=0\n"
            "[UserInfo]\nemail=e2e@example.test\nuserid=u-e2e\ntoken=tok-e2e-0003\n");
    }
    {
        // The preset, stored as the dialog stores it, under the sandbox
        // user's key file.
        QSettings settings(sandbox.settingsPath(), QSettings::IniFormat);
        // This global pointer and the secret store pointer below refer to locals of this block, so
        // both are reset to null before the block ends.
        appSettings() = &settings;
        // The key file lies under the XDG_DATA_HOME that the launched program is given, so a key
        // protected here can be read there.
        platform::SecretStore secrets(
            sandbox.environment().value(QStringLiteral("XDG_DATA_HOME")).toStdString() +
            "/morvane/protected-store.key");
        livestream::setStreamKeySecretStore(&secrets);
        livestream::StreamPushPreset preset;
        preset.id = QStringLiteral("4f0c7d7e-0000-4000-8000-000000000001");
        preset.name = QStringLiteral("Local nginx");
        preset.server = QString::fromStdString(server.url());
        preset.streamKey = kKey;
        QString error;
        // The preset's own id is passed as the selected one. EXPECT is used rather than ASSERT
        // because ASSERT would return at once and skip the two resets below, leaving the pointers
        // dangling.
        EXPECT_TRUE(livestream::saveStreamPushPresets({preset}, preset.id, &error))
            << error.toStdString();
        livestream::setStreamKeySecretStore(nullptr);
        appSettings() = nullptr;
    }
    // A process receives its environment when it starts, so these values must be set before
    // launch.
    sandbox.setEnvironmentValue(QStringLiteral("OZRA_PUSH_RECORD"), work + "/push.mkv");
    sandbox.setEnvironmentValue(QStringLiteral("OZRA_PUSH_PUBLISH"), QStringLiteral("1"));
    // SDL's dummy driver lets audio playback run on a machine without a sound device.
    sandbox.setEnvironmentValue(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));

    QProcess* program = sandbox.launch();
    ASSERT_TRUE(sandbox.waitForLog(QStringLiteral("BOOT: before exec")))
        << sandbox.log().toStdString();
    // The boot line alone does not show that the receivers are up; the simulator must not connect
    // until both ports listen.
    ASSERT_TRUE(waitWhilePumping(
        [&] {
            return shell::testing::tcpPortListening(videoPort) &&
                   shell::testing::tcpPortListening(audioPort);
        },
        30000))
        << sandbox.log().toStdString();

    QProcess sim;
    sim.start(QStringLiteral("python3"),
              {bin + QStringLiteral("/phone_sim.py"), "--video-port", QString::number(videoPort),
               "--audio-port", QString::number(audioPort), "--width", "720", "--height", "1280",
               "--fps", "10", "--hold-ms", "1500", "--video", clip, "--audio", tone});
    ASSERT_TRUE(waitWhilePumping([&] { return sim.state() == QProcess::NotRunning; }, 120000));
    EXPECT_EQ(sim.exitCode(), 0) << sim.readAllStandardError().toStdString();
    // The program is left running until it reports the recording as written; killing it right
    // after the simulator ends could cut off the push.
    ASSERT_TRUE(sandbox.waitForLog(QStringLiteral("push recording written: "), 1, 60000))
        << sandbox.log().toStdString();
    sandbox.killAll();
    EXPECT_TRUE(Sandbox::waitForExit(program));
    server.stop();

    // Taken after the program has exited, so the search for the key below covers its output up to
    // the end.
    const QString log = sandbox.log();
    EXPECT_TRUE(log.contains(QStringLiteral("[livestream/publisher] state Publishing")))
        << log.toStdString();
    // nginx's RTMP module posts the stream name as a form field called name, and for this preset
    // that name is the key.
    EXPECT_TRUE(notices.waitForBody("name=" + kKey.toStdString()));
    const auto files = server.recordings();
    // Must be an ASSERT, because front() on an empty list is undefined.
    ASSERT_FALSE(files.empty()) << server.errorLog();
    const QJsonObject probe = livestream::testing::ffprobe(
        {"-v", "error", "-show_streams", QString::fromStdString(files.front())});
    QString videoCodec;
    QJsonObject audio;
    // A stream kind that is absent leaves its variable empty, so the checks below fail: a missing
    // audio stream gives 0 channels, not 2.
    for (const QJsonValue& value : probe.value("streams").toArray()) {
        const QJsonObject s = value.toObject();
        if (s.value("codec_type") == QLatin1String("video")) {
            videoCodec = s.value("codec_name").toString();
        } else if (s.value("codec_type") == QLatin1String("audio")) {
            audio = s;
        }
    }
    EXPECT_EQ(videoCodec, "h264");
    EXPECT_EQ(audio.value("codec_name").toString(), "aac");
    // ffprobe writes sample_rate as a JSON string but channels as a number, hence the two
    // different conversions.
    EXPECT_EQ(audio.value("sample_rate").toString(), "48000");
    EXPECT_EQ(audio.value("channels").toInt(), 2);
    const auto tags = livestream::testing::readFlvTags(files.front());
    for (const auto& tag : tags) {
        // In FLV, tag type 9 is video and AVC packet type 1 is coded picture data, while type 0 is
        // the decoder configuration. The configuration is passed over and the loop stops at the
        // first real picture.
        if (tag.type == 9 && tag.avcPacketType == 1) {
            EXPECT_TRUE(tag.keyFrame);
            break;
        }
    }

    // The key is in no log and not in the settings file in clear.
    EXPECT_FALSE(log.contains(kKey));
    QFile ini(sandbox.settingsPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains(kKey.toUtf8()));
    if (::testing::Test::HasFailure()) {
        std::cout << "program log:\n" << log.toStdString() << '\n';
    }
}

}  // namespace
