// A returning user, end to end: the built ozracast in a sandbox beside a
// private PipeWire session, with a stored signed-in account. The first run
// takes a phone's 1 kHz tone (tools/phone_sim over Android Wi-Fi) into the
// virtual microphone, read by parec; the program is quit the orderly way (a
// termination signal or Ctrl+C); the second run takes the same tone. The
// tone reaches the microphone at the first run's level, the program reports
// the same settings in use, and the file the first run left holds no value
// the user never chose.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <vector>

#include <signal.h>

#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <gtest/gtest.h>

#include "media/audio/tests/ToneAnalysis.h"
#include "platform/pipewire/tests/PipeWireFixture.h"
#include "tests/e2e/DesktopDevicesProgram.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"

namespace {

using namespace desktopdevices;
using platform::testing::PipeWireSession;

const QByteArray kAccount =
    "[UserInfo]\nemail=e2e@example.test\nuserid=u-e2e\ntoken=tok-e2e-0038\n";

// The RMS of the left channel over the tone in a microphone recording (48
// kHz stereo): from half a second after its first loud sample to 100 ms
// before its last; 0 when no tone of at least a second is there.
double toneLevel(const std::vector<std::int16_t>& pcm) {
    const std::size_t frames = pcm.size() / 2;
    const std::size_t first = media::test::firstLoudFrame(pcm, 2, 300);
    if (first >= frames) {
        return 0;
    }
    std::size_t last = frames - 1;
    while (last > first && std::abs(pcm[last * 2]) < 300) {
        --last;
    }
    const std::size_t from = first + 24000;
    const std::size_t to = last > 4800 ? last - 4800 : last;
    if (to <= from + 24000) {
        return 0;
    }
    double energy = 0;
    for (std::size_t i = from; i < to; ++i) {
        energy += static_cast<double>(pcm[i * 2]) * pcm[i * 2];
    }
    return std::sqrt(energy / static_cast<double>(to - from));
}

// The program with everything an install puts beside it, in one sandbox
// kept across its runs (the settings file and the protected store stay).
class ReturningUser {
public:
    explicit ReturningUser(const QString& runtimeFolder) : runtime_(runtimeFolder) {}

    bool prepare(const QByteArray& settings) {
        return program.prepare(runtime_, settings) && makeMedia();
    }

    // Starts a run; true once the receivers listen and the virtual
    // microphone is listed.
    bool start() {
        logBefore_ = program.sandbox.log().size();
        return program.start(30000) &&
               PipeWireSession::waitForOutput("pw-cli ls Node", "\"morvane_microphone\"", 15000);
    }

    // The phone casts the tone; the RMS of the tone at the microphone. On a
    // loaded machine the simulator's sound connection can come before the
    // receiver took its picture connection, and is refused, or no cast
    // starts at all (the log tells both): the phone then casts again, at
    // most twice more. A cast that took place without sound is not cast
    // again.
    double castTone() {
        static const QString refused = QStringLiteral("closed: no Android Wi-Fi cast runs");
        static const QString taken = QStringLiteral("[androidwifi] cast session taken by");
        for (int attempt = 1;; ++attempt) {
            const int refusedBefore = runLog().count(refused);
            const int takenBefore = runLog().count(taken);
            const double level = castToneOnce(attempt);
            const QString log = runLog();
            const bool noCast = log.count(taken) == takenBefore;
            if (level > 0 || attempt == 3 || (!noCast && log.count(refused) == refusedBefore)) {
                return level;
            }
            std::cout << "run " << program.runs << ": "
                      << (noCast ? "no cast started" : "the sound connection was refused")
                      << "; casting again\n";
        }
    }

    // This run's part of the log.
    QString runLog() const { return program.sandbox.log().mid(logBefore_); }

    // Quits the orderly way with one signal (SIGTERM as a session end,
    // SIGINT as Ctrl+C): the staged shutdown with its final save.
    bool quit(int signal) {
        ::kill(static_cast<pid_t>(program.process->processId()), signal);
        return Sandbox::waitForExit(program.process, 60000) &&
               program.process->exitStatus() == QProcess::NormalExit &&
               program.process->exitCode() == 0 &&
               runLog().contains(QStringLiteral(
                   "Final shutdown cleanup complete; quitting application event loop"));
    }

