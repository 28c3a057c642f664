// The built launcher against a fake desktop program, fake responder hosts
// and a fake installer: the argument table, the checks before the hand-over,
// a complete update, installers that do not verify, a link swapped in while
// the launcher waits, the confirmation by a window and the real message box
// on a private X server. The long time limits run in UpdateLauncherSlowTest.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "launcher/OldApplication.h"
#include "launcher/tests/LauncherHarness.h"
#include "platform/base/Win32Error.h"
#include "platform/window/tests/TestWindow.h"
#include "platform/window/tests/XvfbDisplay.h"

namespace {

namespace fs = std::filesystem;
namespace win32 = platform::win32;
using namespace std::chrono_literals;
using launcher::testing::countOf;
using launcher::testing::LauncherHarness;
using launcher::testing::readFile;

using UpdateLauncher = LauncherHarness;

// Each case starts from seven valid arguments and spoils one of them, or their number. By index
// they are protocol, program id, host id, event name, installer, program and host path.
TEST_F(UpdateLauncher, ArgumentTableGivesTheExitCodes) {
    prepareInstaller("ready");
    const std::string self = std::to_string(getpid());
    std::ofstream(path("empty.exe")).flush();
    fs::create_directory(path("folder.exe"));
    // The test's own id serves as the program's. It would fail the identity check with -4, as the
    // next test shows, so the codes -1 to -3 also prove that the arguments are checked first.
    const std::vector<std::string> good = arguments(getpid(), 0);
    // Works on a copy, so no case sees another's change. For example, with(1, "4294967296") gives
    // 2^32 as the program id, one more than 32 bits hold; cut to 32 bits it would turn into 0.
    const auto with = [&](std::size_t index, const std::string& value) {
        std::vector<std::string> changed = good;
        changed[index] = value;
        return changed;
    };
    std::vector<std::string> eight = good;
    eight.push_back("extra");
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int exitCode;
        const char* logLine;
    } cases[] = {
        {"six arguments",
         {good.begin(), good.end() - 1},
         -1,
         "Invalid launcher protocol or arguments"},
        {"eight arguments", eight, -1, "Invalid launcher protocol or arguments"},
        {"another protocol", with(0, "--protocol=3"), -1, "Invalid launcher protocol or arguments"},
        {"protocol in other case", with(0, "--Protocol=2"), -1,
         "Invalid launcher protocol or arguments"},
        {"program id 0", with(1, "0"), -2, "Invalid process id argument"},
        {"negative program id", with(1, "-5"), -2, "Invalid process id argument"},
        {"program id above 32 bits", with(1, "4294967296"), -2, "Invalid process id argument"},
        {"program id with a sign", with(1, "+5"), -2, "Invalid process id argument"},
        {"program id with letters", with(1, "12a"), -2, "Invalid process id argument"},
        {"host id not a number", with(2, "x"), -2, "Invalid process id argument"},
        {"empty installer", with(4, path("empty.exe")), -3,
         "Required update path is missing or invalid"},
        {"missing installer", with(4, path("none.exe")), -3,
         "Required update path is missing or invalid"},
        {"installer is a folder", with(4, path("folder.exe")), -3,
         "Required update path is missing or invalid"},
        {"missing program", with(5, path("app/none")), -3,
         "Required update path is missing or invalid"},
        {"missing host", with(6, path("app/none")), -3,
         "Required update path is missing or invalid"},
    };
    for (const Case& c : cases) {
        // The log is removed before each run because several cases expect the same line, and the
        // count of 1 must belong to this run.
        fs::remove(privateFolder() + "/MorvaneUpdateLauncher.log");
        platform::Process launcher = startLauncher(c.arguments);
        EXPECT_EQ(exitCodeOf(launcher, 60s), c.exitCode) << c.what;
        EXPECT_EQ(countOf(log(), c.logLine), 1) << c.what << "\n" << log();
    }
    EXPECT_FALSE(readySet()) << "an argument error never signals the program";
    EXPECT_EQ(installerRecord(), "");
}

