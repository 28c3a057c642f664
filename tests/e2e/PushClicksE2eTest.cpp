// A push started with the mouse during a phone cast, on a real X screen: the
// built ozracast runs in a sandbox on its own Xvfb screen, the phone
// simulator casts to it over the Android Wi-Fi protocol, and xdotool works
// the preview window as a person does: a right click on the picture, a click
// on the menu's push row, a click on the push settings dialog's push button
// (the selected preset points at a port nobody listens on) and a click on
// the OK button of the box that reports the failed push. Twenty rounds.
// Checked: every round brings the dialog and the box, and the program is
// still running at the end without a memory error report (in the sanitizer
// build the program is instrumented too).
// Also: the main window's shape on the X server with and without xcompmgr.

#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "livestream/publisher/endpoints/StreamEndpointStore.h"
#include "platform/secret/SecretStore.h"
#include "shell/hub/ProcessValues.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"

namespace {

using shell::testing::ensureCoreApplication;
using shell::testing::Sandbox;
using shell::testing::waitWhilePumping;

constexpr int kRounds = 20;

// An X server of its own; the display number is the one Xvfb chose.
class XScreen {
public:
    XScreen() {
        server_.start(QStringLiteral("Xvfb"),
                      {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        waitWhilePumping(
            [&] {
                server_.waitForReadyRead(100);
                output_ += server_.readAllStandardOutput();
                return output_.contains('\n') || server_.state() == QProcess::NotRunning;
            },
            30000);
        const QByteArray number = output_.trimmed();
        if (!number.isEmpty()) {
            display_ = QStringLiteral(":") + QString::fromLatin1(number);
        }
    }
    ~XScreen() {
        server_.terminate();
        server_.waitForFinished(10000);
    }
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    QString display() const { return display_; }

    QString run(const QString& program, const QStringList& arguments) const {
        QProcess client;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display_);
        client.setProcessEnvironment(environment);
        client.start(program, arguments);
        client.waitForFinished(30000);
        return QString::fromUtf8(client.readAllStandardOutput());
    }

private:
    QProcess server_;
    QByteArray output_;
    QString display_;
};

struct WindowFrame {
    QString id;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool shown() const { return width > 0; }
};

// The shown top-level window whose name matches `pattern` (a regular
// expression of xdotool), with its frame read by xwininfo.
WindowFrame findWindow(const XScreen& screen, const QString& pattern) {
    const QStringList ids =
        screen.run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", pattern})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (ids.isEmpty()) {
        return {};
    }
    WindowFrame frame;
    frame.id = ids.back();
    const QString info = screen.run(QStringLiteral("xwininfo"), {"-id", frame.id});
    const auto field = [&info](const char* name) {
        const QRegularExpression pattern(QLatin1String(name) + QStringLiteral(":\\s+(-?\\d+)"));
        return pattern.match(info).captured(1).toInt();
    };
    frame.x = field("Absolute upper-left X");
    frame.y = field("Absolute upper-left Y");
    frame.width = field("Width");
    frame.height = field("Height");
    return frame;
}

void clickAt(const XScreen& screen, int x, int y, int button = 1) {
    screen.run(QStringLiteral("xdotool"), {"mousemove", "--sync", QString::number(x),
                                           QString::number(y), "click", QString::number(button)});
}

bool programRuns(QProcess* program) {
    return program != nullptr && program->state() == QProcess::Running;
}

// Runs `act` until `done` holds, at most `attempts` times; each try waits
// up to `boundMs` for its effect.
bool achieve(const std::function<void(int attempt)>& act, const std::function<bool()>& done,
             int attempts, int boundMs) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (done()) {
            return true;
        }
        act(attempt);
        if (waitWhilePumping(done, boundMs)) {
            return true;
        }
    }
    return done();
}