    // The settings in use that this run reported.
    QString valuesInUse() const {
        static const QRegularExpression line(
            QStringLiteral("\\[shell/settings\\] values in use: [^\\n]*"));
        return line.match(runLog()).captured(0);
    }

    double sentLevel() const { return clipLevel(tone_); }

    Program program;

private:
    double castToneOnce(int attempt) {
        const QString raw = program.sandbox.tmpFolder() +
                            QStringLiteral("/mic-%1-%2.raw").arg(program.runs).arg(attempt);
        MicrophoneRecording microphone;
        if (!microphone.start(raw)) {
            return 0;
        }
        program.cast({"--video", clip_, "--audio", tone_});
        // The sound comes later than the pictures: the recording goes on
        // until the tone ended at the microphone (bounded).
        waitWhilePumping(
            [&] {
                const std::vector<std::int16_t> pcm = readPcm(raw);
                const std::size_t frames = pcm.size() / 2;
                const std::size_t start = media::test::firstLoudFrame(pcm, 2, 300);
                if (start >= frames || frames < 24000) {
                    return false;
                }
                for (std::size_t i = frames - 24000; i < frames; ++i) {
                    if (std::abs(pcm[i * 2]) >= 200) {
                        return false;
                    }
                }
                return true;
            },
            20000);
        microphone.stop();
        const double level = toneLevel(readPcm(raw));
        std::cout << "run " << program.runs << ": microphone tone rms " << level << '\n';
        return level;
    }

    bool makeMedia() {
        clip_ = program.sandbox.tmpFolder() + QStringLiteral("/clip.h264");
        tone_ = program.sandbox.tmpFolder() + QStringLiteral("/tone.aac");
        return writeClip(clip_) && writeTone(tone_, 4);
    }

