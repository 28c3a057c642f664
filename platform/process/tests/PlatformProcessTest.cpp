#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/process/Process.h"
#include "platform/process/ProcessImages.h"
#include "platform/process/ProcessJob.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::Process;
using platform::ProcessWaitResult;
using platform::SpawnOptions;

std::string probePath() {
    return (fs::current_path() / "platform_process_probe").string();
}

// A private copy of the probe, so that image searches of parallel tests do not
// see each other's processes.
class PlatformProcess : public ::testing::Test {
protected:
    void SetUp() override {
        char dirTemplate[] = "/tmp/proctest-XXXXXX";
        ASSERT_NE(mkdtemp(dirTemplate), nullptr);
        dir_ = dirTemplate;
        probe_ = (dir_ / "probe").string();
        fs::copy_file(probePath(), probe_);
    }
    void TearDown() override {
        for (Process& p : started_) {
            p.terminate();
            p.wait(3s);
        }
        fs::remove_all(dir_);
    }
    Process start(std::vector<std::string> args, bool dieWithParent = false) {
        SpawnOptions options;
        options.program = probe_;
        options.arguments = std::move(args);
        options.dieWithParent = dieWithParent;
        Process p = Process::spawn(options);
        started_.push_back(p.duplicate());
        return p;
    }

    fs::path dir_;
    std::string probe_;
    std::vector<Process> started_;
};

TEST_F(PlatformProcess, ExitCodesAndWaitLimits) {
    struct Case {
        std::vector<std::string> args;
        bool dieWithParent;
        int code;
    } cases[] = {
        {{"exit", "0"}, false, 0}, {{"exit", "7"}, true, 7}, {{"exit", "255"}, false, 255}};
    for (const Case& c : cases) {
        Process p = start(c.args, c.dieWithParent);
        ASSERT_TRUE(p.valid());
        ASSERT_EQ(p.wait(10s), ProcessWaitResult::Exited);
        EXPECT_EQ(p.exitCode(), c.code);
    }
    Process sleeper = start({"sleep"});
    EXPECT_EQ(sleeper.wait(50ms), ProcessWaitResult::Timeout);
    EXPECT_TRUE(sleeper.terminate());
    EXPECT_EQ(sleeper.wait(5s), ProcessWaitResult::Exited);
    EXPECT_EQ(sleeper.exitCode(), 128 + SIGKILL);
    EXPECT_TRUE(sleeper.terminate()) << "terminating an ended process is not a failure";
}

