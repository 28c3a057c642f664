// Responder host control against a fake host program with modes, copied into
// a private application folder so that searches for processes of the same
// image see only this test's hosts.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/pipe/PipeClient.h"
#include "platform/process/Process.h"
#include "platform/process/ProcessImages.h"
#include "shell/responder/ResponderHostControl.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using shell::ResponderHostControl;

// Gives each test its own folder under /tmp, holding a copy of the fake host named morvane_mdns
// and a private runtime directory. Process searches go by that copy's path, so they cannot match
// hosts from another folder. The mode reaches the hosts through the environment, so a test sets it
// before it starts one.
class ResponderControl : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/hostctl-XXXXXX";
        // mkdtemp writes the final name over the X characters, so `dir` has to be a writable array
        // and not a pointer to a literal.
        ASSERT_NE(mkdtemp(dir), nullptr);
        appDir_ = dir;
        fs::create_directory(appDir_ + "/run", ec_);
        // Owner-only access is what the XDG convention asks of a runtime directory.
        fs::permissions(appDir_ + "/run", fs::perms::owner_all, ec_);
        setenv("XDG_RUNTIME_DIR", (appDir_ + "/run").c_str(), 1);
        // The source is taken from the working directory, so the test has to run where
        // responder_fake_host lies. Without an error code argument a failed copy throws, and the
        // test fails here.
        fs::copy_file(fs::current_path() / "responder_fake_host", appDir_ + "/morvane_mdns");
        setMode("serve");
    }
    void TearDown() override {
        // A failed assertion can leave hosts running, so whatever still runs from this folder is
        // killed before the folder goes.
        for (pid_t pid : platform::listSameImageProcesses(appDir_ + "/morvane_mdns")) {
            kill(pid, SIGKILL);
        }
        fs::remove_all(appDir_, ec_);
    }
    // Changes the environment of the whole test process. A host reads its mode once, when it
    // starts, so a later call affects only hosts started after it.
    static void setMode(const char* mode) { setenv("FAKE_RESPONDER_MODE", mode, 1); }
    // Starts a host outside the control, as an earlier program run left it.
    platform::Process startStale() {
        platform::SpawnOptions options;
        options.program = appDir_ + "/morvane_mdns";
        options.arguments = {"hostpipe"};
        return platform::Process::spawn(options);
    }

    std::string appDir_;
    std::error_code ec_;
};

TEST_F(ResponderControl, StartWaitsForThePipeAndStopQuits) {
    ResponderHostControl control(appDir_);
    EXPECT_EQ(control.trackedResponderHostPid(), 0u);
    ASSERT_TRUE(control.StartResponderHost("hostpipe"));
    const uint32_t pid = control.trackedResponderHostPid();
    EXPECT_GT(pid, 0u);
    EXPECT_TRUE(platform::PipeClient::waitForServer("hostpipe", 100ms)) << "pipe is ready";
    // A start with a live tracked host succeeds without replacing it; the unchanged process id
    // below shows that.
    ASSERT_TRUE(control.StartResponderHost("hostpipe")) << "second start keeps the host";
    EXPECT_EQ(control.trackedResponderHostPid(), pid);
    EXPECT_TRUE(control.StopResponderHost("hostpipe", 15000ms, true));
    EXPECT_EQ(control.trackedResponderHostPid(), 0u);
    // Stop with no tracked host: still true when nothing of the image runs.
    EXPECT_TRUE(control.StopResponderHost("hostpipe", 15000ms, true));
}

TEST_F(ResponderControl, HostIgnoringQuitIsTerminatedOnlyWhenAllowed) {
    setMode("ignore-quit");
    ResponderHostControl control(appDir_);
    ASSERT_TRUE(control.StartResponderHost("hostpipe"));
    const uint32_t pid = control.trackedResponderHostPid();
    // The fake host never obeys in this mode, so a short 200 ms allowance is enough. With
    // termination not allowed the stop has to fail and keep tracking the host, or the second stop
    // would have nothing to act on.
    EXPECT_FALSE(control.StopResponderHost("hostpipe", 200ms, false));
    EXPECT_EQ(control.trackedResponderHostPid(), pid) << "still running, still tracked";
    EXPECT_TRUE(control.StopResponderHost("hostpipe", 200ms, true));
    EXPECT_EQ(control.trackedResponderHostPid(), 0u);
    EXPECT_TRUE(platform::listSameImageProcesses(appDir_ + "/morvane_mdns").empty());
}

