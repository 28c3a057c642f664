// Pieces of the launcher in this process: the responder scan on a process
// list the test writes, the installer's process tree, the waits' edge cases
// and the texts of the codes a user can be shown.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "launcher/InstallerLaunch.h"
#include "launcher/LauncherLog.h"
#include "launcher/LauncherProcesses.h"
#include "launcher/OldApplication.h"
#include "launcher/tests/LauncherHarness.h"
#include "platform/base/PrivateFolder.h"
#include "platform/base/Win32Error.h"

namespace {

namespace fs = std::filesystem;
namespace win32 = platform::win32;
using namespace std::chrono_literals;
using launcher::testing::readFile;

// Each test gets a folder of its own under /tmp, and the launcher's functions run inside this
// process. The log folder is state those functions share, so SetUp points it at the new folder and
// TearDown clears it before the folder is deleted.
class LauncherParts : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char folder[] = "/tmp/launcher-parts-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        root_ = folder;
        fs::create_directory(root_ + "/logs", ec_);
        // Owner-only access is a precondition for every test that reads the log:
        // LogRefusesAFolderThatIsNotPrivate shows that a folder open to others gets no log file.
        // Errors go to ec_ and do not throw.
        fs::permissions(root_ + "/logs", fs::perms::owner_all, ec_);
        launcher::setLauncherLogFolder(root_ + "/logs");
    }
    void TearDown() override {
        launcher::setLauncherLogFolder({});
        fs::remove_all(root_, ec_);
    }
    std::string log() const { return readFile(root_ + "/logs/MorvaneUpdateLauncher.log"); }

    // A process entry of a process list written by the test.
    void addProcess(const std::string& procRoot, int pid, const std::string& name, uid_t uid) {
        const std::string dir = procRoot + "/" + std::to_string(pid);
        fs::create_directories(dir);
        // The layout follows the kernel's status file: tab-separated fields, with the user id
        // given four times (real, effective, saved and file system).
        std::ofstream(dir + "/status") << "Name:\t" << name << "\nPPid:\t1\nUid:\t" << uid << "\t"
                                       << uid << "\t" << uid << "\t" << uid << "\n";
        // Not a link: its image cannot be read.
        std::ofstream(dir + "/exe") << "";
    }

    std::string root_;
    std::error_code ec_;
};

// A same-named process whose image cannot be read might be one of our hosts, so the scan must fail
// and not pass over it. It may be passed over only when its name or its user already rules it out.
TEST_F(LauncherParts, ScanRefusesSameNamedProcessesItCannotValidate) {
    const std::string host = root_ + "/app/morvane_mdns";
    struct Case {
        const char* what;
        std::string name;
        uid_t uid;
        bool result;
    } cases[] = {
        {"same name, same user", "morvane_mdns", getuid(), false},
        {"same name, another user", "morvane_mdns", getuid() + 1, true},
        {"another name, same user", "morvane_other", getuid(), true},
    };
    int round = 0;
    for (const Case& c : cases) {
        // Each case gets a process list with exactly one entry, so the result can come from that
        // entry alone: proc1 for the first case, proc2 and proc3 for the others.
        const std::string procRoot = root_ + "/proc" + std::to_string(++round);
        addProcess(procRoot, 4242, c.name, c.uid);
        std::vector<launcher::LauncherProcessRecord> records;
        EXPECT_EQ(launcher::scanSameImageHosts(host, "mDNS responder", records, procRoot), c.result)
            << c.what;
        // The records stay empty on success too: a process that was skipped is not handed on as a
        // host to wait for.
        EXPECT_TRUE(records.empty()) << c.what;
    }
    EXPECT_NE(log().find("Cannot validate same-name process, pid=4242, error="), std::string::npos)
        << log();

    std::vector<launcher::LauncherProcessRecord> records;
    // A process list that cannot be opened is a failure, not a list without hosts.
    EXPECT_FALSE(
        launcher::scanSameImageHosts(host, "mDNS responder", records, root_ + "/no-process-list"));
    EXPECT_NE(log().find("CreateToolhelp32Snapshot failed, error=" +
                         std::to_string(win32::kFileNotFound)),
              std::string::npos);
}

