// The main window's responder host: started on request with the real
// morvane_mdns (and its responder library) copied into a private application
// folder, stopped by the staged shutdown, and never left behind.
//
// The test process runs in a network namespace of its own, made before any
// thread starts, so the host it starts sees nothing but a down loopback and
// no multicast leaves the test.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "media/mic/SourcePcmBridge.h"
#include "media/mic/WasapiLoopbackCapture.h"
#include "media/pcmhub/SourcePcmHub.h"
#include "platform/audio/ScriptedAudioBackend.h"
#include "platform/pipe/PipeClient.h"
#include "platform/process/ProcessImages.h"
#include "platform/secret/SecretStore.h"
#include "shell/CameraLibraryStarter.h"
#include "shell/MainWindow.h"
#include "shell/hub/ProcessValues.h"
#include "shell/responder/ResponderHostControl.h"
#include "shell/tests/TestApp.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using shell::testing::testApp;
using shell::testing::waitUntil;

// Written once by main before any test runs. While it is false, SetUp fails each test before a
// window is built, so a responder host is never started in the machine's own network namespace.
bool gIsolated = false;

// Qt calls a message handler on whichever thread logs, so the handler and the test's searches both
// go through this lock.
QMutex gLinesMutex;
QStringList gLines;  // guarded by gLinesMutex

void captureHandler(QtMsgType, const QMessageLogContext&, const QString& message) {
    QMutexLocker lock(&gLinesMutex);
    gLines.append(message);
}

// Matches on a substring, so a test can name the fixed part of a line whose end varies, such as
// the pid after "pid=".
bool logged(const QString& text) {
    QMutexLocker lock(&gLinesMutex);
    for (const QString& line : gLines) {
        if (line.contains(text)) {
            return true;
        }
    }
    return false;
}

// Reports success without loading anything, so building a window here leaves virtual cameras out
// of the test.
class QuietCameraStarter final : public shell::CameraLibraryStarter {
public:
    Outcome initVirtualCameraLibrary(const QString&) override { return Outcome::Started; }
};

