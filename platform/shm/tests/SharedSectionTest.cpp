/*
 * Exercises SharedSection from several users of one name, some in this process and some in forked
 * children. Children report through exit codes, because a failed expectation recorded in a child's
 * memory would not reach the parent. They leave with _exit(), which skips exit handlers, so names
 * are removed there only by section destructors that ran earlier. The order in which sections
 * close decides most outcomes, since the last user takes the name and its lock files away.
 */
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/base/IpcName.h"
#include "platform/base/Win32Error.h"
#include "platform/shm/SharedSection.h"

namespace {

using platform::SharedSection;

// The process id keeps simultaneous runs apart. Tests build the name before forking, as the same
// call in a child would give a different one.
std::string uniqueName(const char* tag) {
    return "Global\\ozra_test_" + std::string(tag) + "_" + std::to_string(getpid());
}

// Runs `body` in a child process and returns its exit code.
template <typename Body>
int inChild(Body body) {
    const pid_t pid = fork();
    if (pid == 0) {
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives 128 plus its number, for example 139 for signal 11, so a
    // crash is not mistaken for the small codes the bodies return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(SharedSection, TwoProcessesShareBytesAndCreatorInitializes) {
    const std::string name = uniqueName("share");
    int initCalls = 0;
    auto first = SharedSection::createOrOpen(name, 4096, [&](void* data, std::size_t size) {
        ++initCalls;
        ASSERT_EQ(size, 4096u);
        std::memcpy(data, "init", 4);
    });
    ASSERT_NE(first.section, nullptr);
    EXPECT_TRUE(first.section->created());
    EXPECT_EQ(initCalls, 1);

    const int rc = inChild([&] {
        // The initializer must not run for an existing section; if it did, the child would end
        // with 9, distinct from codes 1 and 2 below.
        auto second = SharedSection::createOrOpen(name, 4096, [](void*, std::size_t) { _exit(9); });
        if (!second.section || second.section->created()) {
            return 1;
        }
        auto* bytes = static_cast<char*>(second.section->data());
        if (std::memcmp(bytes, "init", 4) != 0) {
            return 2;
        }
        std::memcpy(bytes + 100, "from child", 10);
        return 0;
    });
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(std::memcmp(static_cast<char*>(first.section->data()) + 100, "from child", 10), 0);
}

TEST(SharedSection, LivesWhileAnyProcessHoldsIt) {
    const std::string name = uniqueName("life");
    auto holder = SharedSection::createOrOpen(name, 64);
    ASSERT_NE(holder.section, nullptr);
    static_cast<char*>(holder.section->data())[0] = 42;

    // A second user closing does not remove it.
    {
        // Each open call has its own descriptor on the users lock file, and flock() treats those
        // as separate holders even within one process. Closing this one therefore fails to get the
        // exclusive lock while holder keeps its shared one.
        auto other = SharedSection::openExisting(name, 64);
        ASSERT_NE(other.section, nullptr);
        EXPECT_FALSE(other.section->created());
    }
    EXPECT_TRUE(SharedSection::exists(name));
    auto again = SharedSection::openExisting(name, 64);
    ASSERT_NE(again.section, nullptr);
    EXPECT_EQ(static_cast<char*>(again.section->data())[0], 42);
    // This has to close before holder does; otherwise holder would not be the last user and the
    // name would remain.
    again.section.reset();

    // The last user closing removes it.
    holder.section.reset();
    EXPECT_FALSE(SharedSection::exists(name));
    auto missing = SharedSection::openExisting(name, 64);
    EXPECT_EQ(missing.section, nullptr);
    EXPECT_EQ(missing.error, platform::win32::kFileNotFound);
}

TEST(SharedSection, LastCloseLeavesNoLockFilesAndRacingOpenersStayConsistent) {
    const std::string name = uniqueName("race");
    const std::string mapped = platform::mapIpcName(name);
    // True when either lock file is still present, so a false result means both are gone.
    auto lockFilesLeft = [&] {
        struct stat st {};
        const std::string folder = platform::ipcLockFolder() + "/.ozra-" + mapped;
        return ::stat((folder + ".guard").c_str(), &st) == 0 ||
               ::stat((folder + ".users").c_str(), &st) == 0;
    };
    {
        auto once = SharedSection::createOrOpen(name, 64);
        ASSERT_NE(once.section, nullptr);
        EXPECT_TRUE(lockFilesLeft());
    }
    EXPECT_FALSE(lockFilesLeft());

    // Processes opening and closing the same name at once: every opener sees
    // the creator's initialisation, never a section another process is just
    // removing or has not initialised yet.
    std::vector<pid_t> children;
    for (int child = 0; child < 4; ++child) {
        const pid_t pid = fork();
        if (pid == 0) {
            for (int i = 0; i < 300; ++i) {
                // Each pass closes its section at the end of the loop body, giving 4 x 300 = 1200
                // open and close cycles in which any child may turn out to be creator or last
                // user. A new section is zero filled, so reading 0 instead of 0xAB would reveal an
                // open that got in before initialisation.
                auto opened = SharedSection::createOrOpen(name, 64, [](void* data, std::size_t) {
                    static_cast<unsigned char*>(data)[0] = 0xAB;
                });
                if (!opened.section ||
                    static_cast<unsigned char*>(opened.section->data())[0] != 0xAB) {
                    _exit(1);
                }
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_FALSE(SharedSection::exists(name));
    EXPECT_FALSE(lockFilesLeft());
    // A failed open creates both lock files on its way to finding that nobody uses the name, so it
    // has to remove them again, which the next check confirms.
    EXPECT_EQ(SharedSection::openExisting(name, 64).section, nullptr);
    EXPECT_FALSE(lockFilesLeft());
}

TEST(SharedSection, SectionOfCrashedProcessesIsCreatedAfresh) {
    const std::string name = uniqueName("crash");
    const int rc = inChild([&] {
        auto section = SharedSection::createOrOpen(name, 64);
        if (!section.section) {
            return 1;
        }
        static_cast<char*>(section.section->data())[0] = 7;
        // Neither the destructor nor the exit handler runs after this, so the name stays. The
        // kernel still drops the users lock when it closes the dead process's descriptors, and
        // that is how the next opener recognises the section as stale.
        section.section.release();  // leaked: the process dies still mapping it
        _exit(0);
        return 0;
    });
    ASSERT_EQ(rc, 0);
    EXPECT_TRUE(SharedSection::exists(name));

    auto fresh = SharedSection::createOrOpen(name, 64);
    ASSERT_NE(fresh.section, nullptr);
    EXPECT_TRUE(fresh.section->created());
    // Reading 0 rather than the 7 written by the child shows that the old bytes were discarded.
    EXPECT_EQ(static_cast<char*>(fresh.section->data())[0], 0);
}

TEST(SharedSection, RefusesBadRequests) {
    const std::string name = uniqueName("bad");
    // Stays open through the loop so that the first case meets a live 64-byte section; without a
    // user, the name would simply be created anew at 4096 bytes.
    auto small = SharedSection::createOrOpen(name, 64);
    ASSERT_NE(small.section, nullptr);

    struct Case {
        const char* what;
        std::string name;
        std::size_t size;
        std::uint32_t error;
    } cases[] = {
        {"larger than the existing section", name, 4096, platform::win32::kInvalidParameter},
        {"empty name", "", 64, platform::win32::kInvalidParameter},
        {"prefix only", "Global\\", 64, platform::win32::kInvalidParameter},
        {"zero size", uniqueName("zero"), 0, platform::win32::kInvalidParameter},
    };
    for (const Case& c : cases) {
        auto result = SharedSection::createOrOpen(c.name, c.size);
        EXPECT_EQ(result.section, nullptr) << c.what;
        EXPECT_EQ(result.error, c.error) << c.what;
    }
}

TEST(SharedSection, OpenExistingWholeMapsTheSectionAtItsOwnSize) {
    const std::string name = uniqueName("whole");
    EXPECT_EQ(SharedSection::openExistingWhole(name).error, platform::win32::kFileNotFound);
    // 12345 is not a multiple of a page, so the reader has to report the exact file size and not a
    // rounded one. Index 12344 is the last byte.
    auto writer = SharedSection::createOrOpen(name, 12345);
    ASSERT_NE(writer.section, nullptr);
    static_cast<char*>(writer.section->data())[12344] = 'z';
    const int code = inChild([&] {
        auto reader = SharedSection::openExistingWhole(name);
        if (reader.section == nullptr || reader.section->size() != 12345) {
            return 1;
        }
        return static_cast<char*>(reader.section->data())[12344] == 'z' ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
}

TEST(SharedSection, InjectedFailuresAreReported) {
    // The count is shared by the whole process and drops by one per open call. With 1, the first
    // open fails before its name is even looked at and the second goes through, leaving nothing
    // behind for later tests.
    SharedSection::injectOpenFailures(platform::win32::kAccessDenied, 1);
    auto failed = SharedSection::createOrOpen(uniqueName("inject"), 64);
    EXPECT_EQ(failed.section, nullptr);
    EXPECT_EQ(failed.error, platform::win32::kAccessDenied);
    auto next = SharedSection::createOrOpen(uniqueName("inject"), 64);
    EXPECT_NE(next.section, nullptr);
}

}  // namespace
