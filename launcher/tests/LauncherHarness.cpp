/*
 * Gives each launcher test a temporary world of its own and the means to drive the real launcher
 * in it. SetUp builds the folders, programs, key and ready event, and passes settings on through
 * this process's environment, so these have to be in place before anything is spawned. Tests then
 * start the old program, hosts and launcher, and judge the run by exit code, event, log and record
 * files. Started processes are also kept in started_, from which TearDown ends them before it
 * removes the folder.
 */
#include "launcher/tests/LauncherHarness.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/pipe/PipeClient.h"
#include "platform/process/ProcessImages.h"

namespace launcher::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string readFile(const std::string& path) {
    // A missing file gives an empty text rather than an error, so the log and record readers can
    // be called before anything was written.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

int countOf(const std::string& text, const std::string& needle) {
    int count = 0;
    // Matches do not overlap: aa is found twice in aaaa. The needle must not be empty, or the
    // search would stay at the same place for good.
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + needle.size())) {
        ++count;
    }
    return count;
}

void LauncherHarness::SetUp() {
    // A writable array, because mkdtemp puts the unique name into it in place of the X characters.
    char folder[] = "/tmp/launcher-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    root_ = folder;
    app_ = root_ + "/app";
    downloads_ = root_ + "/downloads";
    tmp_ = root_ + "/tmp";
    for (const std::string& dir : {app_, downloads_, tmp_, root_ + "/run"}) {
        fs::create_directory(dir);
    }
    // Readable by the owner alone (0700), as the XDG rules demand of a runtime folder.
    fs::permissions(root_ + "/run", fs::perms::owner_all);
    // The tests have to run in the folder that holds the built programs; copy_file throws when one
    // is missing.
    const fs::path bin = fs::current_path();
    fs::copy_file(bin / "platform_process_probe", mainPath());
    fs::copy_file(bin / "responder_fake_host", hostPath());
    fs::copy_file(bin / "window_probe", path("window_probe"));

    // Takes the unique folder name, for example launcher-test.launcher-Ab12Cd, so that two test
    // runs do not share a namespace.
    setenv("OZRA_IPC_NAMESPACE", ("launcher-test." + fs::path(root_).filename().string()).c_str(),
           1);
    setenv("TMPDIR", tmp_.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
    setenv("OZRACAST_CONFIG", path("ozracast.conf").c_str(), 1);
    setenv("OZRA_PROMPT_SCRIPT", path("answers").c_str(), 1);
    setenv("FAKE_INSTALLER_RECORD", path("installer-record").c_str(), 1);
    setenv("FAKE_INSTALLER_WINDOW_PROBE", path("window_probe").c_str(), 1);
    setenv("FAKE_INSTALLER_TITLE", "Setup - Ozra Test", 1);
    unsetenv("DISPLAY");

    // Comes before the configuration is written, which needs the signer's public key.
    signer_ = std::make_unique<platform::testing::TestSigner>(root_);
    ASSERT_TRUE(signer_->valid()) << "openssl genpkey";
    writeConfigWithTestKey();
    setPromptAnswers({});

    readyEventName_ = "Local\\MorvaneUpdateLauncherReady_" + std::to_string(getpid()) + "_1";
    // Created here because the launcher only opens an existing event and fails when there is none.
    auto created = platform::NamedEvent::createOrOpen(readyEventName_, true, false);
    ASSERT_TRUE(created.event);
    readyEvent_ = std::move(created.event);
}

void LauncherHarness::TearDown() {
    // Has to come before the folder is removed, since the ids of the installer's processes are
    // read from files in it.
    killLeftovers();
    readyEvent_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
}

// Finds processes in four ways, as the test holds no handle for those the launcher or the
// installer started: by kept handle, by image path, by the id in the installer's record and by the
// ids a hanging installer noted. Missing files read as empty and add nothing.
void LauncherHarness::killLeftovers() {
    for (platform::Process& process : started_) {
        endProcess(process);
    }
    started_.clear();
    // The restarted program, late hosts and what a confirmed installer left.
    for (const std::string& image : {mainPath(), hostPath(), path("window_probe")}) {
        for (pid_t pid : platform::listSameImageProcesses(image)) {
            platform::Process process = platform::Process::open(pid);
            endProcess(process);
        }
    }
    const std::string record = installerRecord();
    const std::size_t at = record.find("pid=");
    if (at != std::string::npos) {
        // The 4 skips the text pid= itself, and atoi stops at the line end: pid=4321 gives 4321.
        platform::Process installer = platform::Process::open(std::atoi(record.c_str() + at + 4));
        endProcess(installer);
    }
    std::istringstream pids(readFile(path("installer-record.pids")));
    for (pid_t pid; pids >> pid;) {
        platform::Process process = platform::Process::open(pid);
        endProcess(process);
    }
}

std::string LauncherHarness::privateFolder() const {
    return tmp_ + "/morvane-" + std::to_string(geteuid());
}

std::string LauncherHarness::log() const {
    return readFile(privateFolder() + "/MorvaneUpdateLauncher.log");
}

std::string LauncherHarness::transcript() const {
    return readFile(path("answers.shown"));
}

std::string LauncherHarness::installerRecord() const {
    return readFile(path("installer-record"));
}

void LauncherHarness::writeConfig(const std::string& keyText) {
    // The temporary stream is closed at the end of the statement, so a launcher started next reads
    // the whole file.
    std::ofstream(path("ozracast.conf"), std::ios::trunc)
        << "[Update]\ninstallerSigningKey=" << keyText << "\n";
}

void LauncherHarness::writeConfigWithTestKey() {
    writeConfig(signer_->publicKeyBase64());
}

void LauncherHarness::prepareInstaller(const std::string& mode, bool sign) {
    // Both files go first: copy_file refuses an existing target, and a signature left from an
    // earlier call would spoil an unsigned case.
    fs::remove(installerPath());
    fs::remove(installerPath() + ".sig");
    fs::copy_file(fs::current_path() / "launcher_fake_installer", installerPath());
    setenv("FAKE_INSTALLER_MODE", mode.c_str(), 1);
    if (sign) {
        ASSERT_TRUE(signer_->sign(installerPath()));
    }
}

void LauncherHarness::setPromptAnswers(const std::vector<std::string>& answers) {
    std::ofstream script(path("answers"), std::ios::trunc);
    for (const std::string& answer : answers) {
        script << answer << "\n";
    }
}

platform::Process LauncherHarness::startMain() {
    platform::SpawnOptions options;
    options.program = mainPath();
    options.arguments = {"sleep"};
    platform::Process process = platform::Process::spawn(options);
    // The duplicate lets killLeftovers end the process even after the test has dropped its own
    // handle.
    started_.push_back(process.duplicate());
    return process;
}

platform::Process LauncherHarness::startHost(const std::string& pipe, const std::string& mode) {
    // Stays set in the test's environment until the next call changes it.
    setenv("FAKE_RESPONDER_MODE", mode.c_str(), 1);
    platform::SpawnOptions options;
    options.program = hostPath();
    options.arguments = {pipe};
    platform::Process process = platform::Process::spawn(options);
    started_.push_back(process.duplicate());
    // Returns once the host serves its pipe, so a test does not race its startup. A timeout marks
    // the test as failed but still hands back the process.
    EXPECT_TRUE(platform::PipeClient::waitForServer(pipe, 30s)) << pipe;
    return process;
}

void LauncherHarness::quitHost(const std::string& pipe) {
    platform::PipeConnection connection = platform::PipeClient::connect(pipe);
    // Only asks the host to quit; a test that needs it gone has to wait on its handle.
    EXPECT_TRUE(connection.isOpen() && connection.writeAll("QUIT\n")) << pipe;
}

void LauncherHarness::endProcess(platform::Process& process) {
    // A wait of 0 ms just polls, so a process that has already ended is not terminated.
    if (process.valid() && process.wait(0ms) != platform::ProcessWaitResult::Exited) {
        process.terminate();
        process.wait(10s);
    }
}

std::vector<std::string> LauncherHarness::arguments(pid_t mainPid, pid_t hostPid) const {
    // The order must match the indexes parseUpdateLauncherArguments reads, from the protocol at 0
    // to the host path at 6.
    return {"--protocol=2",  std::to_string(mainPid), std::to_string(hostPid),
            readyEventName_, installerPath(),         mainPath(),
            hostPath()};
}

platform::Process LauncherHarness::startLauncher(const std::vector<std::string>& arguments) {
    platform::SpawnOptions options;
    options.program = (fs::current_path() / "launcher").string();
    options.arguments = arguments;
    platform::Process process = platform::Process::spawn(options);
    started_.push_back(process.duplicate());
    return process;
}

int LauncherHarness::exitCodeOf(platform::Process& launcher, std::chrono::seconds bound) {
    if (launcher.wait(bound) != platform::ProcessWaitResult::Exited || !launcher.exitCode()) {
        // Stands for no usable exit code; it lies outside the -128 to 127 that the conversion
        // below can give.
        return 1000;
    }
    const int code = *launcher.exitCode();
    // The system keeps 8 bits of an exit code, so -9 arrives as 247 and 247 - 256 gives -9 again.
    return code > 127 ? code - 256 : code;
}

bool LauncherHarness::waitForReady(std::chrono::seconds bound) const {
    return readyEvent_->wait(static_cast<int>(bound.count() * 1000)) ==
           platform::WaitResult::Signaled;
}

bool LauncherHarness::waitForLog(const std::string& text, std::chrono::seconds bound) const {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // The log is read afresh in each round and searched before the clock is checked, so even a
    // bound of 0 gets one look.
    while (log().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::vector<pid_t> LauncherHarness::runningMainPrograms() const {
    // Matching by image path also finds a program the launcher restarted, for which the test has
    // no handle.
    return platform::listSameImageProcesses(mainPath());
}

}  // namespace launcher::testing
