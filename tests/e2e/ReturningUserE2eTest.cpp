// A returning user, end to end: the built ozracast in a sandbox beside a
// private PipeWire session, with a stored signed-in account. The first run
// takes a phone's 1 kHz tone (tools/phone_sim over Android Wi-Fi) into the
// virtual microphone, read by parec; the program is quit the orderly way (a
// termination signal or Ctrl+C); the second run takes the same tone. The
// tone reaches the microphone at the first run's level, the program reports
// the same settings in use, and the file the first run left holds no value
// the user never chose.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <map>
#include <vector>

#include <signal.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <gtest/gtest.h>

#include "media/audio/tests/ToneAnalysis.h"
#include "media/camera/CameraLibraryBinding.h"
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

const QByteArray kAccount =
    "[UserInfo]\nemail=e2e@example.test\nuserid=u-e2e\ntoken=tok-e2e-0038\n";

bool runTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

std::vector<std::int16_t> readPcm(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(bytes.size()) / 2);
    std::memcpy(pcm.data(), bytes.constData(), pcm.size() * 2);
    return pcm;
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
        placeholder.fill(QColor(90, 90, 90));
        placeholder.save(sandbox.appFolder() + QStringLiteral("/verImg.bmp"), "BMP");
        videoPort_ = shell::testing::freeTcpPort();
        audioPort_ = shell::testing::freeTcpPort();
        if (!sandbox.writeAndroidReceiverConfig(videoPort_, audioPort_,
                                                shell::testing::freeTcpPort())) {
            return false;
        }
        QDir().mkpath(sandbox.configHome() + QStringLiteral("/Morvane"));
        QFile ini(sandbox.settingsPath());
        if (!ini.open(QIODevice::WriteOnly) || ini.write(settings) != settings.size()) {
            return false;
        }
        ini.close();
        sandbox.setEnvironmentValue(QStringLiteral("PIPEWIRE_RUNTIME_DIR"), runtime_);
        sandbox.setEnvironmentValue(QStringLiteral("PULSE_RUNTIME_PATH"),
                                    runtime_ + QStringLiteral("/pulse"));
        return makeMedia();
    }

    // Starts a run; true once the receivers listen and the virtual
    // microphone is listed.
    bool start() {
        ++runs_;
        logBefore_ = sandbox.log().size();
        process_ = sandbox.launch();
        return sandbox.waitForLog(QStringLiteral("[shell/camera] camera library started"), runs_,
                                  30000) &&
               waitWhilePumping(
                   [&] {
                       return shell::testing::tcpPortListening(videoPort_) &&
                              shell::testing::tcpPortListening(audioPort_);
                   },
                   30000) &&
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
            std::cout << "run " << runs_ << ": "
                      << (noCast ? "no cast started" : "the sound connection was refused")
                      << "; casting again\n";
        }
    }

    // This run's part of the log.
    QString runLog() const { return sandbox.log().mid(logBefore_); }

    // Quits the orderly way with one signal (SIGTERM as a session end,
    // SIGINT as Ctrl+C): the staged shutdown with its final save.
    bool quit(int signal) {
        ::kill(static_cast<pid_t>(process_->processId()), signal);
        return Sandbox::waitForExit(process_, 60000) &&
               process_->exitStatus() == QProcess::NormalExit && process_->exitCode() == 0 &&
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

    Sandbox sandbox;

private:
    double castToneOnce(int attempt) {
        const QString raw =
            sandbox.tmpFolder() + QStringLiteral("/mic-%1-%2.raw").arg(runs_).arg(attempt);
        QProcess microphone;
        microphone.start(QStringLiteral("parec"), {"--device=morvane_microphone", "--format=s16le",
                                                   "--rate=48000", "--channels=2", "--raw", raw});
        if (!microphone.waitForStarted(5000)) {
            return 0;
        }
        QProcess sim;
        sim.start(
            QStringLiteral("python3"),
            QStringList{Sandbox::buildFolder() + QStringLiteral("/phone_sim.py"), "--video-port",
                        QString::number(videoPort_), "--audio-port", QString::number(audioPort_),
                        "--width", QString::number(kClipWidth), "--height",
                        QString::number(kClipHeight), "--fps", QString::number(kPhoneFps),
                        "--hold-ms", "1000", "--video", clip_, "--audio", tone_});
        const bool simEnded =
            waitWhilePumping([&] { return sim.state() == QProcess::NotRunning; }, 60000);
        if (!simEnded) {
            sim.kill();
            sim.waitForFinished(5000);
        }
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
        ::kill(static_cast<pid_t>(microphone.processId()), SIGTERM);
        microphone.waitForFinished(5000);
        const double level = toneLevel(readPcm(raw));
        std::cout << "run " << runs_ << ": microphone tone rms " << level << '\n';
        return level;
    }

    bool makeMedia() {
        media::testing::StreamRecipe recipe;
        recipe.width = kClipWidth;
        recipe.height = kClipHeight;
        recipe.frames = kFrames;
        recipe.gop = 10;
        const auto stream = media::testing::makeStream(recipe);
        clip_ = sandbox.tmpFolder() + QStringLiteral("/clip.h264");
        tone_ = sandbox.tmpFolder() + QStringLiteral("/tone.aac");
        return stream.ok() && media::testing::writeElementaryStream(stream, clip_.toStdString()) &&
               runTool(QStringLiteral("ffmpeg"),
                       {"-v", "error", "-y", "-f", "lavfi", "-i",
                        "sine=frequency=1000:sample_rate=44100:duration=4", "-ac", "2", "-c:a",
                        "aac", "-b:a", "128k", tone_});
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

    QString runtime_;
    quint16 videoPort_ = 0;
    quint16 audioPort_ = 0;
    QString clip_;
    QString tone_;
    QProcess* process_ = nullptr;
    int runs_ = 0;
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

class ReturningUserE2eTest : public ::testing::Test {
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

// The program's log when anything failed.
struct LogOnFailure {
    const ReturningUser& user;
    ~LogOnFailure() {
        if (::testing::Test::HasFailure()) {
            std::cout << "program log:\n" << user.sandbox.log().toStdString() << '\n';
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
    expectOnlyValuesTheUserHad(user.sandbox.settingsPath(), {});

    ASSERT_TRUE(user.start());
    EXPECT_EQ(user.valuesInUse(), firstValues);
    const double second = user.castTone();
    EXPECT_GT(second, first * 0.8) << "the first cast after the restart is quieter";
    EXPECT_LT(second, first * 1.25);
    ASSERT_TRUE(user.quit(SIGINT));
    expectOnlyValuesTheUserHad(user.sandbox.settingsPath(), {});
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
    expectOnlyValuesTheUserHad(user.sandbox.settingsPath(), chosen);

    ASSERT_TRUE(user.start());
    EXPECT_EQ(user.valuesInUse(), firstValues);
    const double second = user.castTone();
    EXPECT_GT(second, first * 0.8);
    EXPECT_LT(second, first * 1.25);
    ASSERT_TRUE(user.quit(SIGTERM));
    expectOnlyValuesTheUserHad(user.sandbox.settingsPath(), chosen);
}

}  // namespace
