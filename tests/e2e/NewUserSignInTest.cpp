// A new user's first run, end to end: the run command's set-up
// (scripts/local-account-service.sh) starts the local account-service
// stand-in on loopback because ozracast.conf names no service, and the
// built ozracast runs on a private X server with its configuration and no
// stored account. The user presses the sign-in button (xdotool), the
// program asks the service for a QR code, and a person confirms the login on
// the service's own pages (the list of waiting sign-ins, then the
// confirmation form). Checked: the sign-in window closes by itself once the
// account has arrived, the receivers start only after that, the phone
// simulator casts a clip, and a capture client in another process
// sees the clip's frames at the virtual camera.

#include <cstdint>
#include <set>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "media/tests/support/FrameIndexPattern.h"
#include "media/tests/support/TestStreamMaker.h"
#include "platform/window/tests/XvfbDisplay.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"

namespace {

using shell::testing::ensureCoreApplication;
using shell::testing::Sandbox;
using shell::testing::waitWhilePumping;

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr int kFrames = 30;
constexpr int kCaptureWidth = 360;
constexpr int kCaptureHeight = 640;
// The sign-in button's centre in the main window: the title bar starts at
// the window's 10-pixel shadow margin, the button at x 750, y 5 in it.
constexpr int kSignInX = 768;
constexpr int kSignInY = 25;

// Runs a tool to its end (bound 30 s); its standard output, or nothing
// when it failed.
QByteArray toolOutput(const QString& program, const QStringList& args,
                      const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
    if (!waitWhilePumping([&] { return process.state() == QProcess::NotRunning; }, 30000)) {
        process.kill();
        process.waitForFinished(5000);
        return {};
    }
    return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
}

// A page of the service as a browser would fetch it, or the answer to a
// form sent to it; empty on failure.
QByteArray fetch(QNetworkAccessManager& network, const QString& url, const QByteArray& form = {}) {
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = form.isEmpty() ? network.get(request) : network.post(request, form);
    waitWhilePumping([&] { return reply->isFinished(); }, 15000);
    const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : "";
    reply->deleteLater();
    return body;
}

// The program's visible window of `width` x `height` on the display; empty
// while none shows.
QString windowOfSize(qint64 pid, int width, int height, const QProcessEnvironment& environment) {
    const QByteArray ids =
        toolOutput(QStringLiteral("xdotool"),
                   {"search", "--onlyvisible", "--pid", QString::number(pid)}, environment);
    for (const QByteArray& id : ids.split('\n')) {
        if (id.trimmed().isEmpty()) {
            continue;
        }
        const QByteArray geometry = toolOutput(
            QStringLiteral("xdotool"),
            {"getwindowgeometry", "--shell", QString::fromLatin1(id.trimmed())}, environment);
        if (geometry.contains("WIDTH=" + QByteArray::number(width) + "\n") &&
            geometry.contains("HEIGHT=" + QByteArray::number(height) + "\n")) {
            return QString::fromLatin1(id.trimmed());
        }
    }
    return {};
}

// The main window (890 x 530).
QString mainWindowId(qint64 pid, const QProcessEnvironment& environment) {
    return windowOfSize(pid, 890, 530, environment);
}

// The QR sign-in window (300 x 345).
QString signInWindowId(qint64 pid, const QProcessEnvironment& environment) {
    return windowOfSize(pid, 300, 345, environment);
}

TEST(OzracastNewUserE2eTest, SignsInOnTheConfirmationPageAndCasts) {
    ensureCoreApplication();
    const QString bin = Sandbox::buildFolder();
    for (const char* needed : {"libMorvane.so", "vcam_capture", "phone_sim.py",
                               "../bin32/libMorvane.so", "../bin32/regsvr32"}) {
        if (!QFile::exists(bin + QLatin1Char('/') + QLatin1String(needed))) {
            GTEST_FAIL() << needed << " is not built";
        }
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        GTEST_FAIL() << "xdotool is not installed";
    }
    platform::testing::XvfbDisplay display;
    if (!display.available()) {
        GTEST_FAIL() << "Xvfb is not available";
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

    // The camera library and its 32-bit twin with the registration program.
    for (const char* companion : {"libMorvane.so", "../bin32/libMorvane.so", "../bin32/regsvr32"}) {
        ASSERT_TRUE(sandbox.copyCompanion(QLatin1String(companion))) << companion;
    }
    {
        QImage placeholder(kCaptureWidth, kCaptureHeight, QImage::Format_RGB888);
        placeholder.fill(QColor(90, 90, 90));
        ASSERT_TRUE(placeholder.save(sandbox.appFolder() + QStringLiteral("/verImg.bmp"), "BMP"));
    }
    const quint16 videoPort = shell::testing::freeTcpPort();
    const quint16 audioPort = shell::testing::freeTcpPort();
    const quint16 httpPort = shell::testing::freeTcpPort();
    ASSERT_TRUE(videoPort != 0 && audioPort != 0 && httpPort != 0);
    // As shipped: no account service named.
    ASSERT_TRUE(sandbox.writeConfig(QStringLiteral("[AccountService]\nbaseUrl=\nsigningSuffix=\n"
                                                   "[Receivers]\ndiscovery=false\n"
                                                   "androidVideoPort=%1\nandroidAudioPort=%2\n"
                                                   "discoveryHttpPort=%3\n")
                                        .arg(videoPort)
                                        .arg(audioPort)
                                        .arg(httpPort)
                                        .toUtf8()));
    ASSERT_TRUE(sandbox.copyCompanion(QStringLiteral("account_service.py")));
    // The run command's set-up; the shell waits on its input and ends the
    // stand-in when that closes.
    QProcess setUp;
    setUp.setProcessEnvironment(sandbox.environment());
    setUp.start(
        QStringLiteral("bash"),
        {QStringLiteral("-c"), QStringLiteral("source '%1/scripts/local-account-service.sh'; "
                                              "ozra_local_account_service '%2'; "
                                              "echo \"config=${OZRACAST_CONFIG:-none}\"; read -r _")
                                   .arg(QStringLiteral(OZRA_SOURCE_DIR), sandbox.appFolder())});
    // However the test ends, the shell ends through its trap (a killed one
    // would leave the stand-in running).
    struct EndSetUp {
        QProcess& shell;
        ~EndSetUp() {
            shell.closeWriteChannel();
            shell.waitForFinished(15000);
        }
    } endSetUp{setUp};
    QByteArray setUpOutput;
    ASSERT_TRUE(waitWhilePumping(
        [&] {
            setUpOutput += setUp.readAllStandardOutput();
            return setUpOutput.contains("config=") || setUp.state() == QProcess::NotRunning;
        },
        30000));
    const QRegularExpressionMatch configLine =
        QRegularExpression(QStringLiteral("config=(/\\S+)")).match(QString::fromUtf8(setUpOutput));
    ASSERT_TRUE(configLine.hasMatch())
        << setUpOutput.toStdString() << setUp.readAllStandardError().toStdString();
    const QRegularExpressionMatch baseLine =
        QRegularExpression(QStringLiteral("runs at (http://127\\.0\\.0\\.1:\\d+)"))
            .match(QString::fromUtf8(setUpOutput));
    ASSERT_TRUE(baseLine.hasMatch()) << setUpOutput.toStdString();
    const QString base = baseLine.captured(1);
    sandbox.setEnvironmentValue(QStringLiteral("OZRACAST_CONFIG"), configLine.captured(1));
    // A first run: the camera on by default, nobody signed in.
    QDir().mkpath(sandbox.configHome() + QStringLiteral("/Morvane"));
    {
        QFile ini(sandbox.settingsPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(
            "[FormatInfo]\nvcamName=Morvane\nvcamDefaultStatus=true\nfps=30\n"
            "resolution=1080\ntipWhenClose=false\npinTopCkbx=false\nwifiCast=720P\n"
            "[CacheInfo]\nlastlanguage=0\n");
    }
    // A sound output (SDL's file driver), as a desktop has one.
    sandbox.setEnvironmentValue(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk"));
    sandbox.setEnvironmentValue(QStringLiteral("SDL_DISKAUDIOFILE"),
                                work + QStringLiteral("/speaker.raw"));
    sandbox.setEnvironmentValue(QStringLiteral("DISPLAY"), QString::fromStdString(display.name()));
    sandbox.setEnvironmentValue(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QProcessEnvironment environment = sandbox.environment();

    QProcess* program = sandbox.launch();
    ASSERT_TRUE(sandbox.waitForLog(QStringLiteral("account service configured")))
        << sandbox.log().toStdString();
    ASSERT_TRUE(
        sandbox.waitForLog(QStringLiteral("[shell/camera] camera library started"), 1, 30000))
        << sandbox.log().toStdString();
    EXPECT_FALSE(shell::testing::tcpPortListening(videoPort)) << "no receiver before sign-in";

    // The user presses the sign-in button until the service lists a waiting
    // sign-in (the first press may come before the window takes input).
    QNetworkAccessManager network;
    QString list;
    QString window;
    ASSERT_TRUE(waitWhilePumping(
        [&] { return !(window = mainWindowId(program->processId(), environment)).isEmpty(); },
        30000))
        << sandbox.log().toStdString();
    const bool pressed = waitWhilePumping(
        [&] {
            list = QString::fromUtf8(fetch(network, base + "/"));
            if (list.contains(QStringLiteral("/confirm?uuid="))) {
                return true;
            }
            toolOutput(QStringLiteral("xdotool"),
                       {"mousemove", "--window", window, QString::number(kSignInX),
                        QString::number(kSignInY), "click", "1"},
                       environment);
            return false;
        },
        30000);
    ASSERT_TRUE(pressed) << sandbox.log().toStdString();

    // The person: the service's list of waiting sign-ins leads to the
    // confirmation page, whose form confirms.
    EXPECT_TRUE(waitWhilePumping(
        [&] { return !signInWindowId(program->processId(), environment).isEmpty(); }, 15000))
        << "the sign-in window shows its QR code";
    const QRegularExpressionMatch link =
        QRegularExpression(QStringLiteral("/confirm\\?uuid=([A-Za-z0-9_-]+)")).match(list);
    ASSERT_TRUE(link.hasMatch()) << list.toStdString();
    const QString uuid = link.captured(1);
    EXPECT_TRUE(fetch(network, base + "/confirm?uuid=" + uuid).contains("Confirm sign-in"));
    ASSERT_TRUE(fetch(network, base + "/confirm",
                      "uuid=" + uuid.toUtf8() + "&nickname=New+user&email=new%40example.test")
                    .contains("Signed in"));

    // Signed in: the program confirms once, saves the account, starts the
    // receivers.
    ASSERT_TRUE(waitWhilePumping(
        [&] {
            return shell::testing::tcpPortListening(videoPort) &&
                   shell::testing::tcpPortListening(audioPort);
        },
        30000))
        << sandbox.log().toStdString();
    ASSERT_TRUE(waitWhilePumping(
        [&] {
            QFile ini(sandbox.settingsPath());
            return ini.open(QIODevice::ReadOnly) && ini.readAll().contains("new@example.test");
        },
        15000))
        << "the account reaches the settings file";
    // The account arrived: the sign-in window has closed by itself.
    EXPECT_TRUE(waitWhilePumping(
        [&] { return signInWindowId(program->processId(), environment).isEmpty(); }, 15000))
        << "the sign-in window stays open after the sign-in";

    QProcess capture;
    capture.setProcessEnvironment(environment);
    capture.setProcessChannelMode(QProcess::MergedChannels);
    const QString raw = work + QStringLiteral("/capture.raw");
    capture.start(bin + QStringLiteral("/vcam_capture"),
                  {"--media-type", "0", "--size",
                   QStringLiteral("%1x%2").arg(kCaptureWidth).arg(kCaptureHeight), "--interval",
                   "1000000", "--count", "80", "--raw", raw, "--timeout-ms", "60000"});
    QByteArray captureOutput;
    ASSERT_TRUE(waitWhilePumping(
        [&] {
            captureOutput += capture.readAll();
            return captureOutput.contains("connected") || capture.state() == QProcess::NotRunning;
        },
        20000));
    ASSERT_TRUE(captureOutput.contains("connected")) << captureOutput.toStdString();

    QProcess sim;
    sim.start(
        QStringLiteral("python3"),
        {bin + QStringLiteral("/phone_sim.py"), "--video-port", QString::number(videoPort),
         "--audio-port", QString::number(audioPort), "--width", QString::number(kWidth), "--height",
         QString::number(kHeight), "--fps", "10", "--hold-ms", "1000", "--video", clip});
    ASSERT_TRUE(waitWhilePumping([&] { return sim.state() == QProcess::NotRunning; }, 60000));
    const QByteArray simOut = sim.readAllStandardOutput();
    EXPECT_EQ(sim.exitCode(), 0) << simOut.toStdString()
                                 << sim.readAllStandardError().toStdString();
    const QJsonObject summary =
        QJsonDocument::fromJson(simOut.trimmed().split('\n').last()).object();
    EXPECT_EQ(summary.value(QStringLiteral("frames_sent")).toInt(), kFrames);

    ASSERT_TRUE(waitWhilePumping(
        [&] {
            captureOutput += capture.readAll();
            return capture.state() == QProcess::NotRunning;
        },
        60000));
    EXPECT_EQ(program->state(), QProcess::Running);
    sandbox.killAll();
    EXPECT_TRUE(Sandbox::waitForExit(program));

    QFile captured(raw);
    ASSERT_TRUE(captured.open(QIODevice::ReadOnly)) << captureOutput.toStdString();
    const QByteArray bytes = captured.readAll();
    const qsizetype sampleBytes = qsizetype{kCaptureWidth} * kCaptureHeight * 3 / 2;
    std::set<int> distinct;
    for (qsizetype at = 0; at + sampleBytes <= bytes.size(); at += sampleBytes) {
        const int index = media::testing::readFrameIndex(
            reinterpret_cast<const std::uint8_t*>(bytes.constData() + at), kCaptureWidth,
            kCaptureHeight, kCaptureWidth);
        if (index >= 0) {
            distinct.insert(index);
        }
    }
    EXPECT_GE(distinct.size(), static_cast<std::size_t>(kFrames / 2))
        << "the clip's frames reach the camera client";
    EXPECT_EQ(distinct.empty() ? -1 : *distinct.rbegin(), kFrames - 1);
    if (::testing::Test::HasFailure()) {
        std::printf("program log:\n%s\n", sandbox.log().toLocal8Bit().constData());
    }
}

}  // namespace