// Gives each test a private application folder, home and key file, then tears the window down
// before whatever it borrows. A test calls build() itself, after SetUp has filled the folder and
// made the bridge.
class ShellResponderWiring : public ::testing::Test {
protected:
    // A fatal failure here returns at once and GoogleTest skips the test body, but TearDown still
    // runs. TearDown therefore has to cope with a fixture that is only partly set up.
    void SetUp() override {
        if (!gIsolated) {
            GTEST_FAIL() << "no network namespace of its own could be made";
        }
        ASSERT_TRUE(dir_.isValid());
        appDir_ = dir_.filePath(QStringLiteral("app"));
        for (const char* name : {"app", "home", "config", "data", "cache", "run"}) {
            QDir().mkpath(dir_.filePath(QLatin1String(name)));
        }
        // The XDG rules want the runtime directory open to its owner alone, while mkpath leaves
        // the mode to the umask.
        QFile::setPermissions(dir_.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("HOME", dir_.filePath(QStringLiteral("home")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", dir_.filePath(QStringLiteral("cache")).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", dir_.filePath(QStringLiteral("run")).toLocal8Bit());
        qputenv("SDL_VIDEODRIVER", "offscreen");
        qputenv("SDL_AUDIODRIVER", "dummy");
        testApp();
        previous_ = qInstallMessageHandler(captureHandler);

        // The real host and its library, alone in the application folder, so
        // that searches for hosts of the same image see only this test's.
        std::error_code ec;
        // The error_code overload turns a failed copy into a test failure with a message instead
        // of an exception. copy_file also carries the permissions over, so the copy stays
        // executable.
        fs::copy_file(MDNS_HOST_BINARY, hostPath(), ec);
        ASSERT_FALSE(ec) << ec.message();
        fs::copy_file(MDNS_RESPONDER_LIBRARY,
                      fs::path(appDir_.toStdString()) / fs::path(MDNS_RESPONDER_LIBRARY).filename(),
                      ec);
        ASSERT_FALSE(ec) << ec.message();

        secrets_ = std::make_unique<platform::SecretStore>(
            dir_.filePath(QStringLiteral("keys/protected-store.key")).toStdString());
        processSettings().askOnClose = true;
        // No microphone library in the application folder: the microphone
        // side reports and carries on.
        backend_ = std::make_shared<platform::audio::ScriptedAudioBackend>();
        // Made before build(), which hands the window's audio side a raw pointer to it.
        bridge_ = std::make_unique<media::SourcePcmBridge>(pcmHub_, missingLibrary());
    }
    // The window goes first because its audio dependencies hold the bridge's raw pointer. The
    // message handler goes back last, so lines logged during the window's destruction are still
    // captured.
    void TearDown() override {
        window_.reset();
        bridge_.reset();
        // An empty appDir_ means SetUp stopped before choosing a folder; hostPath() would then
        // name a file in the root directory.
        if (!appDir_.isEmpty()) {
            // Sweeps up a host that a failed test left running, which would otherwise outlive the
            // test process.
            for (pid_t pid : platform::listSameImageProcesses(hostPath())) {
                kill(pid, SIGKILL);
            }
        }
        // Still null when SetUp returned before installing the capture handler, so there is
        // nothing to restore.
        if (previous_ != nullptr) {
            qInstallMessageHandler(previous_);
        }
    }

    std::string hostPath() const { return appDir_.toStdString() + "/morvane_mdns"; }
    // Nothing creates the no-mic folder, so loading from this path fails every time.
    std::string missingLibrary() const { return appDir_.toStdString() + "/no-mic/MorvaneMic.so"; }

    void build() {
        shell::MainWindowServices services{
            camera_, *secrets_, dir_.filePath(QStringLiteral("config/morvane.ini")), appDir_};
        services.audioDevices = [this] {
            shell::AudioDeviceSettings::Dependencies deps;
            deps.lister = shell::makePlatformCaptureEndpointLister(backend_);
            auto backend = backend_;
            const std::string library = missingLibrary();
            // Captures its own copies of the backend pointer and the path rather than the fixture,
            // so the backend lives as long as this function does.
            deps.makeController = [backend, library](QObject* parent) {
                return new media::WasapiLoopbackCapture(parent, library, backend);
            };
            deps.bridge = bridge_.get();
            return deps;
        };
        window_ = std::make_unique<shell::MainWindow>(services);
    }

    // Searches the system's processes by image path instead of asking the window, so it also finds
    // a host the window no longer tracks.
    bool hostsGone() const { return platform::listSameImageProcesses(hostPath()).empty(); }

    // Members are destroyed in reverse order, so the temporary folder is removed only after
    // everything declared below it is gone.
    QTemporaryDir dir_;
    QString appDir_;
    QtMessageHandler previous_ = nullptr;
    QuietCameraStarter camera_;
    std::unique_ptr<platform::SecretStore> secrets_;
    std::shared_ptr<platform::audio::ScriptedAudioBackend> backend_;
    media::SourcePcmHub pcmHub_;
    std::unique_ptr<media::SourcePcmBridge> bridge_;
    std::unique_ptr<shell::MainWindow> window_;
};

TEST_F(ShellResponderWiring, HostStartsOnRequestAndTheShutdownStopsIt) {
    build();
    EXPECT_TRUE(hostsGone()) << "nothing starts the host with the window";
    ASSERT_TRUE(window_->startResponderHost());
    const uint32_t pid = window_->responderHost().trackedResponderHostPid();
    ASSERT_GT(pid, 0u);
    // The kernel's exe link names the file the process really runs, which proves the tracked pid
    // is the private copy.
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/exe").string(), hostPath());
    EXPECT_TRUE(platform::PipeClient::waitForServer(shell::kResponderPipeName, 100ms));
    // The host answers on its pipe.
    {
        // The inner scope closes this connection before the second start request and the shutdown.
        platform::PipeConnection connection =
            platform::PipeClient::connect(shell::kResponderPipeName);
        ASSERT_TRUE(connection.isOpen());
        ASSERT_TRUE(connection.writeAll("PING\n"));
        connection.setReadTimeout(5000);
        char reply[16] = {};
        // The zeroed 16-byte buffer takes at most 15 bytes, so the reply stays terminated for the
        // string comparison. "PONG" and its newline make the 5 expected here.
        EXPECT_EQ(connection.readSome(reply, sizeof(reply) - 1), 5);
        EXPECT_STREQ(reply, "PONG\n");
    }
    // A second request keeps the running host.
    ASSERT_TRUE(window_->startResponderHost());
    // An unchanged pid shows that the second request neither replaced the host nor started another
    // one to track.
    EXPECT_EQ(window_->responderHost().trackedResponderHostPid(), pid);
    EXPECT_TRUE(logged(QStringLiteral("Responder host is already running, pid=")));

    window_->onCloseWindow();
    EXPECT_FALSE(hostsGone()) << "stage one leaves the host running";
    window_->beginFinalShutdown();
    ASSERT_TRUE(waitUntil([&] { return window_->shutdownComplete(); }, 30000));
    EXPECT_TRUE(logged(QStringLiteral("mDNS responder process fully stopped")));
    // The host would be gone after a timeout as well; only the absence of this line tells a
    // requested exit from a forced one.
    EXPECT_FALSE(logged(QStringLiteral("Tracked responder timeout"))) << "it quit when asked";
    EXPECT_EQ(window_->responderHost().trackedResponderHostPid(), 0u);
    EXPECT_TRUE(hostsGone());
}

// Covers the path where neither shutdown stage runs and only the window's destruction can end the
// host. The pid check first makes sure there is a host to lose, and the wait allows for a process
// that disappears a little after reset() returns.
TEST_F(ShellResponderWiring, WindowGoneWithoutShutdownTakesTheHostAlong) {
    build();
    ASSERT_TRUE(window_->startResponderHost());
    ASSERT_GT(window_->responderHost().trackedResponderHostPid(), 0u);
    window_.reset();
    EXPECT_TRUE(waitUntil([&] { return hostsGone(); }, 10000));
}

// With no host to stop, the final stage must still run to completion rather than wait for one.
TEST_F(ShellResponderWiring, ShutdownWithoutHostStillReportsAStop) {
    build();
    window_->onCloseWindow();
    window_->beginFinalShutdown();
    ASSERT_TRUE(waitUntil([&] { return window_->shutdownComplete(); }, 30000));
    EXPECT_TRUE(logged(QStringLiteral("mDNS responder process fully stopped")));
}

}  // namespace

// The plain unshare needs privileges; only if it fails is the second tried, which gains them
// inside a new user namespace. The kernel refuses a new user namespace to a multithreaded process,
// and a new network namespace applies to the calling thread and to threads and children it creates
// later, so this has to come first.
int main(int argc, char** argv) {
    // A namespace of its own before any thread exists; without root, inside a
    // user namespace.
    gIsolated = unshare(CLONE_NEWNET) == 0 || unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0;
    ::testing::InitGoogleTest(&argc, argv);
    // Runs even when isolation failed, so that each test reports the reason through SetUp.
    return RUN_ALL_TESTS();
}
