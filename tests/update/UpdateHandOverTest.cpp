// The launcher takes over from the real desktop program: it holds the
// running ozracast, sets the ready event, waits for the program's orderly
// end, and then either starts the signed installer or, for an installer
// that does not verify, brings ozracast back.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include "platform/process/Process.h"
#include "platform/process/ProcessImages.h"
#include "platform/signature/tests/TestSigner.h"
#include "platform/sync/NamedEvent.h"
#include "tests/shell/Sandbox.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using shell::testing::Sandbox;

// The log line that tells the tests the program is up. It is awaited once before the hand-over,
// and a second time as proof of a restart.
const QString kReady = QStringLiteral("BOOT: before exec");

// A file that is missing or cannot be opened gives an empty string, not an error; the test of the
// unverified installer relies on this.
std::string readFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// QCoreApplication keeps references to argc and argv, so they are static and live as long as it
// does. The object is created on the first call and shared by the tests of this process.
QCoreApplication& testApp() {
    static int argc = 1;
    static char name[] = "update-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// Gives each test a sandboxed program, the real launcher, a fake installer and the event that the
// launcher sets. The launcher is started by the test process itself and not by the sandbox, so
// SetUp changes this process's environment and TearDown puts it back.
class UpdateHandOver : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        app_ = sandbox_.appFolder().toStdString();
        ASSERT_TRUE(sandbox_.copyCompanion(QStringLiteral("launcher")));
        ASSERT_TRUE(sandbox_.copyCompanion(QStringLiteral("morvane_mdns")));
        signer_ =
            std::make_unique<platform::testing::TestSigner>(sandbox_.tmpFolder().toStdString());
        ASSERT_TRUE(signer_->valid());
        // The configuration pins the public key of signer_. A test therefore chooses the outcome
        // simply by signing the installer or leaving it unsigned.
        ASSERT_TRUE(sandbox_.writeConfig(
            "[Receivers]\ndiscovery=false\nandroidVideoPort=0\nandroidAudioPort=0\n"
            "discoveryHttpPort=0\n[Update]\ninstallerSigningKey=" +
            QByteArray::fromStdString(signer_->publicKeyBase64()) + "\n"));
        // The launcher and what it starts run in the sandbox's world.
        for (const char* name : kChangedVariables) {
            // The value is copied at once, because the pointer from getenv may not survive a later
            // setenv. An unset variable is kept as nullopt, which differs from one set to an empty
            // string.
            const char* value = std::getenv(name);
            saved_.emplace_back(
                name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        // This must come after the old values are saved. The changes below follow it so that they
        // win over what the sandbox sets.
        sandbox_.applyToThisProcess();
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        unsetenv("OZRACAST_CONFIG");
        unsetenv("DISPLAY");
        setenv("OZRA_PROMPT_SCRIPT", (app_ + "/../answers").c_str(), 1);
        setenv("FAKE_INSTALLER_MODE", "ready", 1);
        setenv("FAKE_INSTALLER_RECORD", (app_ + "/../installer-record").c_str(), 1);
        fs::copy_file(fs::path(Sandbox::buildFolder().toStdString()) / "launcher_fake_installer",
                      installerPath());

        // The process id in the name keeps test processes that run at the same time from sharing
        // an event. The event is created here, before any launcher starts, so that handOver() can
        // wait on it.
        readyEventName_ = "Local\\MorvaneUpdateLauncherReady_" + std::to_string(getpid()) + "_7";
        auto created = platform::NamedEvent::createOrOpen(readyEventName_, true, false);
        ASSERT_TRUE(created.event);
        readyEvent_ = std::move(created.event);
    }
    // GoogleTest also runs this after a failed assertion in SetUp, so saved_ may be empty; then
    // there is nothing to restore.
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        // The restarted program is no child of the sandbox's.
        for (pid_t pid : platform::listSameImageProcesses(app_ + "/ozracast")) {
            // The launcher started this program, so it is found by the path of its image. It gets
            // 15 s to end after SIGTERM and is then ended by force, all while the sandbox's folder
            // still exists.
            platform::Process program = platform::Process::open(pid);
            program.signal(SIGTERM);
            if (program.wait(15s) != platform::ProcessWaitResult::Exited) {
                program.terminate();
                program.wait(10s);
            }
        }
    }

    std::string installerPath() const { return app_ + "/newversion.exe"; }

    // Starts the launcher for the running program, waits for its ready
    // event and closes the program the orderly way, as its shutdown does.
    int handOver(QProcess* program) {
        platform::SpawnOptions options;
        options.program = app_ + "/launcher";
        // The order matters, as the arguments have no names: after the process to watch come the
        // event to set, the installer, and the program to bring back if the installer is refused.
        options.arguments = {"--protocol=2",
                             std::to_string(program->processId()),
                             "0",
                             readyEventName_,
                             installerPath(),
                             app_ + "/ozracast",
                             app_ + "/morvane_mdns"};
        platform::Process launcher = platform::Process::spawn(options);
        EXPECT_TRUE(launcher.valid());
        // The program is closed only after this wait, so that the launcher already holds it when
        // it ends. A time-out is recorded as a failure but does not return, so the program and the
        // launcher are still brought to an end.
        const bool ready = readyEvent_->wait(60000) == platform::WaitResult::Signaled;
        EXPECT_TRUE(ready);
        ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
        EXPECT_TRUE(Sandbox::waitForExit(program, 60000));
        // A launcher that hangs or leaves no exit code gives 1000, which no real exit code can be
        // after the conversion below.
        if (launcher.wait(180s) != platform::ProcessWaitResult::Exited || !launcher.exitCode()) {
            launcher.terminate();
            return 1000;
        }
        const int code = *launcher.exitCode();
        // An exit status keeps only the low 8 bits, so a negative code arrives as a large one: -11
        // is seen as 245, and 245 - 256 gives -11 again. Codes up to 127 stay as they are.
        return code > 127 ? code - 256 : code;
    }

    std::string launcherLog() const {
        return readFile(sandbox_.tmpFolder().toStdString() + "/morvane-" +
                        std::to_string(geteuid()) + "/MorvaneUpdateLauncher.log");
    }

    // Each variable that SetUp or applyToThisProcess() changes belongs in this list; one left out
    // would leak into the tests that follow.
    static constexpr const char* kChangedVariables[] = {"HOME",
                                                        "XDG_CONFIG_HOME",
                                                        "XDG_DATA_HOME",
                                                        "XDG_RUNTIME_DIR",
                                                        "TMPDIR",
                                                        "SDL_VIDEODRIVER",
                                                        "SDL_AUDIODRIVER",
                                                        "OZRA_REGISTRY_DIR",
                                                        "OZRA_IPC_NAMESPACE",
                                                        "QT_QPA_PLATFORM",
                                                        "OZRACAST_CONFIG",
                                                        "DISPLAY",
                                                        "OZRA_PROMPT_SCRIPT",
                                                        "FAKE_INSTALLER_MODE",
                                                        "FAKE_INSTALLER_RECORD"};

    // Declared first and so destroyed last: the signer and the event are gone before the sandbox
    // is taken down.
    Sandbox sandbox_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::string app_;
    std::unique_ptr<platform::testing::TestSigner> signer_;
    std::string readyEventName_;
    std::unique_ptr<platform::NamedEvent> readyEvent_;
};

