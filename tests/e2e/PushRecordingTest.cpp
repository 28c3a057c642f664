// The live-stream encoders on the real road: the built ozracast runs in a
// sandbox with its off-by-default push recording switched on
// (OZRA_PUSH_RECORD), the phone simulator casts a 1080x2340 H.264 clip with
// an AAC tone over the Android Wi-Fi protocol, and the push that the
// program's encoders made of the cast lands in a Matroska file. Checked: the
// recorded pictures are the clip's painted frames in order up to its last,
// on the Android Wi-Fi canvas (886x1920, 1/90000 timeline), and the
// recorded sound is the 1 kHz tone as 48 kHz stereo AAC.

#include <set>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "livestream/encoders/tests/support/LiveStreamTestSupport.h"
#include "media/audio/tests/ToneAnalysis.h"
#include "media/tests/support/TestStreamMaker.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"

namespace {

using shell::testing::ensureCoreApplication;
using shell::testing::Sandbox;
using shell::testing::waitWhilePumping;

// Casts a clip with numbered frames and reads the numbers back from the file the program recorded,
// so loss and reordering show up as plain integers. Clip, tone, configuration and environment are
// prepared before launch, and the simulator starts once both receiver ports listen. The log line
// about the written recording is the signal to stop the program and open the file. Picture size
// and order, then the pitch of the sound, are measured on decoded data, and the packet count from
// the log is compared with the decoded pictures.
constexpr int kWidth = 1080;
// Fitting 2340 lines into a canvas 1920 high scales the width to 1080 * 1920 / 2340 = 886.15,
// which is the 886 expected below.
constexpr int kHeight = 2340;
// Frame numbers run from 0 to 59. At the simulator's 10 frames a second the clip lasts about 6
// seconds.
constexpr int kFrames = 60;

TEST(OzracastPushRecordingTest, ACastIsPushedThroughTheEncoders) {
    ensureCoreApplication();
    const QString bin = Sandbox::buildFolder();
    if (!QFile::exists(bin + QStringLiteral("/phone_sim.py"))) {
        GTEST_FAIL() << "phone_sim.py is not built";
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
    const QString tone = work + QStringLiteral("/tone.aac");
    // Eight seconds of tone cover the 6 second clip. The 44100 Hz source makes the 48000 Hz check
    // depend on a real rate conversion.
    ASSERT_TRUE(livestream::testing::runProgram(
        QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                   "sine=frequency=1000:sample_rate=44100:duration=8", "-ac", "2",
                                   "-c:a", "aac", "-b:a", "128k", tone}));

    const quint16 videoPort = shell::testing::freeTcpPort();
    const quint16 audioPort = shell::testing::freeTcpPort();
    const quint16 httpPort = shell::testing::freeTcpPort();
    // Port 0 is not a port a client can connect to, so a failed search for a free one ends the
    // test here.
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
        // Opening with WriteOnly truncates the file, so the program starts from exactly these
        // settings; the block closes it before launch.
        QFile ini(sandbox.settingsPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(
            "[FormatInfo]\nvcamName=Morvane\nvcamDefaultStatus=false\nfps=30\n"
            "resolution=1080\ntipWhenClose=false\npinTopCkbx=false\nwifiCast=720P\n"
            "[CacheInfo]\nlastlanguage=0\nmicIndex=-1\nspeakerVolume=100\nmicVolume=50\n"
            "noiseVolume=50\naudioSceneMode=0\n"
            "[UserInfo]\nemail=e2e@example.test\nuserid=u-e2e\ntoken=tok-e2e-0002\n");
    }
    const QString recording = work + QStringLiteral("/push.mkv");
    // OZRA_PUSH_PUBLISH is not set by this test, and no stream server is started; the file is what
    // gets examined.
    sandbox.setEnvironmentValue(QStringLiteral("OZRA_PUSH_RECORD"), recording);
    sandbox.setEnvironmentValue(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));

