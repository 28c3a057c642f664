// A stand-in for the downloaded installer in the launcher tests. It records
// how it was started, then behaves as FAKE_INSTALLER_MODE says:
//   ready         set the event named by "/TESKARREADYEVENT=" and exit 0
//   window        show a window titled FAKE_INSTALLER_TITLE, never set the event
//   child-window  start FAKE_INSTALLER_WINDOW_PROBE, which shows that window
//   hang          start a child and an orphaned grandchild, then wait; nobody
//                 confirms anything
// The record (FAKE_INSTALLER_RECORD) holds its arguments, one a line, then
// "cwd=<working folder>" and "pid=<its id>"; every process of a hanging
// installer appends its id to "<record>.pids".
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process/Process.h"
#include "platform/sync/NamedEvent.h"
#include "platform/window/tests/TestWindow.h"

namespace {

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

void appendPid(const std::string& record) {
    const int fd =
        open((record + ".pids").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    const std::string line = std::to_string(getpid()) + "\n";
    [[maybe_unused]] ssize_t n = write(fd, line.data(), line.size());
    close(fd);
}

[[noreturn]] void waitToBeEnded() {
    for (int i = 0; i < 600; ++i) {
        sleep(1);
    }
    _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = environmentValue("FAKE_INSTALLER_MODE");
    const std::string record = environmentValue("FAKE_INSTALLER_RECORD");
    std::string eventName;
    {
        std::ofstream out(record + ".tmp");
        for (int i = 1; i < argc; ++i) {
            const std::string argument = argv[i];
            out << argument << "\n";
            const std::string prefix = "/TESKARREADYEVENT=";
            if (argument.rfind(prefix, 0) == 0) {
                eventName = argument.substr(prefix.size());
            }
        }
        char cwd[4096] = {};
        out << "cwd=" << (getcwd(cwd, sizeof(cwd)) != nullptr ? cwd : "") << "\n";
        out << "pid=" << getpid() << "\n";
    }
    std::rename((record + ".tmp").c_str(), record.c_str());

    if (mode == "ready") {
        auto opened = platform::NamedEvent::openExisting(eventName);
        return opened.event && opened.event->set() ? 0 : 3;
    }
    if (mode == "window") {
        if (!platform::testing::showTestWindow(environmentValue("FAKE_INSTALLER_TITLE"))) {
            return 4;
        }
        waitToBeEnded();
    }
    if (mode == "child-window") {
        platform::SpawnOptions options;
        options.program = environmentValue("FAKE_INSTALLER_WINDOW_PROBE");
        options.arguments = {environmentValue("FAKE_INSTALLER_TITLE")};
        platform::Process child = platform::Process::spawn(options);
        if (!child.valid()) {
            return 5;
        }
        waitToBeEnded();
    }
    if (mode == "hang") {
        appendPid(record);
        if (fork() == 0) {
            appendPid(record);
            waitToBeEnded();
        }
        const pid_t middle = fork();
        if (middle == 0) {
            // The middle process leaves at once: its child is an orphan.
            if (fork() == 0) {
                appendPid(record);
                waitToBeEnded();
            }
            _exit(0);
        }
        waitpid(middle, nullptr, 0);
        waitToBeEnded();
    }
    return 6;
}