// The probe starts a child and writes the child's id to a file, which gives a tree of two known
// processes to compare with.
TEST_F(LauncherParts, InstallerTreeFollowsChildrenAndAdoptedOrphans) {
    EXPECT_TRUE(launcher::installerProcessTree(0).empty());
    const std::string probe = root_ + "/probe";
    fs::copy_file(fs::current_path() / "platform_process_probe", probe);
    platform::SpawnOptions options;
    options.program = probe;
    options.arguments = {"spawn-child", probe, root_ + "/child.pid"};
    platform::Process parent = platform::Process::spawn(options);
    ASSERT_TRUE(parent.valid());
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // The child's id is known only through this file, so the test polls for it every 10 ms, for 30
    // s at most.
    while (!fs::exists(root_ + "/child.pid") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    const pid_t child = std::stoi(readFile(root_ + "/child.pid"));
    // The comparison is ordered: the process asked about comes first, then its child. Asked about
    // the child, the tree does not climb to the parent.
    EXPECT_EQ(launcher::installerProcessTree(parent.pid()),
              (std::vector<pid_t>{parent.pid(), child}));
    EXPECT_EQ(launcher::installerProcessTree(child), std::vector<pid_t>{child});
    // With this process as the adopting parent, its other children (the
    // spawned parent here) belong to the tree too.
    const std::vector<pid_t> adopted = launcher::installerProcessTree(child, getpid());
    // Only membership is checked here, because any other child of this process would be in the
    // list as well.
    EXPECT_NE(std::find(adopted.begin(), adopted.end(), parent.pid()), adopted.end());
    parent.terminate();
    parent.wait(10s);
}

// Every wait here has a bound of 0 ms, so each answer comes from the present state and not from
// time passing.
TEST_F(LauncherParts, WaitsAndOpensHandleTheEdgeCases) {
    launcher::LauncherProcessRecord refused;
    refused.validated = false;
    // A record that was refused can never count as ended, or the update would go on beside an
    // unknown process.
    EXPECT_FALSE(launcher::waitForValidatedProcess(refused, 0ms));
    launcher::LauncherProcessRecord gone;
    gone.validated = true;
    EXPECT_TRUE(launcher::waitForValidatedProcess(gone, 0ms)) << "nothing to wait for";

    // Id 0 stands for "no such process to track": the result is valid but holds no handle, and the
    // expected path plays no part.
    const launcher::LauncherProcessRecord none =
        launcher::openValidatedProcess(0, "mDNS responder", "/nowhere/morvane_mdns");
    EXPECT_TRUE(none.validated);
    EXPECT_FALSE(none.handle.valid());
    // This is 2^32 - 1, the largest id that fits 32 bits; as a signed pid_t it would be -1.
    const launcher::LauncherProcessRecord beyond =
        launcher::openValidatedProcess(4294967295u, "main process", "/nowhere/ozracast");
    EXPECT_TRUE(beyond.validated) << "an id no process can have has already exited";
    EXPECT_FALSE(beyond.handle.valid());

    // A file that does not exist cannot be held by anyone, so it counts as unlocked.
    EXPECT_TRUE(launcher::waitUntilFileUnlocked(root_ + "/missing.dll", 0ms));
    std::ofstream(root_ + "/free.bin") << "x";
    EXPECT_TRUE(launcher::waitUntilFileUnlocked(root_ + "/free.bin", 0ms));
}

TEST_F(LauncherParts, CodesShownToTheUserHaveTexts) {
    for (std::uint32_t code :
         {win32::kFileNotFound, win32::kAccessDenied, win32::kInvalidHandle, win32::kInvalidData,
          win32::kGenFailure, win32::kBadExeFormat, win32::kCancelled, win32::kTimeout,
          win32::kCantResolveFilename, win32::kTrustSubjectNotTrusted, win32::kTrustNoSignature,
          win32::kTrustBadDigest}) {
        EXPECT_FALSE(launcher::systemErrorText(code).empty()) << code;
    }
    // An unknown code yields no text, and the loop above makes sure that none of the listed codes
    // falls into that case.
    EXPECT_EQ(launcher::systemErrorText(0xDEADBEEF), "");
    // Three switches are expected here; a full run records a fourth, /LOG=, in front of them.
    EXPECT_EQ(launcher::installerArguments("", "Local\\E"),
              (std::vector<std::string>{"/LOGCLOSEAPPLICATIONS", "/NORESTARTAPPLICATIONS",
                                        "/TESKARREADYEVENT=Local\\E"}));
}

TEST_F(LauncherParts, LogRefusesAFolderThatIsNotPrivate) {
    const std::string open = root_ + "/open";
    fs::create_directory(open);
    // The mode given to a new folder is cut by the umask, so the wide access is set explicitly.
    fs::permissions(open, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
    launcher::setLauncherLogFolder(open);
    launcher::launcherLog("not written");
    EXPECT_FALSE(fs::exists(open + "/MorvaneUpdateLauncher.log"));

    // A link planted where the log file goes is not followed.
    fs::create_symlink(root_ + "/target", root_ + "/logs/MorvaneUpdateLauncher.log");
    // The folder is private this time, so only the link can be the reason for refusing. It has to
    // be in place before the log is first written.
    launcher::setLauncherLogFolder(root_ + "/logs");
    launcher::launcherLog("not through a link");
    // The link's target does not exist, so following the link to create the log would have created
    // this file.
    EXPECT_FALSE(fs::exists(root_ + "/target"));
}

}  // namespace