// The arguments are well formed here, but the processes or the event behind them are not what they
// claim to be. The launcher has to stop before it signals the event, since the program would take
// that as leave to shut down.
TEST_F(UpdateLauncher, ProcessChecksBeforeTheHandOver) {
    prepareInstaller("ready");
    platform::Process ended = startMain();
    const pid_t endedPid = ended.pid();
    // Starting and ending a real copy yields an id that belonged to the right program but no
    // longer does.
    endProcess(ended);
    platform::Process main = startMain();
    const std::string self = std::to_string(getpid());
    std::vector<std::string> missingEvent = arguments(main.pid(), 0);
    // Index 3 is the event name; this one is well formed, but no such event exists.
    missingEvent[3] = "Local\\MorvaneUpdateLauncherReady_nobody_0";
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int exitCode;
        std::string logLine;
    } cases[] = {
        {"program already ended", arguments(endedPid, 0), -4,
         "main process already exited, pid=" + std::to_string(endedPid)},
        {"program id runs another executable", arguments(getpid(), 0), -4,
         "Process identity mismatch for main process, pid=" + self + ", expected=" + mainPath() +
             ", actual="},
        {"host id runs another executable", arguments(main.pid(), getpid()), -5,
         "Process identity mismatch for tracked mDNS responder, pid=" + self +
             ", expected=" + hostPath() + ", actual="},
        {"ready event missing", missingEvent, -7, "OpenEvent failed, error="},
    };
    // The log is not cleared between these runs, so the check is for presence and not for a count.
    // The lines differ from case to case, so an earlier run cannot satisfy a later one.
    for (const Case& c : cases) {
        platform::Process launcher = startLauncher(c.arguments);
        EXPECT_EQ(exitCodeOf(launcher, 60s), c.exitCode) << c.what;
        EXPECT_NE(log().find(c.logLine), std::string::npos) << c.what << "\n" << log();
    }
    EXPECT_FALSE(readySet());
    // Timeout on a wait of 0 ms means still running: the refused runs that named this program left
    // it alone.
    EXPECT_EQ(main.wait(0ms), platform::ProcessWaitResult::Timeout) << "nothing was ended";
    EXPECT_EQ(installerRecord(), "");
}

