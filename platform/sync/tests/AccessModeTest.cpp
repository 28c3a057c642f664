/*
 * Creates sections, an event and a mutex with various access modes and reads the permission bits
 * back from the file system. For a section both files are checked, the one under /dev/shm and the
 * ".users" file in the lock folder. Each object stays open while its files are examined, and
 * leftover lock files are removed at the end.
 */
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/base/IpcName.h"
#include "platform/shm/SharedSection.h"
#include "platform/sync/NamedEvent.h"
#include "platform/sync/NamedMutex.h"

namespace {

using platform::NamedEvent;
using platform::NamedMutex;
using platform::SharedSection;

unsigned modeOf(const std::string& path) {
    struct stat st {};
    // A file that cannot be found gives 0, which no case expects, so a wrong path fails the
    // comparison.
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

std::string shmPath(const std::string& name) {
    return "/dev/shm/" + platform::mapIpcName(name);
}

std::string usersPath(const std::string& name) {
    return platform::ipcLockFolder() + "/.ozra-" + platform::mapIpcName(name) + ".users";
}

TEST(AccessMode, PrivateByDefaultWiderOnlyWhenAsked) {
    const std::string base = "Global\\ozra_mode_" + std::to_string(getpid());
    // Under this mask a plainly created 0660 file would come out as 0600, so the wider cases show
    // that the mask was overcome.
    const mode_t oldMask = ::umask(077);  // the requested mode wins over the umask
    // Execute bits are dropped (0777 gives 0666), and an explicit 0 gives the same 0600 as leaving
    // the argument out.
    struct Case {
        const char* suffix;
        std::uint32_t requested;  // 0: the default form
        unsigned expected;
    } cases[] = {{"default", 0, 0600},
                 {"group", 0660, 0660},
                 {"exec", 0777, 0666},
                 {"nothing", 0, 0600},
                 {"others", 0604, 0604}};
    for (const Case& c : cases) {
        const std::string name = base + "_" + c.suffix;
        // Two rows request 0, so the suffix tells them apart: "default" omits the argument,
        // "nothing" passes 0.
        auto opened = c.requested == 0 && std::string(c.suffix) == "default"
                          ? SharedSection::createOrOpen(name, 4096)
                          : SharedSection::createOrOpen(name, 4096, {}, c.requested);
        ASSERT_NE(opened.section, nullptr) << c.suffix;
        EXPECT_EQ(modeOf(shmPath(name)), c.expected) << c.suffix;
        EXPECT_EQ(modeOf(usersPath(name)), c.expected) << c.suffix;
        // A later opener asking for another mode changes nothing.
        auto again = SharedSection::createOrOpen(name, 4096, {}, 0666);
        ASSERT_NE(again.section, nullptr);
        EXPECT_EQ(modeOf(shmPath(name)), c.expected) << c.suffix;
    }
    auto event = NamedEvent::createOrOpen(base + "_event", true, false, 0660);
    ASSERT_NE(event.event, nullptr);
    EXPECT_EQ(modeOf(shmPath(base + "_event.event")), 0660u);
    auto mutex = NamedMutex::createOrOpen(base + "_mutex");
    ASSERT_NE(mutex.mutex, nullptr);
    EXPECT_EQ(modeOf(shmPath(base + "_mutex.mutex")), 0600u);
    ::umask(oldMask);
    // This resets the unique_ptr, not the event's state: both objects are closed before the folder
    // is swept.
    event.event.reset();
    mutex.mutex.reset();
    // Whatever is left under this test's names goes.
    const std::string prefix = ".ozra-" + platform::mapIpcName(base);
    // With the error code a folder that cannot be opened gives an empty loop rather than an
    // exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(platform::ipcLockFolder(), ec)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            std::filesystem::remove(entry.path(), ec);
        }
    }
}

}  // namespace
