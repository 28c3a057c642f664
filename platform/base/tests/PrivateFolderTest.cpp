// Private folders and files: what is created, what is refused, and that no
// link is followed.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/base/PrivateFolder.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a fresh folder under /tmp and removes it afterwards. Removal uses the error-code
// overload, so a failed cleanup does not throw.
class PrivateFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place.
        char folder[] = "/tmp/private-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        root_ = folder;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string root_;
};

TEST_F(PrivateFolderTest, CreatesAndRefusesFolders) {
    const std::string made = root_ + "/made";
    ASSERT_TRUE(platform::ensurePrivateFolder(made));
    struct stat st {};
    // lstat, not stat, so a link at this path would show up as itself and not as its target.
    ASSERT_EQ(lstat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(platform::ensurePrivateFolder(made)) << "an existing private folder is fine";

    const std::string open = root_ + "/open";
    fs::create_directory(open);
    // Set explicitly because the mode of a newly created folder depends on the umask. The group
    // bits are what must cause the refusal.
    chmod(open.c_str(), 0770);
    const std::string link = root_ + "/link";
    fs::create_directory_symlink(made, link);
    const std::string file = root_ + "/file";
    std::ofstream(file) << "x";
    // The link is refused although it points to `made`, which was accepted above; the target's
    // mode does not excuse the link.
    for (const std::string& refused : {open, link, file, std::string()}) {
        EXPECT_FALSE(platform::ensurePrivateFolder(refused)) << refused;
    }
    // Giving a folder to another user needs root, so this part is skipped otherwise. The mode is
    // 0700, which leaves the owner as the only reason to refuse.
    if (geteuid() == 0) {
        const std::string foreign = root_ + "/foreign";
        fs::create_directory(foreign);
        chmod(foreign.c_str(), 0700);
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(platform::ensurePrivateFolder(foreign)) << "another user's folder";
    }
}

TEST_F(PrivateFolderTest, TemporaryFolderFollowsTmpdir) {
    // The trailing slash must not be doubled in the result.
    setenv("TMPDIR", (root_ + "/").c_str(), 1);
    EXPECT_EQ(platform::privateTemporaryFolder(), root_ + "/morvane-" + std::to_string(geteuid()));
    setenv("TMPDIR", (root_ + "/missing").c_str(), 1);
    EXPECT_EQ(platform::privateTemporaryFolder(), "") << "a temporary folder that is not there";
    unsetenv("TMPDIR");
}

TEST_F(PrivateFolderTest, OpensFilesWithoutFollowingLinks) {
    const std::string folder = root_ + "/private";
    ASSERT_TRUE(platform::ensurePrivateFolder(folder));
    const int fd = platform::openInPrivateFolder(folder, "log.txt", O_WRONLY | O_CREAT | O_APPEND);
    ASSERT_GE(fd, 0);
    close(fd);
    struct stat st {};
    ASSERT_EQ(stat((folder + "/log.txt").c_str(), &st), 0);
    // The call above passes no mode, so 0600 has to come from openInPrivateFolder itself.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The target does not exist: an open with O_CREAT that followed the link would create it,
    // which the last check of this test would notice.
    fs::create_symlink(root_ + "/elsewhere", folder + "/planted");
    const std::string shared = root_ + "/shared";
    fs::create_directory(shared);
    chmod(shared.c_str(), 0755);
    struct Case {
        std::string folder;
        std::string name;
        int error;
    } cases[] = {
        {folder, "planted", ELOOP},
        {folder, "../escape", EINVAL},
        {folder, "", EINVAL},
        {shared, "log.txt", EPERM},
    };
    for (const Case& c : cases) {
        // Cleared so that a value left by the previous case cannot satisfy the check.
        errno = 0;
        EXPECT_EQ(platform::openInPrivateFolder(c.folder, c.name, O_WRONLY | O_CREAT), -1)
            << c.name;
        EXPECT_EQ(errno, c.error) << c.name;
    }
    EXPECT_FALSE(fs::exists(root_ + "/elsewhere"));
}

}  // namespace