// The complete good path. The launcher validates the processes, signals ready, waits for the
// program and both hosts to end, then verifies and starts the installer and waits for its
// confirmation.
TEST_F(UpdateLauncher, HandsOverWaitsAndStartsTheSignedInstaller) {
    prepareInstaller("ready");
    platform::Process main = startMain();
    platform::Process tracked = startHost("tracked-pipe");
    // This host is not named in the arguments. The launcher finds it because it runs the same
    // file, which is why mdnsCount below is 2.
    platform::Process untracked = startHost("other-pipe");
    // The same program in another folder is not this installation's host.
    fs::create_directory(path("elsewhere"));
    fs::copy_file(hostPath(), path("elsewhere/morvane_mdns"));
    platform::SpawnOptions stranger;
    stranger.program = path("elsewhere/morvane_mdns");
    stranger.arguments = {"stranger-pipe"};
    platform::Process foreign = platform::Process::spawn(stranger);
    // The process is spawned here and not through startHost, so the test itself adds a handle to
    // the list of started processes.
    started_.push_back(foreign.duplicate());

    platform::Process launcher = startLauncher(arguments(main.pid(), tracked.pid()));
    ASSERT_TRUE(waitForReady());
    // The line follows the event.
    EXPECT_TRUE(waitForLog("Launcher ready: mainPid=" + std::to_string(main.pid()) +
                               ", trackedMdnsPid=" + std::to_string(tracked.pid()) +
                               ", mdnsCount=2",
                           60s))
        << log();
    // The desktop program's shutdown: its hosts are told to quit, then it ends.
    quitHost("tracked-pipe");
    quitHost("other-pipe");
    // All three processes end by themselves and within their limits, so the log must say "exited
    // normally" and not "terminated".
    main.signal(SIGTERM);

    EXPECT_EQ(exitCodeOf(launcher, 120s), 0) << log();
    const std::string text = log();
    // Each line carries the id of its process. The tracked host's line also contains the text
    // "mDNS responder exited normally, pid=", so only the id tells the two hosts apart.
    for (const std::string& line :
         {"main process exited normally, pid=" + std::to_string(main.pid()),
          "tracked mDNS responder exited normally, pid=" + std::to_string(tracked.pid()),
          "mDNS responder exited normally, pid=" + std::to_string(untracked.pid()),
          std::string("Installer confirmed by Inno Setup ready event"),
          "Installer started successfully: " + installerPath()}) {
        EXPECT_EQ(countOf(text, line), 1) << line << "\n" << text;
    }
    // The foreign host has the same name and content but another path, and so must be neither
    // waited for nor ended.
    EXPECT_EQ(foreign.wait(0ms), platform::ProcessWaitResult::Timeout)
        << "another folder's host lives";
    EXPECT_TRUE(runningMainPrograms().empty()) << "no restart after a started installer";

    // The installer got the four switches as four arguments, ran in its own
    // folder, and was handed an event of the launcher's own.
    const std::string record = installerRecord();
    const std::string launcherPid = std::to_string(launcher.pid());
    // rfind with position 0 tests for a prefix. The prefix stops after the launcher's id and an
    // underscore, because the rest of the event name is not known to the test.
    EXPECT_EQ(record.rfind("/LOG=" + privateFolder() +
                               "/MorvaneUpdateSetup.log\n"
                               "/LOGCLOSEAPPLICATIONS\n/NORESTARTAPPLICATIONS\n"
                               "/TESKARREADYEVENT=Local\\MorvaneInstallerReady_" +
                               launcherPid + "_",
                           0),
              0u)
        << record;
    EXPECT_NE(record.find("cwd=" + downloads_ + "\n"), std::string::npos) << record;
    EXPECT_TRUE(fs::exists(installerPath())) << "the installer is left in place";

    // The logs live in a folder only this user can enter, in a file only
    // this user can read.
    struct stat folder {};
    struct stat file {};
    // lstat does not follow links, so a link in place of the folder or the file would fail the
    // type checks below.
    ASSERT_EQ(lstat(privateFolder().c_str(), &folder), 0);
    ASSERT_EQ(lstat((privateFolder() + "/MorvaneUpdateLauncher.log").c_str(), &file), 0);
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    // The mask drops the file type bits and leaves the permissions: 0700 for the folder, 0600 for
    // the log.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_TRUE(S_ISREG(file.st_mode));
    EXPECT_EQ(file.st_mode & 0777, 0600u);
}