TEST(OzracastPushClicksE2eTest, TwentyPushesStartedWithTheMouseDuringACast) {
    ensureCoreApplication();
    for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "ffmpeg", "python3"}) {
        ASSERT_FALSE(QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            << tool << " is not installed (scripts/debian-packages.txt)";
    }
    const QString bin = Sandbox::buildFolder();
    ASSERT_TRUE(QFile::exists(bin + QStringLiteral("/phone_sim.py")));
    XScreen screen;
    ASSERT_FALSE(screen.display().isEmpty()) << "Xvfb did not start";
    Sandbox sandbox;
    const QString work = sandbox.tmpFolder();

    // A portrait phone screen and its sound, as the phone's encoders make
    // them, long enough to last all rounds (a push starts on the phone's
    // next pictures).
    const QString clip = work + QStringLiteral("/clip.h264");
    const QString tone = work + QStringLiteral("/tone.aac");
    const QStringList video =
        QStringLiteral(
            "-v error -y -f lavfi -i testsrc2=size=360x640:rate=10 -t 240 -c:v libx264 "
            "-preset ultrafast -profile:v baseline -g 10 -bf 0 -pix_fmt yuv420p")
            .split(QLatin1Char(' '));
    const QStringList sound =
        QStringLiteral(
            "-v error -y -f lavfi -i sine=frequency=1000:sample_rate=44100:duration=240 "
            "-ac 2 -c:a aac")
            .split(QLatin1Char(' '));
    for (const QStringList& arguments : {video + QStringList{clip}, sound + QStringList{tone}}) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
        ASSERT_TRUE(ffmpeg.waitForFinished(60000));
        ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    }

    const quint16 videoPort = shell::testing::freeTcpPort();
    const quint16 audioPort = shell::testing::freeTcpPort();
    const quint16 httpPort = shell::testing::freeTcpPort();
    const quint16 deadPort = shell::testing::freeTcpPort();
    ASSERT_TRUE(sandbox.writeConfig(QStringLiteral("[Receivers]\ndiscovery=false\n"
                                                   "androidVideoPort=%1\nandroidAudioPort=%2\n"
                                                   "discoveryHttpPort=%3\n")
                                        .arg(videoPort)
                                        .arg(audioPort)
                                        .arg(httpPort)
                                        .toUtf8()));
    QDir().mkpath(sandbox.configHome() + QStringLiteral("/Morvane"));
    {
        // Simplified Chinese: the windows carry the program's own titles.
        QFile ini(sandbox.settingsPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(
            "[FormatInfo]\nvcamName=Morvane\nvcamDefaultStatus=false\nfps=30\n"
            "resolution=1080\ntipWhenClose=false\npinTopCkbx=false\nwifiCast=720P\n"
            "[CacheInfo]\nlastlanguage=1\nmicIndex=-1\nspeakerVolume=50\nmicVolume=50\n"
            "noiseVolume=50\naudioSceneMode=0\n"
            "[UserInfo]\nemail=e2e@example.test\nuserid=u-e2e\ntoken=tok-e2e-0004\n");
    }
    {
        // The selected preset, stored as the dialog stores it: a server
        // nobody listens on, so every push fails and the box reports it.
        QSettings settings(sandbox.settingsPath(), QSettings::IniFormat);
        appSettings() = &settings;
        platform::SecretStore secrets(
            sandbox.environment().value(QStringLiteral("XDG_DATA_HOME")).toStdString() +
            "/morvane/protected-store.key");
        livestream::setStreamKeySecretStore(&secrets);
        livestream::StreamPushPreset preset;
        preset.id = QStringLiteral("4f0c7d7e-0000-4000-8000-000000000002");
        preset.name = QStringLiteral("Nobody");
        preset.server = QStringLiteral("rtmp://127.0.0.1:%1/live").arg(deadPort);
        preset.streamKey = QStringLiteral("e2e-clicks");
        QString error;
        EXPECT_TRUE(livestream::saveStreamPushPresets({preset}, preset.id, &error))
            << error.toStdString();
        livestream::setStreamKeySecretStore(nullptr);
        appSettings() = nullptr;
    }
    sandbox.setEnvironmentValue(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    sandbox.setEnvironmentValue(QStringLiteral("DISPLAY"), screen.display());
    // A sound output (SDL's disk driver), so no notice about a missing one.
    sandbox.setEnvironmentValue(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk"));
    sandbox.setEnvironmentValue(QStringLiteral("SDL_DISKAUDIOFILE"),
                                work + QStringLiteral("/speaker.raw"));
    // In the sanitizer build: the program's own memory errors count, the
    // memory still held when it is ended does not.
    sandbox.setEnvironmentValue(QStringLiteral("ASAN_OPTIONS"),
                                QStringLiteral("detect_leaks=0:abort_on_error=0"));

    QProcess* program = sandbox.launch();
    ASSERT_TRUE(waitWhilePumping(
        [&] {
            return shell::testing::tcpPortListening(videoPort) &&
                   shell::testing::tcpPortListening(audioPort);
        },
        90000))
        << sandbox.log().toStdString();

    // The phone keeps the cast open after its last frame until it is ended.
    QProcess phone;
    phone.start(QStringLiteral("python3"),
                {bin + QStringLiteral("/phone_sim.py"), "--video-port", QString::number(videoPort),
                 "--audio-port", QString::number(audioPort), "--width", "360", "--height", "640",
                 "--fps", "10", "--hold-ms", "900000", "--video", clip, "--audio", tone});
    WindowFrame preview;
    ASSERT_TRUE(waitWhilePumping(
        [&] {
            preview = findWindow(screen, QStringLiteral("^Morvane$"));
            return preview.shown() && preview.height > 200;
        },
        60000))
        << sandbox.log().toStdString();
    // The first picture has sized the window to the portrait screen.
    ASSERT_TRUE(waitWhilePumping(
        [&] {
            preview = findWindow(screen, QStringLiteral("^Morvane$"));
            return preview.height > preview.width;
        },
        30000));

    // What the program said: its log and, in the sanitizer build, the
    // sanitizer's report on its error output.
    QString errors;
    const auto report = [&] {
        errors += QString::fromLocal8Bit(program->readAllStandardError());
        return (sandbox.log() + QStringLiteral("\nerror output:\n") + errors).toStdString();
    };
    const QString dialogName = QStringLiteral("^推流设置$");
    const QString boxName = QStringLiteral("^推流$");
    int dialogs = 0;
    int boxes = 0;
    for (int round = 0; round < kRounds && programRuns(program); ++round) {
        SCOPED_TRACE(round);
        preview = findWindow(screen, QStringLiteral("^Morvane$"));
        ASSERT_TRUE(preview.shown());
        // The right-click menu opens at the pointer, its rows 32 pixels high
        // below a 5-pixel margin; the push row is the sixth during a cast.
        const int menuX = preview.x + 40;
        const int menuY = preview.y + 60;
        const bool dialogOpened = achieve(
            [&](int attempt) {
                if (attempt > 0) {
                    screen.run(QStringLiteral("xdotool"), {"key", "Escape"});
                }
                clickAt(screen, menuX, menuY, 3);
                waitWhilePumping([] { return false; }, 300);
                clickAt(screen, menuX + 50, menuY + 5 + 5 * 32 + 16);
            },
            [&] { return findWindow(screen, dialogName).shown(); }, 4, 5000);
        ASSERT_TRUE(dialogOpened) << report();
        ++dialogs;
        // The dialog's push button: the rightmost of its bottom row, 32
        // pixels high, inside margins of 10 + 10 below and 10 + 18 right.
        const bool boxOpened = achieve(
            [&](int attempt) {
                const WindowFrame dialog = findWindow(screen, dialogName);
                if (dialog.shown()) {
                    clickAt(screen, dialog.x + dialog.width - 60 - 8 * attempt,
                            dialog.y + dialog.height - 36);
                }
            },
            [&] {
                return !findWindow(screen, dialogName).shown() &&
                       findWindow(screen, boxName).shown();
            },
            4, 15000);
        ASSERT_TRUE(boxOpened) << report();
        ++boxes;
        // The box's only button, OK, at its bottom right.
        const bool boxClosed = achieve(
            [&](int attempt) {
                const WindowFrame box = findWindow(screen, boxName);
                if (box.shown()) {
                    clickAt(screen, box.x + box.width - 50 + 10 * attempt,
                            box.y + box.height - 25 + 4 * attempt);
                }
            },
            [&] { return !findWindow(screen, boxName).shown(); }, 4, 5000);
        ASSERT_TRUE(boxClosed) << report();
    }
    EXPECT_EQ(dialogs, kRounds);
    EXPECT_EQ(boxes, kRounds);
    EXPECT_TRUE(programRuns(program)) << report();
    phone.kill();
    phone.waitForFinished(10000);
    sandbox.killAll();
    Sandbox::waitForExit(program);
    errors += QString::fromLocal8Bit(program->readAllStandardError());
    EXPECT_FALSE(errors.contains(QStringLiteral("ERROR: AddressSanitizer")))
        << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("runtime error:"))) << errors.toStdString();
}

}  // namespace

