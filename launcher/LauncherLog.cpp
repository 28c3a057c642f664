/*
 * Sends each message to standard error and, when a folder is set, first to the log file there. The
 * folder lives in one static string shared by the setter and launcherLog(). Only the file's lines
 * carry a timestamp. Errors in opening or writing are dropped, so logging cannot stop the
 * launcher.
 */
#include "launcher/LauncherLog.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

#include "platform/base/PrivateFolder.h"

namespace launcher {
namespace {

// The launcher is single-threaded; main() sets this before the first line.
std::string& logFolder() {
    static std::string folder;
    return folder;
}

std::string localTimestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Taken from the same `now` as the seconds, so the two parts cannot disagree: 1700000000123 ms
    // gives 123.
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[40];
    const std::size_t length = std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &local);
    std::snprintf(text + length, sizeof(text) - length, ".%03d", static_cast<int>(milliseconds));
    return text;
}

void writeAll(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        // A signal may interrupt a write before any byte is taken; that write is simply repeated.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        // A write may take only part of the bytes; the next round goes on from there.
        written += static_cast<std::size_t>(n);
    }
}

}  // namespace

void setLauncherLogFolder(const std::string& folder) {
    logFolder() = folder;
}

void launcherLog(const std::string& message) {
    if (!logFolder().empty()) {
        const int fd = platform::openInPrivateFolder(logFolder(), kLauncherLogFile,
                                                     O_WRONLY | O_APPEND | O_CREAT);
        if (fd >= 0) {
            writeAll(fd, localTimestamp() + " " + message + "\n");
            close(fd);
        }
    }
    writeAll(STDERR_FILENO, message + "\n");
}

}  // namespace launcher