// The hand-over succeeds in every case and verification fails after it. By then the old program
// has ended, so giving up means starting it again.
TEST_F(UpdateLauncher, UnverifiedInstallersAreNotRunAndTheOldProgramReturns) {
    const std::string otherKeyFolder = path("other-key");
    fs::create_directory(otherKeyFolder);
    // A second key pair in its own folder makes signatures that are well formed but do not match
    // the configured key. That gives a bad digest, while an absent signature and an unusable key
    // setting each have their own code.
    platform::testing::TestSigner otherSigner(otherKeyFolder);
    ASSERT_TRUE(otherSigner.valid());
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::vector<std::string> answers;
        // The number of boxes the user sees, one for each failed attempt: "retry" then "cancel"
        // makes two attempts and so two boxes. With no answer left the launcher gives up after the
        // first.
        int boxes;
        std::uint32_t reason;
    } cases[] = {
        {"no signature, cancel",
         [&] { prepareInstaller("ready", false); },
         {"cancel"},
         1,
         win32::kTrustNoSignature},
        {"no key configured, retry then cancel",
         [&] {
             prepareInstaller("ready");
             writeConfig("");
         },
         {"retry", "cancel"},
         2,
         win32::kTrustSubjectNotTrusted},
        {"signed by another key, nobody to ask",
         [&] {
             prepareInstaller("ready", false);
             ASSERT_TRUE(otherSigner.sign(installerPath()));
         },
         {},
         1,
         win32::kTrustBadDigest},
        {"key setting is not a key, cancel",
         [&] {
             prepareInstaller("ready");
             writeConfig("not-a-key");
         },
         {"cancel"},
         1,
         win32::kTrustSubjectNotTrusted},
    };
    for (const Case& c : cases) {
        // The program restarted by the previous case is still running and would raise the count of
        // running programs from 1 to 2.
        killLeftovers();
        // Still set from the previous case, the event would end waitForReady before this launcher
        // had checked anything.
        readyEvent_->reset();
        fs::remove(path("answers.shown"));
        fs::remove(privateFolder() + "/MorvaneUpdateLauncher.log");
        // The valid key is written first and prepare runs after it, because two of the cases
        // replace the key setting with their own.
        writeConfigWithTestKey();
        c.prepare();
        setPromptAnswers(c.answers);
        // Read after prepare, so the comparison at the end shows that a failed start leaves the
        // signature as it was.
        const std::string signature = readFile(installerPath() + ".sig");

        platform::Process main = startMain();
        platform::Process launcher = startLauncher(arguments(main.pid(), 0));
        ASSERT_TRUE(waitForReady()) << c.what;
        // Sent only after the ready event: had the program ended earlier, the launcher would stop
        // with -4 and never reach the installer.
        main.signal(SIGTERM);
        EXPECT_EQ(exitCodeOf(launcher, 120s), -11) << c.what << "\n" << log();

        const std::string reason = launcher::systemErrorText(c.reason);
        // An empty reason would let the text comparisons below pass without naming any cause.
        ASSERT_FALSE(reason.empty());
        EXPECT_EQ(countOf(transcript(), "--- Morvane Update (retry-cancel)\n" +
                                            launcher::startFailureText(reason) + "\n"),
                  c.boxes)
            << c.what << "\n"
            << transcript();
        // The log has one failure line per attempt, the same number as the boxes.
        EXPECT_EQ(countOf(log(), "Installer launch failed, error=" + std::to_string(c.reason) +
                                     ", message=" + reason),
                  c.boxes)
            << c.what;
        EXPECT_NE(log().find("Installer retry cancelled; restarting old application"),
                  std::string::npos);
        EXPECT_NE(log().find("Old application restarted: " + mainPath()), std::string::npos);
        EXPECT_EQ(runningMainPrograms().size(), 1u) << c.what << ": the old program runs again";
        EXPECT_EQ(installerRecord(), "") << c.what << ": the installer never ran";
        EXPECT_TRUE(fs::exists(installerPath())) << c.what;
        EXPECT_EQ(readFile(installerPath() + ".sig"), signature) << c.what;
    }
}

// Between the path check and the start lies a wait of up to two minutes in which the file can
// change. The launcher must therefore judge what is there when it starts the installer, and refuse
// a link whatever it points to.
TEST_F(UpdateLauncher, LinkSwappedInAfterTheCheckIsNotRun) {
    prepareInstaller("ready");
    platform::Process main = startMain();
    platform::Process launcher = startLauncher(arguments(main.pid(), 0));
    ASSERT_TRUE(waitForReady());
    // While the launcher waits for the program, the checked installer is
    // replaced by a link to another program, itself signed with the key.
    fs::copy_file(fs::current_path() / "launcher_fake_installer", path("other.exe"));
    // Both the target and the link's own name get a valid signature, so a missing or wrong
    // signature cannot be what stops the start.
    ASSERT_TRUE(signer_->sign(path("other.exe")));
    // The old file has to go first, because create_symlink fails when the name is taken.
    fs::remove(installerPath());
    fs::create_symlink(path("other.exe"), installerPath());
    ASSERT_TRUE(signer_->sign(installerPath()));
    setPromptAnswers({"cancel"});
    // The swap and the answer are both in place before this signal, which is what lets the
    // launcher go on to the installer.
    main.signal(SIGTERM);

    EXPECT_EQ(exitCodeOf(launcher, 120s), -11) << log();
    EXPECT_EQ(installerRecord(), "") << "nothing behind the link ran";
    // The reason shown must be the one for a path that cannot be resolved; a signature error would
    // mean that the link had been followed.
    const std::string reason = launcher::systemErrorText(win32::kCantResolveFilename);
    EXPECT_NE(transcript().find(launcher::startFailureText(reason)), std::string::npos)
        << transcript();
    EXPECT_EQ(runningMainPrograms().size(), 1u);
}

