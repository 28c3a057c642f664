// Process snapshots, process images and file use, on real processes, plus
// the /proc text parsers on tables of lines.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/process/FileUse.h"
#include "platform/process/Process.h"
#include "platform/process/ProcessImages.h"
#include "platform/process/ProcessSnapshot.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The third row has a real uid that differs from the other three, which shows that the first
// column is taken. In the second row the name holds a backslash and an 'n', not a line break, and
// must come back unchanged.
TEST(ProcessStatusParser, ReadsNameParentAndRealUser) {
    struct Case {
        const char* text;
        bool parsed;
        const char* name;
        pid_t parent;
        uid_t uid;
    } cases[] = {
        {"Name:\tmorvane_mdns\nUmask:\t0022\nState:\tS (sleeping)\nPPid:\t812\n"
         "Uid:\t1000\t1000\t1000\t1000\n",
         true, "morvane_mdns", 812, 1000},
        {"Name:\ta b\\nc\nPPid:\t0\nUid:\t0\t0\t0\t0\n", true, "a b\\nc", 0, 0},
        {"Name:\tx\nPPid:\t1\nUid:\t4294967294\t0\t0\t0\n", true, "x", 1, 4294967294u},
        {"Name:\tx\nPPid:\t1\n", false, "", 0, 0},                     // no Uid
        {"Name:\tx\nPPid:\tabc\nUid:\t0\n", false, "", 0, 0},          // bad PPid
        {"Name:\tx\nPPid:\t1\nUid:\t-5\n", false, "", 0, 0},           // negative uid
        {"Name:\tx\nPPid:\t1\nUid:\t99999999999\n", false, "", 0, 0},  // out of range
        {"PPid:\t1\nUid:\t0\n", false, "", 0, 0},                      // no Name
        {"", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        const auto entry = platform::parseProcessStatus(c.text);
        ASSERT_EQ(entry.has_value(), c.parsed) << c.text;
        // Rows that must not parse carry only placeholder fields, so these are compared just for a
        // parsed entry.
        if (entry) {
            EXPECT_EQ(entry->commandName, c.name);
            EXPECT_EQ(entry->parentPid, c.parent);
            EXPECT_EQ(entry->realUid, c.uid);
        }
    }
}

// Device numbers are hexadecimal and the inode is decimal: "08:11 42" means major 8, minor 17,
// inode 42. The path runs to the end of the line, so " (deleted)" stays part of it, and a line
// without a path is still valid and gives an empty one.
TEST(MapsLineParser, ReadsDeviceInodeAndPath) {
    struct Case {
        const char* line;
        bool parsed;
        unsigned major;
        unsigned minor;
        unsigned long long inode;
        const char* path;
    } cases[] = {
        {"559b0472c000-559b0472e000 r--p 00000000 fe:00 247134                     /usr/bin/cat",
         true, 0xfe, 0, 247134, "/usr/bin/cat"},
        {"7f00-7f10 r-xp 00001000 08:11 42 /opt/app/ozracast (deleted)", true, 8, 0x11, 42,
         "/opt/app/ozracast (deleted)"},
        {"7ffd-7ffe rw-p 00000000 00:00 0                          [stack]", true, 0, 0, 0,
         "[stack]"},
        {"7ffd-7ffe rw-p 00000000 00:00 0", true, 0, 0, 0, ""},
        {"7ffd-7ffe rw-p 00000000 0000 0 /x", false, 0, 0, 0, ""},    // no colon
        {"7ffd-7ffe rw-p 00000000 zz:00 0 /x", false, 0, 0, 0, ""},   // bad device
        {"7ffd7ffe rw-p 00000000 00:00 0 /x", false, 0, 0, 0, ""},    // bad address
        {"7ffd-7ffe rw-p 00000000 00:00 -1 /x", false, 0, 0, 0, ""},  // bad inode
        {"", false, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        const auto mapped = platform::parseMapsLine(c.line);
        ASSERT_EQ(mapped.has_value(), c.parsed) << c.line;
        if (mapped) {
            EXPECT_EQ(mapped->deviceMajor, c.major) << c.line;
            EXPECT_EQ(mapped->deviceMinor, c.minor) << c.line;
            EXPECT_EQ(mapped->inode, c.inode) << c.line;
            EXPECT_EQ(mapped->path, c.path) << c.line;
        }
    }
}

// Gives each test its own copy of the probe program in a fresh folder, so a search for that path
// meets only processes this test started. A test stores its process in child_, which TearDown ends
// before the folder is removed.
class ProcessSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/snapshot-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        probe_ = folder_ + "/probe";
        // The probe is looked up in the current directory, so the tests must be run from the
        // folder that holds it.
        fs::copy_file(fs::current_path() / "platform_process_probe", probe_);
    }
    void TearDown() override {
        // Also runs when a failed assertion has left the test early; the probe would otherwise
        // sleep on for about ten minutes.
        child_.terminate();
        child_.wait(10s);
        fs::remove_all(folder_);
    }
    platform::Process startProbe() {
        platform::SpawnOptions options;
        options.program = probe_;
        options.arguments = {"sleep"};
        return platform::Process::spawn(options);
    }

    std::string folder_;
    std::string probe_;
    platform::Process child_;
};

