/*
 * Starts an Xvfb process, learns from a pipe which display number it chose, and ends it again. The
 * constructor blocks until the number has arrived, the server has closed the pipe or 60 seconds
 * are over. A non-empty name_ is the sign of success that the other methods go by.
 */
#include "platform/window/tests/XvfbDisplay.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace platform::testing {

namespace {
constexpr char kServer[] = "/usr/bin/Xvfb";
}

XvfbDisplay::XvfbDisplay() {
    if (access(kServer, X_OK) != 0) {
        return;
    }
    // The server writes its display number to this pipe once it accepts
    // connections (-displayfd); only the write end reaches the server.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return;
    }
    // The duplicate lacks the close-on-exec flag, so it is the one end of the pipe that survives
    // into the server.
    const int serverEnd = fcntl(report[1], F_DUPFD, 100);
    close(report[1]);
    SpawnOptions options;
    options.program = kServer;
    options.arguments = {"-displayfd", std::to_string(serverEnd), "-screen", "0", "1280x800x24",
                         "-nolisten", "tcp",
                         // Without it the server resets whenever its last
                         // client leaves, refusing connections meanwhile.
                         "-noreset"};
    options.detached = true;
    options.dieWithParent = true;  // no server outlives a test that was killed
    server_ = Process::spawn(options);
    // With this copy closed only the server holds the write end, so its exit ends the read below
    // at once instead of running into the deadline.
    close(serverEnd);
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (server_.valid() && std::chrono::steady_clock::now() < deadline) {
        pollfd wait{report[0], POLLIN, 0};
        // Waits in slices of one second, so the deadline is checked again even if the server stays
        // silent.
        if (poll(&wait, 1, 1000) <= 0) {
            continue;
        }
        char buffer[32];
        const ssize_t n = read(report[0], buffer, sizeof(buffer));
        if (n <= 0) {
            break;
        }
        // The number may arrive in pieces and counts only once the newline is there: "12\n"
        // becomes ":12".
        number.append(buffer, static_cast<std::size_t>(n));
        if (number.find('\n') != std::string::npos) {
            number.resize(number.find('\n'));
            name_ = ":" + number;
            break;
        }
    }
    close(report[0]);
    if (name_.empty() && server_.valid()) {
        server_.terminate();
        server_.wait(std::chrono::seconds(10));
    }
}

XvfbDisplay::~XvfbDisplay() {
    if (server_.valid()) {
        // SIGTERM lets the server remove its lock file and socket; terminate() follows only if it
        // has not exited within ten seconds.
        server_.signal(SIGTERM);
        if (server_.wait(std::chrono::seconds(10)) != ProcessWaitResult::Exited) {
            server_.terminate();
            server_.wait(std::chrono::seconds(10));
        }
    }
}

bool XvfbDisplay::screenshot(const std::string& pngPath) const {
    if (!available()) {
        return false;
    }
    const std::string command =
        "xwd -root -silent -display " + name_ + " | convert xwd:- '" + pngPath + "'";
    // The shell reports the status of the last command in the pipe, so the result is that of
    // convert.
    return std::system(command.c_str()) == 0;
}

}  // namespace platform::testing