namespace {

// The shape the X server keeps for a window ("WxH+X+Y"); empty when the
// window has none (all of it shows).
QString shapeOf(const XScreen& screen, const QString& id) {
    const QString info = screen.run(QStringLiteral("xwininfo"), {"-shape", "-id", id});
    return QRegularExpression(QStringLiteral("Window shape extents:\\s+(\\S+)"))
        .match(info)
        .captured(1);
}

// The main window (a frameless card with a translucent margin) on a screen
// without a compositing manager keeps to its card: the X server holds a
// shape inside the window. When xcompmgr starts, the shape goes (the margin
// is blended with what lies beneath); when it ends, the shape returns.
TEST(OzracastPushClicksE2eTest, TranslucentWindowsFollowTheCompositingManager) {
    ensureCoreApplication();
    for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "xcompmgr"}) {
        ASSERT_FALSE(QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            << tool << " is not installed (scripts/debian-packages.txt)";
    }
    XScreen screen;
    ASSERT_FALSE(screen.display().isEmpty()) << "Xvfb did not start";
    Sandbox sandbox;
    sandbox.setEnvironmentValue(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    sandbox.setEnvironmentValue(QStringLiteral("DISPLAY"), screen.display());
    sandbox.setEnvironmentValue(QStringLiteral("ASAN_OPTIONS"),
                                QStringLiteral("detect_leaks=0:abort_on_error=0"));
    QProcess* program = sandbox.launch();
    WindowFrame main;
    ASSERT_TRUE(waitWhilePumping(
        [&] {
            main = findWindow(screen, QStringLiteral("^Morvane$"));
            return main.shown() && !shapeOf(screen, main.id).isEmpty();
        },
        60000))
        << sandbox.log().toStdString();
    EXPECT_TRUE(sandbox.log().contains(QStringLiteral("compositing manager absent")));
    // The card: inside the window, without the 10-pixel margin.
    const QString card = shapeOf(screen, main.id);
    EXPECT_EQ(card, QStringLiteral("%1x%2+10+10").arg(main.width - 20).arg(main.height - 20));

    QProcess compositor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), screen.display());
    compositor.setProcessEnvironment(environment);
    compositor.start(QStringLiteral("xcompmgr"), {});
    ASSERT_TRUE(compositor.waitForStarted(10000));
    EXPECT_TRUE(waitWhilePumping([&] { return shapeOf(screen, main.id).isEmpty(); }, 30000));
    compositor.terminate();
    compositor.waitForFinished(10000);
    EXPECT_TRUE(waitWhilePumping([&] { return shapeOf(screen, main.id) == card; }, 30000));
    EXPECT_TRUE(programRuns(program));
    sandbox.killAll();
}

}  // namespace
