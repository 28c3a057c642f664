/*
 * Starts, tracks and stops a helper process that is reached through a named pipe. A start first
 * clears leftover processes of the same executable, then spawns the host, waits for its pipe to
 * answer and only then stores it in the tracked fields. A stop asks over the pipe, waits on the
 * tracked process, then scans by executable path for others. Both do their long waits on local
 * process handles and take the mutex again to update the shared state, so that state is reaped
 * afresh each time.
 */
#include "shell/responder/ResponderHostControl.h"

#include <thread>

#include <QDebug>

#include "platform/pipe/PipeClient.h"
#include "platform/process/ProcessImages.h"

namespace shell {
namespace {

using namespace std::chrono_literals;

constexpr char kHostFileName[] = "morvane_mdns";
constexpr char kQuitLine[] = "QUIT\n";
constexpr auto kReadyLimit = 5000ms;
constexpr auto kReadyProbe = 100ms;
constexpr auto kReadySleep = 50ms;
constexpr auto kQuitPipeWait = 1200ms;
constexpr auto kStaleWaitAtStart = 3000ms;
constexpr auto kAfterTerminateWait = 3000ms;
constexpr auto kAfterFailedOpenSleep = 200ms;
constexpr auto kStaleWaitAfterFailedOpen = 1000ms;

}  // namespace

// The path is built from the member because the parameter has already been moved from. This relies
// on applicationDir_ being declared before executablePath_ in the class.
ResponderHostControl::ResponderHostControl(std::string applicationDir)
    : applicationDir_(std::move(applicationDir)),
      executablePath_(applicationDir_ + "/" + kHostFileName) {
}

ResponderHostControl::~ResponderHostControl() = default;

// A zero wait polls without blocking. Any result but Timeout, a failed wait included, drops the
// handle and its job, and pid_ is 0 whenever no process is held.
void ResponderHostControl::reapLocked() {
    if (process_.valid()) {
        platform::ProcessWaitResult r = process_.wait(0ms);
        if (r != platform::ProcessWaitResult::Timeout) {
            process_ = platform::Process();
            job_ = platform::ProcessJob();
            hasJob_ = false;
        }
    }
    if (!process_.valid()) {
        pid_ = 0;
    }
}

uint32_t ResponderHostControl::trackedResponderHostPid() {
    std::lock_guard lock(hostMutex_);
    reapLocked();
    return pid_;
}

bool ResponderHostControl::sendResponderPipeQuit(const std::string& pipeName,
                                                 std::chrono::milliseconds wait) {
    if (pipeName.empty()) {
        return false;
    }
    // Waiting is for a server whose pipe is busy; where no host serves the
    // name there is nobody to wait for, and the answer is at once.
    platform::PipeClientError error = platform::PipeClientError::None;
    platform::PipeConnection connection = platform::PipeClient::connect(pipeName, &error);
    if (!connection.isOpen() && error == platform::PipeClientError::Busy) {
        platform::PipeClient::waitForServer(pipeName, wait);
        // The result of the wait is not needed, since this second connect decides whether the pipe
        // was free.
        connection = platform::PipeClient::connect(pipeName);
    }
    if (!connection.isOpen()) {
        return false;
    }
    // True says only that the line was written, not that the host has ended, so callers still wait
    // on the process.
    return connection.writeAll(kQuitLine);
}

bool ResponderHostControl::waitResponderPipeReady(const std::string& pipeName,
                                                  platform::Process& process,
                                                  std::chrono::milliseconds limit) {
    const auto start = std::chrono::steady_clock::now();
    // The limit is checked between rounds, so the last one may overrun it. If each probe takes its
    // full 100 ms, a 5000 ms limit gives rounds starting at 0, 150 and so on up to 4950, ending
    // near 5100 ms.
    while (std::chrono::steady_clock::now() - start < limit) {
        if (platform::PipeClient::waitForServer(pipeName, kReadyProbe)) {
            return true;
        }
        if (process.hasExited()) {
            return false;
        }
        std::this_thread::sleep_for(kReadySleep);
    }
    return false;
}

bool ResponderHostControl::removeStaleResponderHosts(const std::string& executablePath,
                                                     const std::string& pipeName,
                                                     std::chrono::milliseconds wait,
                                                     bool terminate) {
    std::vector<pid_t> pids = platform::listSameImageProcesses(executablePath);
    if (pids.empty()) {
        return true;
    }
    sendResponderPipeQuit(pipeName, kQuitPipeWait);
    bool result = true;
    // Each process gets its own full wait, so the times add up. Two stuck hosts at start can take
    // 2 x (3000 + 3000) ms, besides the pipe request.
    for (pid_t pid : pids) {
        platform::ProcessError error = platform::ProcessError::None;
        platform::Process process = platform::Process::open(pid, &error);
        if (!process.valid()) {
            // NotFound means the process ended between the listing and the open, which counts as
            // removed.
            if (error != platform::ProcessError::NotFound) {
                qWarning() << "Open responder process failed, pid=" << pid
                           << "error=" << static_cast<int>(error);
                result = false;
            }
            continue;
        }
        platform::ProcessWaitResult r = process.wait(wait);
        if (r == platform::ProcessWaitResult::Timeout && terminate) {
            qWarning() << "Responder did not exit in time; terminating exact pid=" << pid;
            if (process.terminate()) {
                r = process.wait(kAfterTerminateWait);
            }
        }
        // A failed wait or a refused termination also ends up here, as r then is not Exited.
        if (r != platform::ProcessWaitResult::Exited) {
            qWarning() << "Responder process remains active, pid=" << pid
                       << "waitResult=" << static_cast<int>(r);
            result = false;
        }
    }
    return result;
}

bool ResponderHostControl::StartResponderHost(const std::string& pipeName) {
    {
        std::lock_guard lock(hostMutex_);
        reapLocked();
        if (process_.valid()) {
            qInfo() << "Responder host is already running, pid=" << pid_;
            return true;
        }
    }
    // The readiness check below knows only the pipe name, so a leftover host serving that name
    // could pass for the new one.
    if (!removeStaleResponderHosts(executablePath_, pipeName, kStaleWaitAtStart, true)) {
        qCritical() << "Could not remove stale responder host";
        return false;
    }

    platform::SpawnOptions options;
    options.program = executablePath_;
    options.arguments = {pipeName};
    options.workingDirectory = applicationDir_;
    options.dieWithParent = true;
    options.detached = true;
    platform::ProcessError error = platform::ProcessError::None;
    platform::Process process = platform::Process::spawn(options, &error);
    // A pid of 0 stands for no host in pid_, so only positive ids are accepted.
    if (!process.valid() || process.pid() <= 0) {
        qCritical() << "StartResponderHost failed";
        return false;
    }
    const pid_t pid = process.pid();

    // The kill-on-close job: the host ends when this control (and with it
    // the program) goes away.
    platform::ProcessJob job;
    bool hasJob = job.assign(process);
    if (!hasJob) {
        qWarning() << "Assign responder to kill-on-close job failed, error=" << -1;
    }

    // Nothing is stored in the fields yet, so a failure here leaves the tracked state as it was.
    if (!waitResponderPipeReady(pipeName, process, kReadyLimit)) {
        qCritical() << "Responder exited or IPC pipe was not ready, pid=" << pid;
        process.terminate();
        process.wait(kAfterTerminateWait);
        return false;
    }

    std::lock_guard lock(hostMutex_);
    reapLocked();
    if (process_.valid()) {
        // Another start won the race: keep the host tracked first.
        process.terminate();
        process.wait(kAfterTerminateWait);
        return true;
    }
    process_ = std::move(process);
    job_ = std::move(job);
    hasJob_ = hasJob;
    pid_ = static_cast<uint32_t>(pid);
    qInfo() << "Responder host started, pid=" << pid_;
    return true;
}

bool ResponderHostControl::StopResponderHost(const std::string& pipeName,
                                             std::chrono::milliseconds wait, bool terminate) {
    platform::Process tracked;
    uint32_t pid = 0;
    {
        std::lock_guard lock(hostMutex_);
        reapLocked();
        pid = pid_;
        if (process_.valid()) {
            // The duplicate lets the wait run without the mutex, even if another call reaps and
            // replaces process_ meanwhile.
            tracked = process_.duplicate();
            if (!tracked.valid()) {
                qWarning() << "Duplicate responder handle failed, error=" << -1;
            }
        }
    }
    sendResponderPipeQuit(pipeName, kQuitPipeWait);

    bool stopped = true;
    if (tracked.valid()) {
        platform::ProcessWaitResult r = tracked.wait(wait);
        if (r == platform::ProcessWaitResult::Timeout && terminate) {
            qWarning() << "Tracked responder timeout; terminating pid=" << pid;
            if (tracked.terminate()) {
                r = tracked.wait(kAfterTerminateWait);
            }
        }
        stopped = r == platform::ProcessWaitResult::Exited;
    }
    // After a clean stop the remaining hosts get no further grace. Otherwise the wait is repeated:
    // a stuck host with a 2000 ms wait and terminate set can take 2000 + 3000 + 2000 + 3000 ms,
    // besides the pipe requests.
    const bool staleRemoved =
        removeStaleResponderHosts(executablePath_, pipeName, stopped ? 0ms : wait, terminate);

    {
        std::lock_guard lock(hostMutex_);
        // The exit was seen on the duplicate, so the stored handle is polled here. A host that
        // still runs stays tracked, and a later stop can try again.
        reapLocked();
        if (!process_.valid()) {
            job_ = platform::ProcessJob();
            hasJob_ = false;
            pid_ = 0;
        }
    }
    return stopped && staleRemoved;
}

}  // namespace shell