    QString runtime_;
    QString clip_;
    QString tone_;
    qsizetype logBefore_ = 0;
};

// The first-run values of the settings file's keys, as the file stores them.
const std::map<QString, QString>& firstRunValues() {
    static const std::map<QString, QString> values = {
        {"FormatInfo/vcamName", "Morvane"},
        {"FormatInfo/vcamDefaultStatus", "false"},
        {"FormatInfo/fps", "60"},
        {"FormatInfo/resolution", "1080"},
        {"FormatInfo/tipWhenClose", "true"},
        {"FormatInfo/pinTopCkbx", "false"},
        {"FormatInfo/wifiCast", "720P"},
        {"CacheInfo/lastlanguage", "0"},
        {"CacheInfo/micIndex", "0"},
        {"CacheInfo/speakerVolume", "50"},
        {"CacheInfo/micVolume", "50"},
        {"CacheInfo/noiseVolume", "50"},
        {"CacheInfo/audioSceneMode", "0"},
    };
    return values;
}

// Every settings key the file holds has the value the user had: the chosen
// ones in `chosen`, the first-run ones otherwise; no key is empty.
void expectOnlyValuesTheUserHad(const QString& path, const std::map<QString, QString>& chosen) {
    QSettings file(path, QSettings::IniFormat);
    for (const QString& group : {QStringLiteral("FormatInfo"), QStringLiteral("CacheInfo")}) {
        file.beginGroup(group);
        const QStringList keys = file.childKeys();
        file.endGroup();
        for (const QString& key : keys) {
            const QString name = group + u'/' + key;
            const QString value = file.value(name).toString();
            EXPECT_FALSE(value.isEmpty()) << name.toStdString();
            const auto it = chosen.find(name);
            const auto known = firstRunValues().find(name);
            if (it != chosen.end()) {
                EXPECT_EQ(value, it->second) << name.toStdString();
            } else if (known != firstRunValues().end()) {
                EXPECT_EQ(value, known->second) << name.toStdString();
            } else {
                ADD_FAILURE() << "a key the program does not know: " << name.toStdString();
            }
        }
    }
    // The account is still there for the next start.
    EXPECT_EQ(file.value(QStringLiteral("UserInfo/email")).toString(),
              QStringLiteral("e2e@example.test"));
}

class ReturningUserE2eTest : public SessionTest {};

// The program's log when anything failed.
struct LogOnFailure {
    const ReturningUser& user;
    ~LogOnFailure() {
        if (::testing::Test::HasFailure()) {
            std::cout << "program log:\n" << user.program.sandbox.log().toStdString() << '\n';
        }
    }
};

// A first run with only the account stored: the first-run levels. The file
// it leaves brings the second run to the same sound and the same settings,
// and holds no value the user never chose (no frame rate of 0, no empty
// resolution, no speaker volume of 0).
TEST_F(ReturningUserE2eTest, SecondRunHasTheFirstRunsSoundAndSettings) {
    ReturningUser user(runtime_);
    const LogOnFailure logOnFailure{user};
    ASSERT_TRUE(user.prepare(kAccount));
    const double sent = user.sentLevel();
    ASSERT_GT(sent, 1000.0);

    ASSERT_TRUE(user.start());
    const QString firstValues = user.valuesInUse();
    EXPECT_TRUE(firstValues.contains(QStringLiteral("speaker volume 50,")))
        << firstValues.toStdString();
    const double first = user.castTone();
    // The hub's copy of the cast sound carries the speaker level (50 %).
    EXPECT_GT(first, sent * 0.5 * 0.85);
    EXPECT_LT(first, sent * 0.5 * 1.15);
    ASSERT_TRUE(user.quit(SIGTERM));
    expectOnlyValuesTheUserHad(user.program.sandbox.settingsPath(), {});

    ASSERT_TRUE(user.start());
    EXPECT_EQ(user.valuesInUse(), firstValues);
    const double second = user.castTone();
    EXPECT_GT(second, first * 0.8) << "the first cast after the restart is quieter";
    EXPECT_LT(second, first * 1.25);
    ASSERT_TRUE(user.quit(SIGINT));
    expectOnlyValuesTheUserHad(user.program.sandbox.settingsPath(), {});
}

// The user's own speaker and microphone levels (here set in the settings
// the program honours) reach the first cast of each run and are in the file
// after each orderly quit.
TEST_F(ReturningUserE2eTest, TheUsersSpeakerLevelComesBack) {
    ReturningUser user(runtime_);
    const LogOnFailure logOnFailure{user};
    ASSERT_TRUE(
        user.prepare("[CacheInfo]\nspeakerVolume=80\nmicVolume=35\nnoiseVolume=10\n" + kAccount));
    const double sent = user.sentLevel();
    ASSERT_GT(sent, 1000.0);
    const std::map<QString, QString> chosen = {{"CacheInfo/speakerVolume", "80"},
                                               {"CacheInfo/micVolume", "35"},
                                               {"CacheInfo/noiseVolume", "10"}};

    ASSERT_TRUE(user.start());
    const QString firstValues = user.valuesInUse();
    for (const char* shown : {"speaker volume 80,", "microphone volume 35,",
                              "noise suppression 10,", "frame rate 60,", "resolution \"1080\""}) {
        EXPECT_TRUE(firstValues.contains(QLatin1String(shown))) << shown;
    }
    const double first = user.castTone();
    EXPECT_GT(first, sent * 0.8 * 0.85);
    EXPECT_LT(first, sent * 0.8 * 1.15);
    ASSERT_TRUE(user.quit(SIGINT));
    expectOnlyValuesTheUserHad(user.program.sandbox.settingsPath(), chosen);

    ASSERT_TRUE(user.start());
    EXPECT_EQ(user.valuesInUse(), firstValues);
    const double second = user.castTone();
    EXPECT_GT(second, first * 0.8);
    EXPECT_LT(second, first * 1.25);
    ASSERT_TRUE(user.quit(SIGTERM));
    expectOnlyValuesTheUserHad(user.program.sandbox.settingsPath(), chosen);
}

}  // namespace
