/*
 * Runs the real program in a throw-away sandbox and judges it from outside: by its log, its exit
 * status, its files and the IPC objects it leaves. A test usually brings up one primary instance,
 * then launches again, sends a signal or looks at what a prepared settings file led to. The last
 * tests turn the roles round: InProcessPrimary holds the primary inside the test process, where it
 * can be kept in a chosen shutdown stage while a real launch talks to it. What that primary logs
 * reaches the counters of countingHandler and not the sandbox's log file.
 */
#include <atomic>
#include <memory>

#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include "media/mic/WasapiLoopbackCapture.h"
#include "platform/audio/ScriptedAudioBackend.h"
#include "platform/secret/SecretStore.h"
#include "shell/MainWindow.h"
#include "shell/MissingCameraLibraryStarter.h"
#include "shell/SingleInstanceGuard.h"
#include "shell/SingleInstanceNames.h"
#include "shell/SingleInstanceServer.h"
#include "shell/tests/TestApp.h"
#include "tests/shell/Sandbox.h"

namespace {

using shell::testing::Sandbox;
using shell::testing::testApp;
using shell::testing::waitUntil;

// An instance writes this on its way into the event loop, so counting it in the shared log tells
// how many launches became primary.
const QString kReady = QStringLiteral("BOOT: before exec");

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override { testApp(); }

    // Starts the primary instance and waits until its event loop runs.
    QProcess* startPrimary(const QStringList& arguments = {}) {
        QProcess* primary = sandbox_.launch(arguments);
        // EXPECT and not ASSERT: a fatal assertion returns nothing, which this function may not
        // do. After a failure the caller still gets the process and goes on.
        EXPECT_TRUE(sandbox_.waitForLog(kReady)) << sandbox_.log().toStdString();
        return primary;
    }

    // GoogleTest builds a new fixture for each test, so no test sees the log, settings or
    // processes of another. Objects local to a test body are gone before it is destroyed.
    Sandbox sandbox_;
};

TEST_F(LaunchTest, SecondLaunchWithoutArgumentsRaisesFirstAndExitsZero) {
    QProcess* first = startPrimary();
    QProcess* second = sandbox_.launch();
    ASSERT_TRUE(Sandbox::waitForExit(second));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    // The second process may exit before the first has logged the raise, so the line is waited for
    // and not just looked up.
    EXPECT_TRUE(sandbox_.waitForLog(QStringLiteral("[shell/window] bringing")));
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(sandbox_.log().count(kReady), 1);
}

TEST_F(LaunchTest, QuotedFilePathsReachFirstInstanceUnquoted) {
    startPrimary();
    // Four arguments go in and two paths come out: the quotes round a path are stripped, a
    // relative path stays relative, and the argument made of two quotes is dropped like the empty
    // one.
    QProcess* second =
        sandbox_.launch({QStringLiteral("\"/media/my videos/a.mp4\""),
                         QStringLiteral("\"relative/b.mov\""), QStringLiteral("\"\""), QString()});
    ASSERT_TRUE(Sandbox::waitForExit(second));
    EXPECT_EQ(second->exitCode(), 0);
    ASSERT_TRUE(sandbox_.waitForLog(QStringLiteral("接收到文件路径:")));
    const QRegularExpression line(QStringLiteral("接收到文件路径: QList\\((.*)\\) \\(:0\\)"));
    const QRegularExpressionMatch match = line.match(sandbox_.log());
    ASSERT_TRUE(match.hasMatch()) << sandbox_.log().toStdString();
    EXPECT_EQ(match.captured(1), QStringLiteral("/media/my videos/a.mp4, relative/b.mov"));
}

TEST_F(LaunchTest, PrimaryWithFileArgumentsLeavesTheWindowToTheFiles) {
    startPrimary({QStringLiteral("\"/media/a.mp4\"")});
    // This copy is taken once the ready line is there. In a start without files "before show000"
    // comes ahead of that line, so its absence here means the window was held back and is not
    // merely late.
    const QString log = sandbox_.log();
    EXPECT_TRUE(log.contains(QStringLiteral("当前实例处理文件路径: QList(/media/a.mp4)")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("NOT showing main window because filePaths not empty")));
    EXPECT_FALSE(log.contains(QStringLiteral("BOOT: before show000")));
    // The file does not exist: the main window comes up instead of the
    // preview window, so the program is not left without a window.
    EXPECT_TRUE(sandbox_.waitForLog(
        QStringLiteral("[shell/media] the start-up files were refused - showing the main window")))
        << sandbox_.log().toStdString();
    EXPECT_TRUE(sandbox_.waitForLog(QStringLiteral("BOOT: after show")));
}

