#pragma once

// What a test may skip for: properties of the machine it runs on, never a
// package, tool or service the set-up installs or the test can start (those
// are failures). scripts/test.sh lists every skip with its reason and fails
// on any other reason; the texts below are the reasons it accepts, each at
// the start of a skip message.
//
//   if (!testmachine::kernelRuns32BitPrograms()) {
//       GTEST_SKIP() << testmachine::kNo32BitPrograms;
//   }

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testmachine {

inline constexpr const char* kNo32BitPrograms = "this kernel cannot run 32-bit programs";
inline constexpr const char* kNoRealUsbDevice = "no real USB device";
inline constexpr const char* kNoRealPhone = "no real phone";
inline constexpr const char* kRunningAsRoot = "running as root";

namespace detail {

// The smallest i386 program: one loadable segment whose code is
// "mov ebx, 42; mov eax, 1 (exit); int 0x80".
inline constexpr unsigned char kTinyI386Program[] = {
    0x7f, 0x45, 0x4c, 0x46, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x54, 0x80, 0x04, 0x08, 0x34, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x34, 0x00, 0x20, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x04, 0x08,
    0x00, 0x80, 0x04, 0x08, 0x60, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,
    0x00, 0x10, 0x00, 0x00, 0xbb, 0x2a, 0x00, 0x00, 0x00, 0xb8, 0x01, 0x00, 0x00, 0x00, 0xcd, 0x80};

// Writes the tiny program to a folder of its own, runs it and removes it:
// true when it ran and ended with its exit code.
inline bool probe32BitPrograms() {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/ozra-i386-probe-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
        return false;
    }
    const std::string program = folder + "/exit42";
    bool ran = false;
    const int fd = ::open(program.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
    if (fd >= 0) {
        const bool written = ::write(fd, kTinyI386Program, sizeof kTinyI386Program) ==
                             static_cast<ssize_t>(sizeof kTinyI386Program);
        ::close(fd);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        pid_t pid = 0;
        if (written && ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0) {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            ran = WIFEXITED(status) && WEXITSTATUS(status) == 42;
        }
    }
    ::unlink(program.c_str());
    ::rmdir(folder.c_str());
    return ran;
}

}  // namespace detail

// Whether this kernel executes i386 programs (asked once per process).
inline bool kernelRuns32BitPrograms() {
    static const bool runs = detail::probe32BitPrograms();
    return runs;
}

}  // namespace testmachine