// The installer never signals its event in these modes, so a window is the only possible
// confirmation. It may belong to the installer itself or to a child, which is why the launcher
// looks at the whole process tree.
TEST_F(UpdateLauncher, VisibleWindowConfirmsTheInstaller) {
    platform::testing::XvfbDisplay display;
    if (!display.available()) {
        GTEST_FAIL() << "Xvfb is not available";
    }
    // Set in this process before anything is started, so that the launcher and the installer
    // inherit it.
    setenv("DISPLAY", display.name().c_str(), 1);
    for (const char* mode : {"window", "child-window"}) {
        killLeftovers();
        readyEvent_->reset();
        // The record of the previous mode holds another process id and would spoil the comparison
        // below.
        fs::remove(path("installer-record"));
        fs::remove(privateFolder() + "/MorvaneUpdateLauncher.log");
        prepareInstaller(mode);
        platform::Process main = startMain();
        platform::Process launcher = startLauncher(arguments(main.pid(), 0));
        ASSERT_TRUE(waitForReady()) << mode;
        main.signal(SIGTERM);
        EXPECT_EQ(exitCodeOf(launcher, 120s), 0) << mode << "\n" << log();
        const std::string text = log();
        EXPECT_NE(text.find(", title=Setup - Ozra Test"), std::string::npos) << mode << text;
        const std::string record = installerRecord();
        // Skips the four characters of "pid=" and takes the rest of the record, line end included;
        // the comparisons add "\n" to the other side for that reason.
        const std::string installerPid = record.substr(record.find("pid=") + 4);
        const std::size_t at = text.find("Installer confirmed by visible window, pid=");
        ASSERT_NE(at, std::string::npos) << mode << text;
        // 43 is the length of the text searched for above, so the id starts there and runs to the
        // next comma: "pid=812, title=" gives "812". A change to that text must change this number
        // too.
        const std::string windowPid = text.substr(at + 43, text.find(',', at + 43) - (at + 43));
        if (std::string(mode) == "window") {
            EXPECT_EQ(windowPid + "\n", installerPid) << "the installer's own window";
        } else {
            EXPECT_NE(windowPid + "\n", installerPid) << "a child's window";
        }
        EXPECT_EQ(text.find("Installer confirmed by Inno Setup ready event"), std::string::npos);
    }
    // Ends the programs that may still use the display before it goes away at the end of the test.
    killLeftovers();
    unsetenv("DISPLAY");
}

// The other tests answer prompts from a script. This one takes the script away, so the failure has
// to appear as a real window and be answered with a key.
TEST_F(UpdateLauncher, MessageBoxOnTheDesktopIsAnswered) {
    platform::testing::XvfbDisplay display;
    if (!display.available()) {
        GTEST_FAIL() << "Xvfb is not available";
    }
    setenv("DISPLAY", display.name().c_str(), 1);
    // Must come before the launcher starts, since a child gets its environment when it is spawned.
    unsetenv("OZRA_PROMPT_SCRIPT");
    // An unsigned installer is a sure way to get the start failure box.
    prepareInstaller("ready", false);
    platform::Process main = startMain();
    platform::Process launcher = startLauncher(arguments(main.pid(), 0));
    ASSERT_TRUE(waitForReady());
    main.signal(SIGTERM);

    // The window is matched by title and by the launcher's process id; 0 means that none appeared
    // within 60 s.
    const std::uint32_t box =
        platform::testing::waitForWindow("Morvane Update", launcher.pid(), 60s);
    ASSERT_NE(box, 0u) << "the start failure is shown on the desktop\n" << log();
    // A picture is taken only when this variable names a folder; the result of the test does not
    // depend on it.
    if (const char* shots = std::getenv("OZRA_SCREENSHOT_DIR")) {
        display.screenshot(std::string(shots) + "/launcher-start-failure.png");
    }
    ASSERT_TRUE(platform::testing::sendKeyToWindow(display.name(), box, 0xff1b));  // Escape
    // Escape counts as cancel: the exit code is the one for an installer that was not started, and
    // the old program runs again.
    EXPECT_EQ(exitCodeOf(launcher, 60s), -11) << log();
    EXPECT_EQ(runningMainPrograms().size(), 1u);
    unsetenv("DISPLAY");
}

}  // namespace
