#pragma once

// What a test may skip for: properties of the machine it runs on, never a
// package, tool or service the set-up installs or the test can start (those
// are failures). scripts/test.sh lists every skip with its reason and fails
// on any other reason; the texts below are the reasons it accepts, each at
// the start of a skip message. Being run as a user other than root is not
// one of them: a test that needs root (another user's process, a network
// namespace) fails then, as the set-up runs the tests as root.
//
//   if (!testmachine::kernelRuns32BitPrograms()) {
//       GTEST_SKIP() << testmachine::kNo32BitPrograms;
//   }

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>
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

// What running the tiny program in one folder showed.
enum class ProbeRun {
    Ran,            // it ran and ended with its exit code
    Failed,         // it started but did not end with its exit code
    KernelRefused,  // the kernel has no loader for it (ENOEXEC)
    FolderRefused,  // the folder cannot hold or run a program (noexec, read-only, missing)
};

// Writes `program` (one that ends with exit code 42) to a new folder under
// `base`, runs it and removes the folder again.
inline ProbeRun runProgramIn(const std::string& base, std::span<const unsigned char> program) {
    if (base.empty()) {
        return ProbeRun::FolderRefused;
    }
    std::string folder = base + "/ozra-i386-probe-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
        return ProbeRun::FolderRefused;
    }
    const std::string path = folder + "/exit42";
    ProbeRun outcome = ProbeRun::FolderRefused;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
    if (fd >= 0) {
        const bool written =
            ::write(fd, program.data(), program.size()) == static_cast<ssize_t>(program.size());
        ::close(fd);
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        pid_t pid = 0;
        int error = EIO;
        // A process forked by another thread while the file was open for
        // writing keeps it busy until that process executes its own image.
        for (int attempt = 0; written && attempt < 50; ++attempt) {
            error = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ);
            if (error != ETXTBSY) {
                break;
            }
            ::usleep(10000);
        }
        if (error == 0) {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            outcome =
                WIFEXITED(status) && WEXITSTATUS(status) == 42 ? ProbeRun::Ran : ProbeRun::Failed;
        } else if (error == ENOEXEC) {
            outcome = ProbeRun::KernelRefused;
        }
    }
    ::unlink(path.c_str());
    ::rmdir(folder.c_str());
    return outcome;
}

// The folder of the running program: in the build folder, where programs
// run whatever the mount options of the temporary folders.
inline std::string runningProgramFolder() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return {};
    }
    const std::string program(path, static_cast<std::size_t>(n));
    const std::size_t slash = program.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : program.substr(0, slash);
}

// Whether the kernel runs `program` (one that ends with exit code 42). It is
// written beside the running program, else (a build folder this user cannot
// write) into $TMPDIR or /tmp; a folder that cannot run programs (a noexec
// /tmp) is passed over. False only when the kernel refused the program or
// ran it wrongly: when no folder let it start, nothing is known about the
// kernel, and the tests run their programs and show what happens.
inline bool kernelRuns(std::span<const unsigned char> program) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string folders[] = {runningProgramFolder(),
                                   tmp != nullptr ? std::string(tmp) : std::string(), "/tmp"};
    for (const std::string& folder : folders) {
        switch (runProgramIn(folder, program)) {
            case ProbeRun::Ran:
                return true;
            case ProbeRun::Failed:
            case ProbeRun::KernelRefused:
                return false;
            case ProbeRun::FolderRefused:
                break;
        }
    }
    return true;
}

inline bool probe32BitPrograms() {
    return kernelRuns(kTinyI386Program);
}

}  // namespace detail

// Whether this kernel executes i386 programs (asked once per process).
inline bool kernelRuns32BitPrograms() {
    static const bool runs = detail::probe32BitPrograms();
    return runs;
}

}  // namespace testmachine
