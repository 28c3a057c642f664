/*
 * Runs the handover from the old program to the installer as one straight sequence in
 * runUpdateLauncher, where a failing stage ends the run with its own exit code. The process
 * records are the state the stages share: they are filled before the ready event is set and used
 * up by stopOldProcesses. The event divides the failures. Before it the launcher just logs or
 * returns; after it the old program may be gone, so each failing path starts it again.
 */
#include "launcher/UpdateLauncher.h"

#include <chrono>
#include <filesystem>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "launcher/InstallerLaunch.h"
#include "launcher/LauncherConfig.h"
#include "launcher/LauncherLog.h"
#include "launcher/LauncherProcesses.h"
#include "launcher/OldApplication.h"
#include "mdns/ResponderApi.h"
#include "platform/base/Win32Error.h"
#include "platform/sync/NamedEvent.h"
#include "platform/window/MessagePrompt.h"

namespace launcher {
namespace {

using namespace std::chrono_literals;
using Exit = UpdateLauncherExitCode;

constexpr auto kMainProcessWait = 120000ms;
constexpr auto kHostWait = 15000ms;
constexpr auto kLateHostWait = 5000ms;
constexpr auto kFileUnlockWait = 15000ms;

// Steps 8 to 10: true when the desktop program and every responder host
// have ended (or were ended).
bool stopOldProcesses(LauncherProcessRecord& main, std::vector<LauncherProcessRecord>& hosts,
                      const std::string& hostPath) {
    // The result is kept instead of returned at once, so the hosts are waited for even when the
    // program could not be stopped.
    const bool mainStopped = waitForValidatedProcess(main, kMainProcessWait);
    main.handle = platform::Process();
    bool hostsStopped = true;
    for (LauncherProcessRecord& host : hosts) {
        // The wait stands left of the && so that it runs for each host; the other way round, the
        // first failure would skip the hosts after it.
        hostsStopped = waitForValidatedProcess(host, kHostWait) && hostsStopped;
    }
    // The scan passes over processes already in the list, so the list is emptied first. A host
    // that outlived its wait can then be found again and gets a second, shorter one.
    hosts.clear();
    // Hosts that started, or were left, while the launcher waited.
    if (!scanSameImageHosts(hostPath, kLateHostLabel, hosts)) {
        // A failed scan may still have added hosts, so these are waited for below before false is
        // returned.
        hostsStopped = false;
    }
    for (LauncherProcessRecord& host : hosts) {
        hostsStopped = waitForValidatedProcess(host, kLateHostWait) && hostsStopped;
    }
    hosts.clear();
    return mainStopped && hostsStopped;
}

// Step 12: the program files an installer must replace.
bool oldFilesUnlocked(const UpdateLauncherArguments& arguments) {
    // The library is looked for beside the main program, whatever folder the host lies in.
    const std::filesystem::path folder =
        std::filesystem::path(arguments.mainProgramPath).parent_path();
    const std::string files[] = {
        arguments.mainProgramPath,
        arguments.responderHostPath,
        (folder / mdns::kResponderLibraryFile).string(),
    };
    for (const std::string& file : files) {
        // Each file gets the full limit, so three files that come free late can take about 45 s
        // together; the first that stays in use ends the check.
        if (!waitUntilFileUnlocked(file, kFileUnlockWait)) {
            return false;
        }
    }
    return true;
}

// Children the launcher adopted from the installer and that have ended.
void reapAdoptedChildren() {
    // With WNOHANG the call gives 0 while the remaining children still run and -1 when there are
    // none, so the loop ends without blocking. It takes the status of any child, so it must not
    // run while other code still needs one.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

// Step 13 with its retry loop.
Exit runInstaller(const UpdateLauncherArguments& arguments, const LauncherSettings& settings) {
    InstallerLaunchSettings launch;
    // Read once before the loop, so a retry is given the same key even when the configuration has
    // changed meanwhile.
    launch.signingKey = readInstallerSigningKey(settings.configPath);
    if (!settings.privateFolder.empty()) {
        launch.setupLogPath = settings.privateFolder + "/" + kSetupLogFile;
    }
    // Orphans of the installer's processes come to the launcher instead of
    // the init process, so the installer's tree stays whole.
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) == 0) {
        launch.adoptingParent = getpid();
    }
    for (;;) {
        // Starts at 0 in each round, so the code of an earlier attempt is not reported again.
        std::uint32_t errorCode = 0;
        if (launchInstaller(arguments.installerPath, launch, errorCode)) {
            launcherLog("Installer started successfully: " + arguments.installerPath);
            return Exit::InstallerStarted;
        }
        // Without this, adopted processes that have ended would stay as zombies while the prompt
        // is open and through further retries.
        reapAdoptedChildren();
        const std::string reason = systemErrorText(errorCode);
        launcherLog("Installer launch failed, error=" + std::to_string(errorCode) +
                    ", message=" + reason);
        const platform::PromptAnswer answer = settings.prompt->ask(
            {kMessageCaption, startFailureText(reason), platform::PromptButtons::RetryCancel});
        // Any answer other than Retry counts as a cancel.
        if (answer != platform::PromptAnswer::Retry) {
            launcherLog("Installer retry cancelled; restarting old application");
            restartOldApplication(arguments.mainProgramPath);
            return Exit::InstallerCancelled;
        }
    }
}

}  // namespace

