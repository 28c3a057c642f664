#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/process/Process.h"
#include "platform/signature/tests/TestSigner.h"
#include "platform/sync/NamedEvent.h"

namespace launcher::testing {

// A private world for one run of the built launcher: an application folder
// with copies of the fake desktop program ("ozracast", the process probe)
// and the fake responder host ("morvane_mdns"), so that image searches see
// only this test's processes; a download folder with the fake installer;
// its own TMPDIR (where the launcher's private log folder goes),
// XDG_RUNTIME_DIR (pipes), IPC namespace, configuration, prompt script and
// signing key pair. Every process still running at the end is killed.
class LauncherHarness : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string mainPath() const { return app_ + "/ozracast"; }
    std::string hostPath() const { return app_ + "/morvane_mdns"; }
    std::string installerPath() const { return downloads_ + "/newversion.exe"; }
    std::string path(const std::string& name) const { return root_ + "/" + name; }
    // The launcher's private folder and its log.
    std::string privateFolder() const;
    std::string log() const;
    std::string transcript() const;
    // What the installer recorded; empty when it never ran.
    std::string installerRecord() const;

    // [Update] installerSigningKey: the test key, another text, or nothing.
    void writeConfig(const std::string& keyText);
    void writeConfigWithTestKey();
    // Copies the fake installer to installerPath(), signed when `sign`.
    void prepareInstaller(const std::string& mode, bool sign = true);
    void setPromptAnswers(const std::vector<std::string>& answers);

    platform::Process startMain();
    // Starts a responder host copy in `mode` (FAKE_RESPONDER_MODE) serving
    // `pipe`, and waits until its pipe is ready.
    platform::Process startHost(const std::string& pipe, const std::string& mode = "serve");
    // Asks a host to end the way the desktop program does.
    static void quitHost(const std::string& pipe);
    static void endProcess(platform::Process& process);

    std::vector<std::string> arguments(pid_t mainPid, pid_t hostPid) const;
    platform::Process startLauncher(const std::vector<std::string>& arguments);
    // Waits for the launcher to end; its exit code as the signed value it
    // returned, or 1000 when it did not end within `bound`.
    static int exitCodeOf(platform::Process& launcher, std::chrono::seconds bound);
    bool waitForReady(std::chrono::seconds bound = std::chrono::seconds(60)) const;
    bool readySet() const { return readyEvent_->isSet(); }
    // Waits until the log holds `text`.
    bool waitForLog(const std::string& text, std::chrono::seconds bound) const;
    // Processes now running the application folder's desktop program copy.
    std::vector<pid_t> runningMainPrograms() const;
    // Kills every process the test may have left, its own copies included.
    void killLeftovers();

    std::string root_;
    std::string app_;
    std::string downloads_;
    std::string tmp_;
    std::string readyEventName_;
    std::unique_ptr<platform::NamedEvent> readyEvent_;
    std::unique_ptr<platform::testing::TestSigner> signer_;
    std::vector<platform::Process> started_;
};

std::string readFile(const std::string& path);
int countOf(const std::string& text, const std::string& needle);

}  // namespace launcher::testing
