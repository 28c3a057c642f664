// The launcher's long time limits, each run once: a desktop program that
// does not end within 120 s, responder hosts that overrun their 15 s and
// 5 s, a program file held open for more than 15 s, and an installer that
// neither confirms nor shows a window within 30 s.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "launcher/OldApplication.h"
#include "launcher/tests/LauncherHarness.h"
#include "platform/base/Win32Error.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using launcher::testing::countOf;
using launcher::testing::LauncherHarness;
using launcher::testing::readFile;

using UpdateLauncherLimits = LauncherHarness;

// Gone, or a zombie nobody reaped yet: it runs no more.
bool processEnded(pid_t pid) {
    // A process that is gone has no status file, and the text read is then empty. A zombie keeps
    // its file until its parent reaps it, so its state has to be looked at as well.
    const std::string status = readFile("/proc/" + std::to_string(pid) + "/status");
    return status.empty() || status.find("State:\tZ") != std::string::npos;
}

// The program is never signalled, so only the launcher's own limit can end it. The 300 s bound
// leaves ample room above the 120 s limit.
TEST_F(UpdateLauncherLimits, ProgramOverrunningItsTimeIsTerminated) {
    prepareInstaller("ready");
    platform::Process main = startMain();
    platform::Process launcher = startLauncher(arguments(main.pid(), 0));
    ASSERT_TRUE(waitForReady());
    // The program never ends by itself.
    EXPECT_EQ(exitCodeOf(launcher, 300s), 0) << log();
    const std::string pid = std::to_string(main.pid());
    EXPECT_EQ(countOf(log(), "main process timeout; terminating validated pid=" + pid), 1);
    EXPECT_EQ(countOf(log(), "main process terminated after timeout"), 1);
    // A wait of 0 ms only asks for the present state: the program has to be gone by the time the
    // launcher has returned.
    EXPECT_EQ(main.wait(0ms), platform::ProcessWaitResult::Exited);
    EXPECT_NE(installerRecord(), "") << "the update went on";
}

// Two hosts that are never told to quit and one open file take the launcher through each later
// limit in a single run. The tracked host is named in the arguments; the late one can only be
// found by a scan.
TEST_F(UpdateLauncherLimits, OverrunningHostsAreEndedAndALockedFileStopsTheUpdate) {
    prepareInstaller("ready");
    setPromptAnswers({"ok"});
    platform::Process main = startMain();
    platform::Process tracked = startHost("tracked-pipe");
    platform::Process launcher = startLauncher(arguments(main.pid(), tracked.pid()));
    ASSERT_TRUE(waitForReady());
    // A host started while the launcher waits, and the program file held
    // open by another program.
    platform::Process late = startHost("late-pipe");
    // A plain read-only descriptor is enough to make the file count as in use. O_CLOEXEC keeps it
    // out of programs started later, so the close below really is the last one.
    const int held = open(mainPath().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // Only the desktop program is asked to end; both hosts keep serving and overrun their time.
    main.signal(SIGTERM);

    EXPECT_EQ(exitCodeOf(launcher, 300s), -10) << log();
    // The file stays open until the launcher has returned, so it cannot become free halfway
    // through the check.
    close(held);
    const std::string text = log();
    for (const std::string& line :
         {"tracked mDNS responder timeout; terminating validated pid=" +
              std::to_string(tracked.pid()),
          std::string("tracked mDNS responder terminated after timeout"),
          "late mDNS responder timeout; terminating validated pid=" + std::to_string(late.pid()),
          std::string("late mDNS responder terminated after timeout"),
          "File remained locked: " + mainPath() +
              ", error=" + std::to_string(platform::win32::kSharingViolation),
          std::string("Old files remain locked; installer not started"),
          "Old application restarted: " + mainPath()}) {
        EXPECT_EQ(countOf(text, line), 1) << line << "\n" << text;
    }
    // The whole transcript is compared, which also proves that there was exactly one box and that
    // it offered no retry.
    EXPECT_EQ(transcript(), "--- Morvane Update (ok)\n" +
                                launcher::stopFailureText(installerPath()) + "\n--- answer: ok\n");
    EXPECT_EQ(installerRecord(), "");
    // The first copy ended on SIGTERM, so the one still running is the restarted program.
    EXPECT_EQ(runningMainPrograms().size(), 1u);
}

TEST_F(UpdateLauncherLimits, HangingInstallerIsEndedWithItsChildren) {
    prepareInstaller("hang");
    setPromptAnswers({"cancel"});
    platform::Process main = startMain();
    platform::Process launcher = startLauncher(arguments(main.pid(), 0));
    ASSERT_TRUE(waitForReady());
    main.signal(SIGTERM);

    EXPECT_EQ(exitCodeOf(launcher, 300s), -11) << log();
    EXPECT_EQ(countOf(log(),
                      "Installer process produced neither a visible window nor a ready "
                      "event, result=258"),
              1)
        << log();
    // The installer's processes leave their ids in this file, separated by white space.
    std::istringstream pids(readFile(path("installer-record.pids")));
    int count = 0;
    for (pid_t pid; pids >> pid; ++count) {
        EXPECT_TRUE(processEnded(pid)) << pid;
    }
    // Without this count an empty file would pass, since the loop above would then check nothing.
    EXPECT_EQ(count, 3) << "the installer, its child and its orphaned grandchild";
    const std::string reason = launcher::systemErrorText(platform::win32::kTimeout);
    EXPECT_NE(transcript().find(launcher::startFailureText(reason)), std::string::npos)
        << transcript();
    EXPECT_EQ(runningMainPrograms().size(), 1u);
}

}  // namespace