UpdateLauncherExitCode runUpdateLauncher(const std::vector<std::string>& commandLine,
                                         const LauncherSettings& settings) {
    ParsedArguments parsed = parseUpdateLauncherArguments(commandLine);
    if (!parsed.arguments) {
        launcherLog(parsed.logLine);
        return parsed.failure;
    }
    // Refers into parsed, which therefore has to live until the function returns.
    const UpdateLauncherArguments& arguments = *parsed.arguments;
    if (!updateLauncherPathsValid(arguments)) {
        launcherLog("Required update path is missing or invalid");
        return Exit::BadPath;
    }

    LauncherProcessRecord main =
        openValidatedProcess(arguments.mainPid, kMainProcessLabel, arguments.mainProgramPath);
    // A validated record without a handle means the process has already ended. That is accepted
    // for the tracked host below, but ends the update here.
    if (!main.validated || !main.handle.valid()) {
        return Exit::MainProcessInvalid;
    }
    std::vector<LauncherProcessRecord> hosts;
    if (arguments.responderHostPid != 0) {
        LauncherProcessRecord tracked = openValidatedProcess(
            arguments.responderHostPid, kTrackedHostLabel, arguments.responderHostPath);
        if (!tracked.validated) {
            return Exit::TrackedHostInvalid;
        }
        // Added before the scan so that the scan does not list the same process twice; a host that
        // has already ended needs no wait and is left out.
        if (tracked.handle.valid()) {
            hosts.push_back(std::move(tracked));
        }
    }
    if (!scanSameImageHosts(arguments.responderHostPath, kHostLabel, hosts)) {
        return Exit::HostScanFailed;
    }

    platform::NamedEvent::OpenResult ready =
        platform::NamedEvent::openExisting(arguments.readyEventName);
    if (!ready.event) {
        launcherLog("OpenEvent failed, error=" + std::to_string(ready.error));
        return Exit::ReadyEventOpenFailed;
    }
    if (!ready.event->set()) {
        launcherLog("SetEvent failed, error=" + std::to_string(platform::win32::kGenFailure));
        return Exit::ReadyEventSetFailed;
    }
    ready.event.reset();
    launcherLog("Launcher ready: mainPid=" + std::to_string(arguments.mainPid) +
                ", trackedMdnsPid=" + std::to_string(arguments.responderHostPid) +
                ", mdnsCount=" + std::to_string(hosts.size()));
    // From here on the desktop program may end: every process waited for is
    // held by its pidfd.

    if (!stopOldProcesses(main, hosts, arguments.responderHostPath)) {
        launcherLog("Required old processes could not be stopped; installer not started");
        showStopFailureAndRestart(*settings.prompt, arguments.mainProgramPath,
                                  arguments.installerPath);
        return Exit::OldProcessesRunning;
    }
    if (!oldFilesUnlocked(arguments)) {
        launcherLog("Old files remain locked; installer not started");
        showStopFailureAndRestart(*settings.prompt, arguments.mainProgramPath,
                                  arguments.installerPath);
        return Exit::OldFilesLocked;
    }
    return runInstaller(arguments, settings);
}

}  // namespace launcher
