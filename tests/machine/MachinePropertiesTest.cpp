// The 32-bit probe answers for the kernel, not for the folders it may write
// to. Each case runs the probe in a child process with a mount namespace of
// its own (as root, or as a user through a user namespace), where /tmp is a
// tmpfs mounted noexec, /tmp/exec a tmpfs that runs programs, and the test
// program's folder may be made read-only. The answer must be the one a run
// from a folder that runs programs gives; only when no folder lets the
// program start does the probe claim nothing (true: the tests then run their
// 32-bit programs). The probe's own program and the same one for amd64,
// which every kernel these tests run on executes: on a kernel without i386
// support only the latter tells a right answer from a wrong one.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/machine/MachineProperties.h"

namespace {

// "mov edi, 42; mov eax, 60 (exit); syscall" in one loadable segment.
constexpr unsigned char kTinyAmd64Program[] = {
    0x7f, 0x45, 0x4c, 0x46, 0x02, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x3e, 0x00, 0x01, 0x00, 0x00, 0x00, 0x78, 0x00, 0x40, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x38, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x84, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x84,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xbf, 0x2a, 0x00, 0x00, 0x00, 0xb8, 0x3c, 0x00, 0x00, 0x00, 0x0f, 0x05};

// Exit codes of the child: the probe's answer, or the step that failed.
constexpr int kAnsweredFalse = 10;
constexpr int kAnsweredTrue = 11;

bool writeFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// This process alone gets its own mounts (a user that is not root becomes
// root of a user namespace first).
bool ownMountNamespace() {
    if (::geteuid() == 0) {
        return ::unshare(CLONE_NEWNS) == 0;
    }
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    return ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
           writeFile("/proc/self/setgroups", "deny") &&
           writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

// mkdir -p.
bool makeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

struct Setting {
    const char* name;
    const char* tmpdir;  // nullptr: unset
    bool readOnlyProgramFolder;
};

// Runs in the child: 10 + the answer for `program`, or the number of the
// step that failed (its reason on stderr).
int probeUnder(std::span<const unsigned char> program, const Setting& setting, bool reference) {
    const std::string programFolder = testmachine::detail::runningProgramFolder();
    const auto fail = [](int step, const char* what) {
        std::fprintf(stderr, "step %d failed: %s (errno %d)\n", step, what, errno);
        return step;
    };
    if (programFolder.empty()) {
        return fail(1, "the program's folder is unknown");
    }
    if (!ownMountNamespace()) {
        return fail(2, "no mount namespace of its own");
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return fail(3, "mounts not made private");
    }
    // A build folder under /tmp stays where it is: held open across the new
    // /tmp and bound back into it.
    const int held = ::open(programFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (held < 0) {
        return fail(4, "the program's folder cannot be held");
    }
    if (::mount("tmpfs", "/tmp", "tmpfs", MS_NOEXEC | MS_NOSUID | MS_NODEV, "mode=1777") != 0) {
        return fail(4, "no noexec tmpfs on /tmp");
    }
    if (programFolder.rfind("/tmp/", 0) == 0) {
        const std::string heldPath = "/proc/self/fd/" + std::to_string(held);
        if (!makeFolders(programFolder) ||
            ::mount(heldPath.c_str(), programFolder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return fail(4, "the program's folder not bound back under the new /tmp");
        }
    }
    ::close(held);
    if (::mkdir("/tmp/exec", 0777) != 0 ||
        ::mount("tmpfs", "/tmp/exec", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0) {
        return fail(5, "no tmpfs that runs programs on /tmp/exec");
    }
    if (setting.readOnlyProgramFolder &&
        (::mount(programFolder.c_str(), programFolder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
         ::mount(nullptr, programFolder.c_str(), nullptr,
                 MS_REMOUNT | MS_BIND | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0)) {
        return fail(6, "the program's folder not made read-only");
    }
    if (reference) {
        switch (testmachine::detail::runProgramIn("/tmp/exec", program)) {
            case testmachine::detail::ProbeRun::Ran:
                return kAnsweredTrue;
            case testmachine::detail::ProbeRun::Failed:
            case testmachine::detail::ProbeRun::KernelRefused:
                return kAnsweredFalse;
            case testmachine::detail::ProbeRun::FolderRefused:
                return fail(7, "the program cannot be run from /tmp/exec");
        }
    }
    if (setting.tmpdir != nullptr) {
        ::setenv("TMPDIR", setting.tmpdir, 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    return testmachine::detail::kernelRuns(program) ? kAnsweredTrue : kAnsweredFalse;
}

// The child's exit code (-1: it did not end normally).
int inChild(std::span<const unsigned char> program, const Setting& setting, bool reference) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(probeUnder(program, setting, reference));
    }
    if (child < 0) {
        return -1;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MachinePropertiesTest, The32BitProbeAnswersWhereverTheTemporaryFolderIs) {
    const Setting settings[] = {
        {"TMPDIR on a noexec tmpfs", "/tmp", false},
        {"TMPDIR unset, /tmp noexec", nullptr, false},
        {"TMPDIR missing", "/tmp/missing", false},
        {"TMPDIR runs programs", "/tmp/exec", false},
        {"program folder read-only, TMPDIR runs programs", "/tmp/exec", true},
        {"nowhere to run a program", "/tmp", true},
    };
    // A build folder of another user (tests run from root's build) is closed
    // as a read-only one is.
    const bool programFolderWritable =
        ::access(testmachine::detail::runningProgramFolder().c_str(), W_OK) == 0;
    const struct {
        const char* name;
        std::span<const unsigned char> program;
    } programs[] = {{"i386", testmachine::detail::kTinyI386Program}, {"amd64", kTinyAmd64Program}};
    for (const auto& program : programs) {
        SCOPED_TRACE(program.name);
        const int truth = inChild(program.program, {"reference", nullptr, false}, true);
        ASSERT_TRUE(truth == kAnsweredTrue || truth == kAnsweredFalse)
            << "the reference run failed at step " << truth;
        if (program.program.data() == kTinyAmd64Program) {
            ASSERT_EQ(truth, kAnsweredTrue) << "this kernel runs the test program itself";
        }
        for (const Setting& setting : settings) {
            SCOPED_TRACE(setting.name);
            const bool somewhereToRun =
                (programFolderWritable && !setting.readOnlyProgramFolder) ||
                (setting.tmpdir != nullptr && std::string(setting.tmpdir) == "/tmp/exec");
            // Nowhere to run it: no claim about the kernel, so no test skips.
            EXPECT_EQ(inChild(program.program, setting, false),
                      somewhereToRun ? truth : kAnsweredTrue);
        }
    }
}

}  // namespace