// A child whose handle goes without having seen it end is reaped all the
// same: at once when it had ended, or as soon as it ends.
TEST_F(PlatformProcess, DroppedHandleLeavesNoZombie) {
    struct Case {
        const char* name;
        bool endsBeforeDrop;
    };
    for (const Case& c : {Case{"ended before", true}, Case{"ends after", false}}) {
        SCOPED_TRACE(c.name);
        Process child = start({"sleep"});
        ASSERT_TRUE(child.valid());
        const fs::path entry = "/proc/" + std::to_string(child.pid());
        Process watcher = child.duplicate();
        if (c.endsBeforeDrop) {
            ASSERT_TRUE(watcher.terminate());
            ASSERT_EQ(watcher.wait(10s), ProcessWaitResult::Exited);
            ASSERT_TRUE(fs::exists(entry)) << "an ended child stays until it is reaped";
        }
        child = Process();
        if (!c.endsBeforeDrop) {
            ASSERT_TRUE(watcher.terminate());
        }
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (fs::exists(entry) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        EXPECT_FALSE(fs::exists(entry)) << "the ended child was never reaped";
    }
}

TEST_F(PlatformProcess, SpawnFailuresAreReported) {
    for (bool die : {false, true}) {
        SpawnOptions options;
        options.program = (dir_ / "missing").string();
        options.dieWithParent = die;
        platform::ProcessError error = platform::ProcessError::None;
        Process p = Process::spawn(options, &error);
        EXPECT_FALSE(p.valid());
        EXPECT_EQ(error, platform::ProcessError::NotFound);
    }
    platform::ProcessError error = platform::ProcessError::None;
    Process gone = Process::open(0, &error);
    EXPECT_FALSE(gone.valid());
    EXPECT_EQ(error, platform::ProcessError::NotFound);
}

TEST_F(PlatformProcess, JobKillsOnClose) {
    Process p = start({"sleep"});
    {
        platform::ProcessJob job;
        ASSERT_TRUE(job.assign(p));
    }
    EXPECT_EQ(p.wait(5s), ProcessWaitResult::Exited);
}

TEST_F(PlatformProcess, ChildDiesWithKilledParent) {
    std::string pidFile = (dir_ / "child.pid").string();
    Process parent = start({"spawn-child", probe_, pidFile});
    ASSERT_TRUE(parent.valid());
    pid_t childPid = 0;
    for (int i = 0; i < 3000 && childPid == 0; ++i) {
        std::ifstream in(pidFile);
        in >> childPid;
        if (childPid == 0) {
            std::this_thread::sleep_for(10ms);
        }
    }
    ASSERT_GT(childPid, 0);
    Process child = Process::open(childPid);
    ASSERT_TRUE(child.valid());
    ASSERT_TRUE(parent.signal(SIGKILL));
    EXPECT_EQ(parent.wait(5s), ProcessWaitResult::Exited);
    EXPECT_EQ(child.wait(5s), ProcessWaitResult::Exited)
        << "kill -9 of the owner must end the child";
}

TEST_F(PlatformProcess, FindsProcessesOfTheSameImageOnly) {
    std::string other = (dir_ / "other").string();
    fs::copy_file(probe_, other);
    Process a = start({"sleep"});
    Process b = start({"sleep"});
    SpawnOptions options;
    options.program = other;
    options.arguments = {"sleep"};
    Process c = Process::spawn(options);
    started_.push_back(c.duplicate());
    // Wait until both children have executed the image (right after spawn
    // /proc may still show the parent's image).
    std::vector<pid_t> found;
    for (int i = 0; i < 500; ++i) {
        found = platform::listSameImageProcesses(dir_.string() + "/./probe");
        if (found.size() >= 2) {
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    std::vector<pid_t> expected{a.pid(), b.pid()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(platform::listSameImageProcesses((dir_ / "nothing").string()).empty());
    EXPECT_EQ(platform::canonicalImagePath(dir_.string() + "/x/../probe"), probe_);
}

TEST_F(PlatformProcess, ProcessesOfOtherUsersAreNotListed) {
    // Only root can start a process as another user. Not being root is no
    // property of the machine (the tests run as root), so it fails rather
    // than skips.
    ASSERT_EQ(geteuid(), 0u) << "needs root to run a process as another user";
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    SpawnOptions options;
    options.program = "/usr/bin/setpriv";
    options.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", probe_, "sleep"};
    Process other = Process::spawn(options);
    ASSERT_TRUE(other.valid());
    started_.push_back(other.duplicate());
    Process mine = start({"sleep"});
    // Wait until both run the probe image.
    auto runsProbe = [&](pid_t pid) {
        std::error_code ec;
        return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) == fs::path(probe_);
    };
    for (int i = 0; i < 500 && !(runsProbe(other.pid()) && runsProbe(mine.pid())); ++i) {
        ASSERT_NE(other.wait(10ms), ProcessWaitResult::Exited) << "the other user's probe ended";
    }
    ASSERT_TRUE(runsProbe(other.pid()));
    EXPECT_EQ(platform::listSameImageProcesses(probe_), std::vector<pid_t>{mine.pid()});
}

}  // namespace

// isProcessRunning against the real process list: a renamed copy of sleep is
// found under its new name only, letter case included.
TEST(ProcessRunning, FindsARenamedCopyOfSleepByItsExactName) {
    char dirTemplate[] = "/tmp/procname-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const fs::path dir = dirTemplate;
    // Unique per run, so parallel runs never see each other's copy.
    const std::string name = "OzraSleeper" + std::to_string(getpid());
    fs::copy_file("/bin/sleep", dir / name);
    fs::permissions(dir / name, fs::perms::owner_all);

    using platform::ProcessPresence;
    EXPECT_EQ(platform::isProcessRunning(name), ProcessPresence::NotRunning);
    SpawnOptions options;
    options.program = (dir / name).string();
    options.arguments = {"60"};
    Process sleeper = Process::spawn(options);
    ASSERT_TRUE(sleeper.valid());

    struct Case {
        std::string query;
        ProcessPresence expected;
    };
    std::string lower = name;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const Case cases[] = {
        {name, ProcessPresence::Running},
        {lower, ProcessPresence::NotRunning},                  // letter case differs
        {(dir / name).string(), ProcessPresence::NotRunning},  // a path is not a name
        {name.substr(0, name.size() - 1), ProcessPresence::NotRunning},
        {"sleep", ProcessPresence::NotRunning},  // the copy's image is not sleep
        {"", ProcessPresence::NotRunning},
    };
    // The spawned copy has exec'd once its pidfd exists; wait with a bound
    // for its image to show.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (platform::isProcessRunning(name) != ProcessPresence::Running &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    for (const Case& c : cases) {
        if (c.query == "sleep") {
            continue;  // another program of the machine may run sleep
        }
        EXPECT_EQ(platform::isProcessRunning(c.query), c.expected) << c.query;
    }
    // Every process of the image is listed, and nothing else.
    Process second = Process::spawn(options);
    ASSERT_TRUE(second.valid());
    std::vector<pid_t> both = {sleeper.pid(), second.pid()};
    std::sort(both.begin(), both.end());
    while (platform::findProcessesByImageName(name) != both &&
           std::chrono::steady_clock::now() < deadline + 20s) {
        std::this_thread::yield();
    }
    EXPECT_EQ(platform::findProcessesByImageName(name), both);
    EXPECT_TRUE(platform::findProcessesByImageName(lower).empty());
    EXPECT_TRUE(platform::findProcessesByImageName((dir / name).string()).empty());
    second.terminate();
    second.wait(5s);
    sleeper.terminate();
    sleeper.wait(5s);
    EXPECT_EQ(platform::isProcessRunning(name), ProcessPresence::NotRunning);
    EXPECT_TRUE(platform::findProcessesByImageName(name).empty());
    fs::remove_all(dir);
}

// A process list made by the test: entries without an image are skipped, an
// entry whose image cannot be read makes a no-match answer Unknown (never
// Running), and a list that cannot be opened is Unknown.
TEST(ProcessRunning, UnreadableEntriesAnswerUnknownNeverRunning) {
    char dirTemplate[] = "/tmp/procroot-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const fs::path root = dirTemplate;
    auto addProcess = [&](const std::string& pid, const std::string& image) {
        fs::create_directories(root / pid);
        fs::create_symlink(image, root / pid / "exe");
    };
    addProcess("100", "/opt/tools/installer_x64.exe");
    addProcess("101", "/usr/bin/replaced (deleted)");
    fs::create_directories(root / "2");  // kernel thread: no exe link
    fs::create_directories(root / "self");

    using platform::ProcessPresence;
    struct Case {
        const char* query;
        ProcessPresence expected;
    };
    const Case clean[] = {
        {"installer_x64.exe", ProcessPresence::Running},
        {"Installer_x64.exe", ProcessPresence::NotRunning},
        {"replaced", ProcessPresence::Running},
        {"other", ProcessPresence::NotRunning},
    };
    for (const Case& c : clean) {
        EXPECT_EQ(platform::isProcessRunning(c.query, root.string()), c.expected) << c.query;
    }
    // An image that is not a link cannot be read (EINVAL); a command name
    // that differs rules the process out.
    fs::create_directories(root / "102" / "exe");
    std::ofstream(root / "102" / "comm") << "unrelated\n";
    EXPECT_EQ(platform::isProcessRunning("other", root.string()), ProcessPresence::NotRunning);
    // Without a readable command name (or with the asked-for one) it is
    // unknown whether the program runs; a readable match still answers.
    fs::remove(root / "102" / "comm");
    const Case withUnreadable[] = {
        {"installer_x64.exe", ProcessPresence::Running},
        {"other", ProcessPresence::Unknown},
    };
    for (const Case& c : withUnreadable) {
        EXPECT_EQ(platform::isProcessRunning(c.query, root.string()), c.expected) << c.query;
    }
    EXPECT_EQ(platform::isProcessRunning("other", (root / "missing").string()),
              ProcessPresence::Unknown);
    fs::remove_all(root);
}
