// The preview window of the real program on a real X screen: the built
// ozracast runs in a sandbox on its own Xvfb screen (1920 x 1080) and plays
// a clip given on its command line; xdotool works the window as a mouse and
// a keyboard do, and xwininfo reads its size from the X server.
// Checked: the maximise button and a double click on the picture fill the
// screen, and Escape brings the restored window back each time.

#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "localmedia/tests/support/ClipMaker.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"

namespace {

using shell::testing::ensureCoreApplication;
using shell::testing::Sandbox;
using shell::testing::waitWhilePumping;

// An X server of its own; the display number is the one Xvfb chose.
class XScreen {
public:
    XScreen() {
        server_.start(QStringLiteral("Xvfb"),
                      {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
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

    // Runs an X client (xdotool, xwininfo) on this screen; its output.
    QString run(const QString& program, const QStringList& arguments, bool* ok = nullptr) const {
        QProcess client;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display_);
        client.setProcessEnvironment(environment);
        client.start(program, arguments);
        const bool finished = client.waitForFinished(30000);
        if (ok != nullptr) {
            *ok = finished && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
        }
        return QString::fromLocal8Bit(client.readAllStandardOutput());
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
};

WindowFrame frameOf(const XScreen& screen, const QString& id);

// The preview window: the shown top-level window named "Morvane" (the
// overlay over its picture carries the program's name).
WindowFrame previewFrame(const XScreen& screen) {
    const QStringList ids =
        screen.run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^Morvane$"})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (ids.isEmpty()) {
        return {};
    }
    return frameOf(screen, ids.front());
}

WindowFrame frameOf(const XScreen& screen, const QString& id) {
    WindowFrame frame;
    frame.id = id;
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

// The program with a stored account (command-line files play only for a
// signed-in user) and the camera switched on.
void prepare(Sandbox& sandbox) {
    ASSERT_TRUE(sandbox.copyCameraLibraries());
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

TEST(OzracastPreviewE2eTest, DoubleClickEscapeAndTheMaximiseButtonSwitchTheWindowMode) {
    ensureCoreApplication();
    for (const char* tool : {"Xvfb", "xdotool", "xwininfo"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            GTEST_FAIL() << tool << " is not installed";
        }
    }
    if (!QFile::exists(Sandbox::buildFolder() + QStringLiteral("/libMorvane.so"))) {
        GTEST_FAIL() << "libMorvane.so is not built";
    }
    XScreen screen;
    ASSERT_FALSE(screen.display().isEmpty()) << "Xvfb did not start";
    Sandbox sandbox;
    prepare(sandbox);
    localmedia::testing::ClipRecipe recipe;
    recipe.width = 640;
    recipe.height = 360;
    recipe.seconds = 120;
    const QString clip = sandbox.tmpFolder() + QStringLiteral("/clip.mp4");
    ASSERT_TRUE(localmedia::testing::makeClip(recipe, clip.toStdString()));
    sandbox.setEnvironmentValue(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    sandbox.setEnvironmentValue(QStringLiteral("DISPLAY"), screen.display());
    // SDL's disk driver as the speaker: a sound output, so no notice that
    // the machine has none covers the window.
    sandbox.setEnvironmentValue(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk"));
    sandbox.setEnvironmentValue(QStringLiteral("SDL_DISKAUDIOFILE"),
                                sandbox.tmpFolder() + QStringLiteral("/speaker.raw"));
    sandbox.launch({clip});
    ASSERT_TRUE(
        sandbox.waitForLog(QStringLiteral("[preview/local] playing entry 0 of 1"), 1, 60000))
        << sandbox.log().toStdString();

    WindowFrame restored;
    ASSERT_TRUE(waitWhilePumping(
        [&] {
            restored = previewFrame(screen);
            return restored.width > 0 && restored.width < 1920;
        },
        30000))
        << sandbox.log().toStdString();
    const auto fillsTheScreen = [](const WindowFrame& f) {
        return f.x == 0 && f.y == 0 && f.width == 1920 && f.height == 1080;
    };
    const auto xdotool = [&](const QStringList& arguments) {
        bool ok = false;
        screen.run(QStringLiteral("xdotool"), arguments, &ok);
        EXPECT_TRUE(ok) << arguments.join(QLatin1Char(' ')).toStdString();
    };

    const auto isRestored = [](const WindowFrame& f) { return f.width > 0 && f.width < 1920; };
    // Works the window at its current frame until it shows `wanted`: until
    // the first picture has sized the window, a click may land where a
    // button is about to be. Each try waits for its effect first.
    const auto achieve = [&](const std::function<void(const WindowFrame&)>& act,
                             const std::function<bool(const WindowFrame&)>& wanted) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const WindowFrame now = previewFrame(screen);
            if (wanted(now)) {
                return true;
            }
            act(now);
            if (waitWhilePumping([&] { return wanted(previewFrame(screen)); }, 5000)) {
                return true;
            }
        }
        return false;
    };
    const auto escape = [&](const WindowFrame& f) {
        xdotool({"windowfocus", "--sync", f.id, "key", "Escape"});
    };

    // The maximise button: left of the close button in the title bar
    // (25 x 25 at width - 53, 5).
    EXPECT_TRUE(achieve(
        [&](const WindowFrame& f) {
            xdotool({"mousemove", QString::number(f.x + f.width - 41), QString::number(f.y + 17),
                     "click", "1"});
        },
        fillsTheScreen))
        << sandbox.log().toStdString();
    // Escape on the window that has the keyboard.
    EXPECT_TRUE(achieve(escape, isRestored));
    const WindowFrame normal = previewFrame(screen);
    // A double click on the picture (left of the playlist panel).
    EXPECT_TRUE(achieve(
        [&](const WindowFrame& f) {
            xdotool({"mousemove", QString::number(f.x + 60), QString::number(f.y + f.height - 80),
                     "click", "--repeat", "2", "--delay", "80", "1"});
        },
        fillsTheScreen));
    EXPECT_TRUE(achieve(escape, [&](const WindowFrame& f) {
        return f.width == normal.width && f.height == normal.height;
    }));
    sandbox.killAll();
}

}  // namespace