TEST_F(ProcessSnapshotTest, ListsProcessesWithParentsAndUsers) {
    child_ = startProbe();
    ASSERT_TRUE(child_.valid());
    std::vector<platform::ProcessEntry> entries;
    ASSERT_TRUE(platform::snapshotProcesses(entries));
    // Returns an iterator into `entries`, so the list must not change while the results are in
    // use.
    const auto find = [&](pid_t pid) {
        return std::find_if(entries.begin(), entries.end(),
                            [pid](const platform::ProcessEntry& e) { return e.pid == pid; });
    };
    const auto self = find(getpid());
    ASSERT_NE(self, entries.end());
    EXPECT_EQ(self->parentPid, getppid());
    EXPECT_EQ(self->realUid, getuid());
    const auto child = find(child_.pid());
    ASSERT_NE(child, entries.end());
    // The test spawned the probe itself, so its own id is the expected parent.
    EXPECT_EQ(child->parentPid, getpid());
    EXPECT_EQ(child->commandName, "probe");

    // Both sides are in canonical form, so the comparison holds even where the temporary folder is
    // reached through a symbolic link.
    EXPECT_EQ(platform::processImagePath(child_.pid()), platform::canonicalImagePath(probe_));

    std::vector<platform::ProcessEntry> none;
    EXPECT_FALSE(platform::snapshotProcesses(none, folder_ + "/no-proc"));
    // The code is the one opendir left behind; it has to be checked before another call can
    // overwrite errno.
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(ProcessSnapshotTest, ImageOfAnEndedProcessCannotBeRead) {
    child_ = startProbe();
    ASSERT_TRUE(child_.valid());
    const pid_t pid = child_.pid();
    child_.terminate();
    // Sending the signal is not enough: until the process has really ended, its image link can
    // still be read.
    ASSERT_EQ(child_.wait(10s), platform::ProcessWaitResult::Exited);
    int error = 0;
    EXPECT_EQ(platform::processImagePath(pid, &error), "");
    // Only some error is required, not a particular one.
    EXPECT_NE(error, 0);
}

// Covers two ways of using a file, an open descriptor and a running program. Each is checked
// before, during and after the use, so an answer that stays the same throughout cannot pass.
TEST_F(ProcessSnapshotTest, FileUseSeesDescriptorsAndRunningPrograms) {
    const std::string data = folder_ + "/data.bin";
    // The unnamed stream is destroyed at the end of this statement, which closes the file; a named
    // one would still hold it open in the next check.
    std::ofstream(data) << "bytes";
    EXPECT_EQ(platform::findFileUse(data).use, platform::FileUse::NotInUse);
    EXPECT_EQ(platform::findFileUse(folder_ + "/missing").use, platform::FileUse::Missing);

    const int fd = open(data.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    platform::FileUseResult held = platform::findFileUse(data);
    EXPECT_EQ(held.use, platform::FileUse::InUse);
    // The descriptor belongs to the test process, so that is the user to be reported.
    EXPECT_EQ(held.user, getpid());
    close(fd);
    EXPECT_EQ(platform::findFileUse(data).use, platform::FileUse::NotInUse);

    EXPECT_EQ(platform::findFileUse(probe_).use, platform::FileUse::NotInUse);
    child_ = startProbe();
    ASSERT_TRUE(child_.valid());
    // The program is mapped once the child has replaced itself with it.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // Declared outside the loop so that the last answer is judged below: if the deadline passes
    // without a use being seen, the expectation fails instead of the loop hanging.
    platform::FileUseResult running;
    while (std::chrono::steady_clock::now() < deadline) {
        running = platform::findFileUse(probe_);
        if (running.use == platform::FileUse::InUse) {
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(running.use, platform::FileUse::InUse);
    EXPECT_EQ(running.user, child_.pid());
    child_.terminate();
    // The mapping lasts as long as the process, so the final check makes sense only after the exit
    // is confirmed.
    ASSERT_EQ(child_.wait(10s), platform::ProcessWaitResult::Exited);
    EXPECT_EQ(platform::findFileUse(probe_).use, platform::FileUse::NotInUse);
}

}  // namespace