TEST_F(ResponderControl, FailedStartsTrackNothing) {
    struct Case {
        const char* mode;
        const char* what;
    } cases[] = {
        {"exit-now", "host ends before its pipe exists"},
        {"no-pipe", "host never opens its pipe"},
    };
    for (const Case& c : cases) {
        setMode(c.mode);
        ResponderHostControl control(appDir_);
        // The two modes fail differently: one host is gone at once with code 3, the other stays
        // alive for about 120 s without ever listening.
        EXPECT_FALSE(control.StartResponderHost("hostpipe")) << c.what;
        EXPECT_EQ(control.trackedResponderHostPid(), 0u) << c.what;
        EXPECT_TRUE(platform::listSameImageProcesses(appDir_ + "/morvane_mdns").empty())
            << c.what << ": the new host is terminated";
    }
    // The folder does not exist, so there is no program to start.
    ResponderHostControl missing(appDir_ + "/nowhere");
    EXPECT_FALSE(missing.StartResponderHost("hostpipe"));
    // An empty pipe name and a name nobody listens on both report failure.
    EXPECT_FALSE(ResponderHostControl::sendResponderPipeQuit("", 100ms));
    EXPECT_FALSE(ResponderHostControl::sendResponderPipeQuit("nobody", 100ms));
}

TEST_F(ResponderControl, StaleHostsOfTheSameImageAreRemoved) {
    // One stale host that obeys "QUIT" and one that ignores it (terminated
    // after the 3000 ms allowance).
    platform::Process obeying = startStale();
    // The stale host holds the same pipe name the control is about to use. Waiting here makes sure
    // it is really listening before the mode changes.
    ASSERT_TRUE(platform::PipeClient::waitForServer("hostpipe", 5000ms));
    setMode("ignore-quit");
    platform::SpawnOptions options;
    options.program = appDir_ + "/morvane_mdns";
    // The second host needs another name because "hostpipe" is taken. It also means that finding
    // stale hosts cannot rest on the requested pipe name alone.
    options.arguments = {"otherpipe"};
    platform::Process ignoring = platform::Process::spawn(options);
    ASSERT_TRUE(platform::PipeClient::waitForServer("otherpipe", 5000ms));
    // The host that the control starts has to serve; the one already running keeps ignoring
    // "QUIT".
    setMode("serve");

    ResponderHostControl control(appDir_);
    ASSERT_TRUE(control.StartResponderHost("hostpipe"));
    // A wait of 0 ms only polls, so both stale hosts must already have ended when the start
    // returns.
    EXPECT_EQ(obeying.wait(0ms), platform::ProcessWaitResult::Exited);
    EXPECT_EQ(ignoring.wait(0ms), platform::ProcessWaitResult::Exited);
    auto running = platform::listSameImageProcesses(appDir_ + "/morvane_mdns");
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(running[0]), control.trackedResponderHostPid());
    EXPECT_TRUE(control.StopResponderHost("hostpipe", 15000ms, true));
}

TEST_F(ResponderControl, KilledProgramLeavesNoHostBehind) {
    const std::string pidFile = appDir_ + "/host.pid";
    platform::SpawnOptions options;
    options.program = (fs::current_path() / "responder_control_probe").string();
    // The probe gets this test's folder, so its host runs from the same image that the final
    // search looks for.
    options.arguments = {appDir_, "hostpipe", pidFile};
    platform::Process program = platform::Process::spawn(options);
    ASSERT_TRUE(program.valid());
    pid_t hostPid = 0;
    // Polls up to 1000 times with 10 ms between tries, about 10 s in all, and fails early if the
    // probe exits. The probe renames a finished file into place, so a read finds either no file or
    // the whole number.
    for (int i = 0; i < 1000 && hostPid == 0; ++i) {
        std::ifstream in(pidFile);
        in >> hostPid;
        if (hostPid == 0) {
            ASSERT_NE(program.wait(10ms), platform::ProcessWaitResult::Exited) << "probe failed";
        }
    }
    ASSERT_GT(hostPid, 0);
    // Opened while the host still runs, so that its end can be awaited after the probe is gone.
    platform::Process host = platform::Process::open(hostPid);
    ASSERT_TRUE(host.valid());
    // SIGKILL cannot be caught, so no destructor runs in the probe and the host's end cannot come
    // from the control's own clean-up.
    ASSERT_TRUE(program.signal(SIGKILL));  // kill -9 of the desktop program
    EXPECT_EQ(program.wait(5000ms), platform::ProcessWaitResult::Exited);
    EXPECT_EQ(host.wait(5000ms), platform::ProcessWaitResult::Exited);
    EXPECT_TRUE(platform::listSameImageProcesses(appDir_ + "/morvane_mdns").empty());
}

TEST_F(ResponderControl, DestroyedControlTakesItsHostAlong) {
    uint32_t pid = 0;
    {
        ResponderHostControl control(appDir_);
        ASSERT_TRUE(control.StartResponderHost("hostpipe"));
        pid = control.trackedResponderHostPid();
    }
    // The host may be gone already, in which case there may be nothing to open; only a valid
    // handle is waited on.
    platform::Process host = platform::Process::open(static_cast<pid_t>(pid));
    if (host.valid()) {
        EXPECT_EQ(host.wait(5000ms), platform::ProcessWaitResult::Exited);
    }
}

}  // namespace