TEST_F(UpdateHandOver, SignedInstallerStartsAfterTheProgramHasEnded) {
    ASSERT_TRUE(signer_->sign(installerPath()));
    QProcess* program = sandbox_.launch();
    ASSERT_TRUE(sandbox_.waitForLog(kReady)) << sandbox_.log().toStdString();
    // Read before the hand-over, because QProcess reports 0 once the process has ended.
    const qint64 pid = program->processId();

    EXPECT_EQ(handOver(program), 0) << launcherLog();
    const std::string log = launcherLog();
    EXPECT_NE(log.find("main process exited normally, pid=" + std::to_string(pid)),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Installer started successfully: " + installerPath()), std::string::npos);
    // The record shows that the installer really ran and with which option; the line break makes
    // the match reach the end of the option.
    EXPECT_NE(readFile(app_ + "/../installer-record").find("/NORESTARTAPPLICATIONS\n"),
              std::string::npos);
    EXPECT_TRUE(platform::listSameImageProcesses(app_ + "/ozracast").empty())
        << "the old program stays closed for the installer";
}

TEST_F(UpdateHandOver, UnverifiedInstallerBringsTheProgramBack) {
    // The temporary stream is closed at the end of this statement, so the answer to the launcher's
    // prompt is on disk before the launcher starts. The installer is deliberately left unsigned.
    std::ofstream(app_ + "/../answers") << "cancel\n";
    QProcess* program = sandbox_.launch();
    ASSERT_TRUE(sandbox_.waitForLog(kReady)) << sandbox_.log().toStdString();

    EXPECT_EQ(handOver(program), -11) << launcherLog();
    // Empty also when the record was never created, see readFile().
    EXPECT_EQ(readFile(app_ + "/../installer-record"), "") << "the installer never ran";
    EXPECT_NE(launcherLog().find("Old application restarted: " + app_ + "/ozracast"),
              std::string::npos);
    // The first of the two lines comes from the program that was closed, so only a second one
    // proves the restart.
    EXPECT_TRUE(sandbox_.waitForLog(kReady, 2, 60000)) << "ozracast starts again\n"
                                                       << sandbox_.log().toStdString();
    EXPECT_EQ(platform::listSameImageProcesses(app_ + "/ozracast").size(), 1u);
}

}  // namespace