    QProcess* program = sandbox.launch();
    ASSERT_TRUE(sandbox.waitForLog(QStringLiteral("BOOT: before exec")))
        << sandbox.log().toStdString();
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
               "--audio-port", QString::number(audioPort), "--width", QString::number(kWidth),
               "--height", QString::number(kHeight), "--fps", "10", "--hold-ms", "1500", "--video",
               clip, "--audio", tone});
    // Pumping keeps Qt's event loop running during the wait, which lets QProcess notice that the
    // simulator has ended.
    ASSERT_TRUE(waitWhilePumping([&] { return sim.state() == QProcess::NotRunning; }, 90000));
    EXPECT_EQ(sim.exitCode(), 0) << sim.readAllStandardError().toStdString();

    const QString written = QStringLiteral("[shell/livestream] push recording written: ");
    ASSERT_TRUE(sandbox.waitForLog(written, 1, 60000)) << sandbox.log().toStdString();
    // The copy is made after the wait has seen the line, so the pattern below has its line to
    // match.
    const QString log = sandbox.log();
    EXPECT_TRUE(log.contains(QStringLiteral("[shell/livestream] push recording of source 0")));
    // Groups 1 and 2 are the packet counts and group 3 is the rest of the line. For "written: 120
    // video and 300 audio packets" they are 120, 300 and an empty string.
    const QRegularExpression counts(
        QStringLiteral("push recording written: (\\d+) video and (\\d+) audio packets([^\\n]*)"));
    const auto match = counts.match(log);
    ASSERT_TRUE(match.hasMatch());
    // Text that follows the counts after a comma fails the test, and is printed as the reason.
    EXPECT_FALSE(match.captured(3).startsWith(QLatin1Char(','))) << match.captured(3).toStdString();
    // Checked before the kill below, so it shows that finishing the recording did not end the
    // program.
    EXPECT_EQ(program->state(), QProcess::Running);
    sandbox.killAll();
    EXPECT_TRUE(Sandbox::waitForExit(program));

    // Selecting v:0 leaves the video as the single entry, so first() cannot pick up the audio
    // stream.
    const QJsonObject probe =
        livestream::testing::ffprobe({"-show_streams", "-select_streams", "v:0", recording});
    const QJsonObject video = probe.value("streams").toArray().first().toObject();
    EXPECT_EQ(video.value("profile").toString(), "High");
    EXPECT_EQ(video.value("width").toInt(), 886);
    EXPECT_EQ(video.value("height").toInt(), 1920);

    bool decodeErrors = false;
    const auto pictures =
        livestream::testing::decodeVideoFile(recording.toStdString(), &decodeErrors);
    EXPECT_FALSE(decodeErrors);
    std::set<int> distinct;
    int last = -1;
    int backwards = 0;
    for (const auto& picture : pictures) {
        // A picture with a negative index takes no part in the order and distinct counts, but
        // still counts in pictures.size().
        if (picture.index < 0) {
            continue;
        }
        // Each index is compared with the one just before it, and repeats are allowed: 3, 3, 5, 4
        // counts one step backwards, at the 4.
        backwards += picture.index < last ? 1 : 0;
        last = picture.index;
        distinct.insert(picture.index);
    }
    EXPECT_EQ(backwards, 0);
    // With no backwards step, the last index is also the highest, so 59 here means the end of the
    // clip arrived.
    EXPECT_EQ(last, kFrames - 1);
    // Some frames may be dropped: 60 * 2 / 3 asks for at least 40 different ones.
    EXPECT_GE(distinct.size(), static_cast<std::size_t>(kFrames * 2 / 3));
    // At least half of the logged video packets must decode to pictures; the integer division
    // rounds down, so 121 packets ask for 60.
    EXPECT_GE(static_cast<int>(pictures.size()), match.captured(1).toInt() / 2);

    // OZRA_KEEP_PUSH_RECORDING names a file the recording is copied to, for
    // a look at it after the sandbox is gone.
    const QString keep = qEnvironmentVariable("OZRA_KEEP_PUSH_RECORDING");
    if (!keep.isEmpty()) {
        // QFile::copy refuses to overwrite an existing file, so an earlier copy is removed first.
        QFile::remove(keep);
        QFile::copy(recording, keep);
        QFile logCopy(keep + QStringLiteral(".log"));
        if (logCopy.open(QIODevice::WriteOnly)) {
            logCopy.write(log.toUtf8());
        }
    }

    int rate = 0;
    int channels = 0;
    const auto sound =
        livestream::testing::decodeAudioFile(recording.toStdString(), &rate, &channels);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(channels, 2);
    // The simulator's tone peaks at an eighth of full scale.
    const std::size_t loud = media::test::firstLoudFrame(sound, 2, 1000);
    // The samples are interleaved in pairs, so half the size is the number of frames, the unit in
    // which the loud position is counted.
    ASSERT_LT(loud + 48000, sound.size() / 2) << "no tone in the recorded sound";
    // Skips 4800 frames, a tenth of a second, past the onset and then takes 48000 frames, one
    // second, of the first channel.
    const auto second = media::test::channel(sound, 2, 0, loud + 4800, loud + 4800 + 48000);
    // Accepts 990 to 1010 Hz. Samples at 44100 Hz merely labelled as 48000 Hz would measure about
    // 1088 Hz and fail.
    EXPECT_NEAR(media::test::zeroCrossingFrequency(second, 48000), 1000.0, 10.0);
    if (::testing::Test::HasFailure()) {
        std::cout << "program log:\n" << log.toStdString() << '\n';
    }
}

}  // namespace