// SIGKILL leaves the program no chance to clean up, so its shared segment and socket file stay
// behind for the next launch to deal with.
TEST_F(LaunchTest, LaunchAfterKilledPrimaryBecomesPrimary) {
    QProcess* first = startPrimary();
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    ASSERT_TRUE(Sandbox::waitForExit(first));
    QProcess* second = sandbox_.launch();
    // The count covers the whole log: the killed instance wrote the ready line once, so the second
    // one is its successor's.
    ASSERT_TRUE(sandbox_.waitForLog(kReady, 2)) << sandbox_.log().toStdString();
    EXPECT_TRUE(sandbox_.log().contains(
        QStringLiteral("removed the single-instance segment of an instance that ended")));
    EXPECT_FALSE(sandbox_.log().contains(QStringLiteral("无法创建本地服务器")));
    // The new primary serves later launches.
    QProcess* third = sandbox_.launch();
    ASSERT_TRUE(Sandbox::waitForExit(third));
    EXPECT_EQ(third->exitCode(), 0);
    EXPECT_EQ(second->state(), QProcess::Running);
}

TEST_F(LaunchTest, StartUpScheduleRunsInOrder) {
    startPrimary();
    ASSERT_TRUE(sandbox_.waitForLog(QStringLiteral("1000 ms: phone-app link request")));
    const QString log = sandbox_.log();
    const QStringList order = {
        QStringLiteral("*********开始记录日志1*********"),
        QStringLiteral("BOOT: before MainWindow ctor"),
        QStringLiteral("主界面加载完成"),
        QStringLiteral("虚拟相机加载完成"),
        QStringLiteral("BOOT: after MainWindow ctor"),
        QStringLiteral("BOOT: before show000"),
        QStringLiteral("[shell/window] main window shown"),
        QStringLiteral("BOOT: before exec"),
        QStringLiteral("0 ms: support-contact request"),
        QStringLiteral("300 ms: camera library and update check"),
        QStringLiteral("[shell/camera] camera library not available"),
        QStringLiteral("800 ms: start-up files"),
        QStringLiteral("1000 ms: phone-app link request"),
    };
    // Each step must lie after the one before it. A missing step gives -1, which cannot be greater
    // than last, so it fails too; starting at -1 lets the first step sit at position 0.
    qsizetype last = -1;
    for (const QString& step : order) {
        const qsizetype at = log.indexOf(step);
        EXPECT_GT(at, last) << step.toStdString();
        last = at;
    }
    // Every line has the fixed format.
    const QRegularExpression format(QStringLiteral(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[(调试|提示|警告|错误|严重错误)\] .* \(.*:\d+\)$)"));
    // Empty lines are skipped, but a message broken over two lines would fail, as its second line
    // has no time and level in front.
    for (const QString& text : log.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        EXPECT_TRUE(format.match(text).hasMatch()) << text.toStdString();
    }
}

// With a stored account the window's first picture comes first; the
// shadow, the preview window and the receivers' start follow it, in the
// order the window asked for them.
TEST_F(LaunchTest, StoredAccountStartsTheReceiversAfterTheFirstPicture) {
    ASSERT_TRUE(sandbox_.writeSignedInSettings());
    startPrimary();
    ASSERT_TRUE(
        sandbox_.waitForLog(QStringLiteral("[shell/casts] start step device-notifications")))
        << sandbox_.log().toStdString();
    const QString log = sandbox_.log();
    const QStringList order = {
        QStringLiteral("开始准备投屏窗口..."),
        QStringLiteral("[shell/window] main window shown"),
        QStringLiteral("event loop tick (singleShot 0ms)"),
        QStringLiteral("[shell/startup] after the first picture ("),
        QStringLiteral("投屏窗口准备完成"),
        QStringLiteral("[shell/casts] start step device-notifications"),
    };
    qsizetype last = -1;
    for (const QString& step : order) {
        const qsizetype at = log.indexOf(step);
        EXPECT_GT(at, last) << step.toStdString() << "\n" << log.toStdString();
        last = at;
    }
    // indexOf() above finds just the first occurrence, so it takes the count to show that this
    // step runs a single time.
    EXPECT_EQ(log.count(QStringLiteral("[shell/startup] after the first picture (")), 1);
}

// FFmpeg and the codec and network libraries it needs are not loaded before
// the program's first line: the loader lists what it maps at start.
TEST_F(LaunchTest, StartLoadsNoFfmpegLibrary) {
    // This run never becomes an instance: with the variable set, the loader prints the libraries
    // it would map and exits before main(). So standard output is read here, and there is no log
    // to wait for.
    QProcess loader;
    QProcessEnvironment env = sandbox_.environment();
    env.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    loader.setProcessEnvironment(env);
    loader.start(sandbox_.appFolder() + QStringLiteral("/ozracast"), {});
    ASSERT_TRUE(loader.waitForFinished(30000));
    ASSERT_EQ(loader.exitCode(), 0);
    const QString listed = QString::fromLocal8Bit(loader.readAllStandardOutput());
    // Guards the checks below, which would pass on an empty listing: the list must first name a
    // library that the program does link.
    ASSERT_TRUE(listed.contains(QStringLiteral("libQt6Widgets.so"))) << listed.toStdString();
    for (const char* library :
         {"libavutil.so", "libswresample.so", "libswscale.so", "libavcodec.so", "libavformat.so"}) {
        EXPECT_FALSE(listed.contains(QLatin1String(library))) << library;
    }
}

// The sound libraries (SDL2, Qt Multimedia and the PulseAudio and ALSA
// libraries they need) come after the window's first picture: with the log
// file's place taken by a folder the program writes its lines to standard
// error, where the loader reports every library it maps, in one stream.
TEST_F(LaunchTest, SoundLibrariesLoadAfterTheFirstPicture) {
    ASSERT_TRUE(sandbox_.writeSignedInSettings());
    ASSERT_TRUE(QDir().mkpath(sandbox_.logPath()));
    sandbox_.setEnvironmentValue(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    // startPrimary() would not do here, as it waits for a line in the log file and a folder has
    // taken that file's place.
    QProcess* primary = sandbox_.launch();
    // waitForReadyRead() watches the current read channel, which is standard output unless it is
    // changed.
    primary->setReadChannel(QProcess::StandardError);
    const QByteArray checked = QStringLiteral("检测音视频驱动完成").toUtf8();
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    // The output is added up, so a marker cut in two by a read is still found. The loop also ends
    // with the program, so a crash at start is reported without using up the 30 s.
    while (!output.contains(checked) && primary->state() == QProcess::Running &&
           waited.elapsed() < 30000) {
        primary->waitForReadyRead(200);
        output += primary->readAllStandardError();
    }
    ASSERT_TRUE(output.contains(checked)) << output.right(4000).toStdString();
    const qsizetype picture = output.indexOf("[shell/startup] after the first picture (");
    ASSERT_GE(picture, 0);
    ASSERT_LT(output.indexOf("[shell/window] main window shown"), picture);
    for (const char* library :
         {"file=libSDL2", "file=libQt6Multimedia.so", "file=libpulse.so", "file=libasound.so"}) {
        // The first mention counts, so one early load is enough to fail. A library that was not
        // loaded at all gives -1 and fails too: the test asks for late loading, not for none.
        const qsizetype loaded = output.indexOf(library);
        EXPECT_GT(loaded, picture) << library;
    }
}

TEST_F(LaunchTest, GarbageRequestIsLoggedAndInstanceKeepsServing) {
    QProcess* first = startPrimary();
    const shell::SingleInstanceNames names = shell::SingleInstanceNames::forScope(
        shell::SingleInstanceNames::scopeOf(sandbox_.configHome()));
    // Qt puts a local socket with a plain name into the temporary folder. The program's TMPDIR is
    // the sandbox's but the test's own need not be, so the full path is used.
    const QString socketPath = sandbox_.tmpFolder() + QLatin1Char('/') + names.serverName;
    // Only the user may connect.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(socketPath).permissions() & others, QFileDevice::Permissions());
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    ASSERT_TRUE(socket.waitForConnected(5000));
    // This does not parse as a path list, yet the sender gets the usual "ACTIVE" answer and the
    // failure shows up in the log.
    socket.write(QByteArray::fromHex("7fffffff") + "not a path list");
    ASSERT_TRUE(socket.waitForReadyRead(5000));
    EXPECT_EQ(socket.readAll().trimmed(), QByteArray("ACTIVE"));
    EXPECT_TRUE(sandbox_.waitForLog(QStringLiteral("bytes not understood")));
    QProcess* second = sandbox_.launch();
    ASSERT_TRUE(Sandbox::waitForExit(second));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(LaunchTest, DamagedSettingsFileKeepsTheAccountAndTheGoodKeys) {
    QDir().mkpath(sandbox_.configHome() + QStringLiteral("/Morvane"));
    const QByteArray damaged(
        "[FormatInfo\n\x01\x02\xff binary garbage\n"
        "[UserInfo]\nemail=a@example.test\nuserid=u-7\nnot a setting\n");
    {
        // The inner block closes the file, and so writes out its buffer, before the program starts
        // to read it.
        QFile file(sandbox_.settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    startPrimary();
    ASSERT_TRUE(sandbox_.waitForLog(QStringLiteral("signed-in account loaded")));
    const QString log = sandbox_.log();
    EXPECT_TRUE(log.contains(QStringLiteral("[shell/settings] settings file")));
    EXPECT_TRUE(log.contains(QStringLiteral("dropped line 1, 2, 6 ")));
    const QStringList aside = QDir(sandbox_.configHome() + QStringLiteral("/Morvane"))
                                  .entryList({QStringLiteral("morvane.ini.corrupt-*")});
    // There must be one copy set aside, equal byte for byte to the damaged file, so what the
    // repair drops can still be recovered.
    ASSERT_EQ(aside.size(), 1);
    QFile kept(sandbox_.configHome() + QStringLiteral("/Morvane/") + aside[0]);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
}

TEST_F(LaunchTest, StoredPlainTokenIsProtectedAndNeverLogged) {
    const QByteArray token("tok-5e3c1f0a9b7d4e2f");
    QDir().mkpath(sandbox_.configHome() + QStringLiteral("/Morvane"));
    {
        QFile file(sandbox_.settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[UserInfo]\nemail=a@example.test\nuserid=u-7\ntoken=" + token + "\n");
    }
    startPrimary();
    ASSERT_TRUE(sandbox_.waitForLog(QStringLiteral("signed-in account loaded")));
    EXPECT_TRUE(sandbox_.log().contains(QStringLiteral("moved into the protected store")));
    EXPECT_FALSE(sandbox_.log().toUtf8().contains(token));
    QFile file(sandbox_.settingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray ini = file.readAll();
    EXPECT_FALSE(ini.contains(token));
    // Both checks are needed: the plain token would also be gone if the program had just thrown it
    // away. The prefix marks the value stored in its place.
    EXPECT_TRUE(ini.contains("ozrasec1:"));
}

TEST_F(LaunchTest, UnwritableLogFileGoesToStandardErrorAndProgramRuns) {
    // A folder in the log file's place cannot be opened, even by root.
    ASSERT_TRUE(QDir().mkpath(sandbox_.logPath()));
    QProcess* first = sandbox_.launch();
    QByteArray err;
    // Reading empties the process's buffer, so the pieces are gathered in err. The ready line is
    // looked for there because no log file can be waited on.
    ASSERT_TRUE(waitUntil(
        [&] {
            err += first->readAllStandardError();
            return err.contains(kReady.toUtf8());
        },
        15000))
        << err.constData();
    EXPECT_TRUE(err.contains("cannot be opened for appending"));
    QProcess* second = sandbox_.launch();
    ASSERT_TRUE(Sandbox::waitForExit(second));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(LaunchTest, TerminationSignalClosesOrderlyAndSavesSettings) {
    QProcess* first = startPrimary();
    ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
    // A single signal keeps the 3000 ms wait that a second one would cut short, so the exit is
    // given up to 20 s.
    ASSERT_TRUE(Sandbox::waitForExit(first, 20000));
    // Had the signal itself ended the process, Qt would report CrashExit; NormalExit shows that it
    // was handled and the program left by itself.
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    const QString log = sandbox_.log();
    EXPECT_TRUE(log.contains(QStringLiteral("termination signal 15 received")));
    EXPECT_TRUE(log.contains(
        QStringLiteral("Final shutdown cleanup complete; quitting application event loop")));
    EXPECT_TRUE(log.contains(QStringLiteral("BOOT: after exec ret= 0")));
    QFile ini(sandbox_.settingsPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The test wrote no settings file, so the one read here was made by the program.
    EXPECT_TRUE(ini.readAll().contains("[FormatInfo]"));
    EXPECT_TRUE(sandbox_.ipcObjectsGone());
}

TEST_F(LaunchTest, FatalSignalLeavesCrashDump) {
    QProcess* first = startPrimary();
    ::kill(static_cast<pid_t>(first->processId()), SIGSEGV);
    ASSERT_TRUE(Sandbox::waitForExit(first));
    // Although the dump gets written, the process must still end by a signal, so that whoever
    // started it sees a crash and not a normal exit.
    EXPECT_EQ(first->exitStatus(), QProcess::CrashExit);
    const QStringList dumps = QDir(sandbox_.appFolder() + QStringLiteral("/crash_dumps"))
                                  .entryList({QStringLiteral("crash_*.dmp")});
    ASSERT_EQ(dumps.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^crash_\d{8}_\d{6}\.dmp$)"))
                    .match(dumps[0])
                    .hasMatch());
}

// Global because a Qt message handler is a plain function with no object at hand, and atomic
// because Qt calls it on whichever thread logs.
std::atomic<int> gShuttingDownAnswers{0};
std::atomic<int> gCancelledShutdowns{0};

// Messages are counted and then dropped: they are not passed on to the handler that was installed
// before.
void countingHandler(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.contains(QStringLiteral("answered SHUTTING_DOWN"))) {
        ++gShuttingDownAnswers;
    }
    if (message.contains(QStringLiteral("Pending final shutdown cancelled by a new launch"))) {
        ++gCancelledShutdowns;
    }
}

// The primary instance built inside this test process from the shell
// library, in the sandbox's world, so a test can hold it in any shutdown
// stage while real launches talk to it.
class InProcessPrimary {
public:
    // ASSERT macros cannot be used in a constructor, so the two steps that may fail are remembered
    // in primary_ and listening_, and the test asks ready() before it goes on.
    explicit InProcessPrimary(const Sandbox& sandbox)
        : names_(shell::SingleInstanceNames::forScope(
              shell::SingleInstanceNames::scopeOf(sandbox.configHome()))),
          secrets_((sandbox.configHome() + QStringLiteral("/../key")).toStdString()) {
        // Comes before the guard, window and server are built, so that they find the sandbox's
        // folders and IPC namespace and meet the launches there.
        sandbox.applyToThisProcess();
        previous_ = qInstallMessageHandler(countingHandler);
        guard_ = std::make_unique<shell::SingleInstanceGuard>(names_);
        primary_ = guard_->tryBecomePrimary() == shell::SingleInstanceGuard::Probe::Primary;
        shell::MainWindowServices services{camera_, secrets_, sandbox.settingsPath(),
                                           sandbox.appFolder()};
        // No audio system inside the test process: it forks the launches,
        // and an audio layer started before a fork has threads the child
        // cannot have.
        services.audioDevices = [] {
            shell::AudioDeviceSettings::Dependencies deps;
            deps.lister = shell::makePlatformCaptureEndpointLister(
                std::make_shared<platform::audio::ScriptedAudioBackend>());
            deps.makeController = [](QObject* parent) {
                return new media::WasapiLoopbackCapture(
                    parent, "no-microphone-library/MorvaneMic.so",
                    std::make_shared<platform::audio::ScriptedAudioBackend>());
            };
            return deps;
        };
        window_ = std::make_unique<shell::MainWindow>(services);
        server_ = std::make_unique<shell::SingleInstanceServer>(*window_);
        listening_ = server_->listen(names_.serverName);
    }
    // Takes things down in reverse: first the server, which was given the window, then the window,
    // and last the guard, so that no launch can become primary while the window still exists.
    // After end() the resets find null and do nothing; the message handler is put back either way.
    ~InProcessPrimary() {
        server_.reset();
        window_.reset();
        guard_.reset();
        qInstallMessageHandler(previous_);
    }
    InProcessPrimary(const InProcessPrimary&) = delete;
    InProcessPrimary& operator=(const InProcessPrimary&) = delete;
    InProcessPrimary(InProcessPrimary&&) = delete;
    InProcessPrimary& operator=(InProcessPrimary&&) = delete;

    bool ready() const { return primary_ && listening_; }
    shell::MainWindow& window() { return *window_; }
    // Ends the primary: the next launch may become primary.
    void end() {
        // The destructor's order, but the message handler stays installed. Afterwards window() has
        // nothing to refer to and must not be called.
        server_.reset();
        window_.reset();
        guard_.reset();
    }

private:
    shell::SingleInstanceNames names_;
    // Members are destroyed from the last to the first, so the secret store and camera starter
    // handed to the window outlive it.
    platform::SecretStore secrets_;
    shell::MissingCameraLibraryStarter camera_;
    QtMessageHandler previous_ = nullptr;
    std::unique_ptr<shell::SingleInstanceGuard> guard_;
    std::unique_ptr<shell::MainWindow> window_;
    std::unique_ptr<shell::SingleInstanceServer> server_;
    bool primary_ = false;
    bool listening_ = false;
};

// Keeps the final shutdown stage waiting, like a worker still cleaning up.
class BusyThread : public QThread {
public:
    std::atomic<bool> release{false};

protected:
    void run() override {
        while (!release.load()) {
            QThread::msleep(5);
        }
    }
};

// A launch during the final shutdown stage is answered "SHUTTING_DOWN", keeps
// retrying, and becomes the primary once the running instance has gone.
TEST_F(LaunchTest, LaunchDuringFinalShutdownRetriesUntilPrimaryHasGone) {
    InProcessPrimary primary(sandbox_);
    ASSERT_TRUE(primary.ready());
    auto* busy = new BusyThread;
    // As a child of the window, the thread is what the final shutdown has to wait for, and the
    // window becomes its owner.
    busy->setParent(&primary.window());
    busy->start();
    primary.window().onCloseWindow();
    primary.window().beginFinalShutdown();
    ASSERT_TRUE(primary.window().shutdownStarted());

    gShuttingDownAnswers = 0;
    QProcess* launch = sandbox_.launch();
    // Two answers show a retry, as one could also come from a launch that then gave up. The server
    // lives in this process, so it can answer only while the wait turns the event loop.
    ASSERT_TRUE(waitUntil([] { return gShuttingDownAnswers.load() >= 2; }, 15000));
    EXPECT_EQ(launch->state(), QProcess::Running);

    // The thread has to finish before the window goes, because Qt aborts the program when a
    // QThread is destroyed while still running.
    busy->release = true;
    ASSERT_TRUE(waitUntil([&] { return primary.window().shutdownComplete(); }));
    primary.end();

    // The in-process primary does not write to this file, so the ready line must be the launch's
    // own.
    EXPECT_TRUE(sandbox_.waitForLog(kReady)) << sandbox_.log().toStdString();
    EXPECT_EQ(launch->state(), QProcess::Running);
}

// A launch while the shutdown is still pending (stage one) brings the same
// instance back and is answered "ACTIVE".
TEST_F(LaunchTest, LaunchDuringPendingShutdownCancelsIt) {
    InProcessPrimary primary(sandbox_);
    ASSERT_TRUE(primary.ready());
    // Shown first, so that being hidden after the close and visible again at the end are both real
    // changes.
    primary.window().show();
    primary.window().onCloseWindow();
    ASSERT_TRUE(primary.window().shutdownRequested());
    ASSERT_FALSE(primary.window().isVisible());

    gCancelledShutdowns = 0;
    QProcess* launch = sandbox_.launch();
    ASSERT_TRUE(waitUntil([&] { return launch->state() == QProcess::NotRunning; }, 15000));
    EXPECT_EQ(launch->exitCode(), 0);
    EXPECT_EQ(gCancelledShutdowns.load(), 1);
    EXPECT_FALSE(primary.window().shutdownRequested());
    EXPECT_TRUE(primary.window().isVisible());
}

}  // namespace
