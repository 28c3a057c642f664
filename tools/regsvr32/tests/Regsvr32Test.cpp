/*
 * Runs the regsvr32 program that sits beside the test binary as a child process and checks both
 * its exit code and the registration it leaves behind. Each test gets a new temporary registry
 * folder through OZRA_REGISTRY_DIR; the child inherits that variable, so registered(), which looks
 * in-process, should see what the tool wrote.
 */
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/com/ClassActivation.h"
#include "platform/com/tests/TestInterfaces.h"
#include "platform/dl/ModulePath.h"

namespace {

using namespace platform::com;

class Regsvr32Test : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ozra-regsvr-XXXXXX";
        // mkdtemp() replaces the X's in place, which is why the pattern is a writable array and
        // not a string literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("OZRA_REGISTRY_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("OZRA_REGISTRY_DIR");
        std::filesystem::remove_all(dir_);
    }
    static int run(std::vector<std::string> args) {
        const std::string tool = platform::executableFolder() + "/regsvr32";
        const pid_t pid = fork();
        if (pid == 0) {
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(tool.c_str()));
            for (std::string& a : args) {
                argv.push_back(a.data());
            }
            // execv() finds the end of the arguments by this null entry.
            argv.push_back(nullptr);
            execv(tool.c_str(), argv.data());
            // _exit() keeps a child whose execv() failed from running the test program's exit
            // handlers or flushing its copied output buffers.
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal gives -1, which matches no expected exit code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string server() {
        return platform::executableFolder() + "/libozra_com_testserver.so";
    }
    static bool registered() { return !registeredServerPath(comtest::kClsidCounter).empty(); }
    std::string dir_;
};

TEST_F(Regsvr32Test, RegistersAndUnregistersInEveryForm) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        // The rows share one registry and depend on their order: each unregistering row removes
        // what the row before it registered.
        bool registeredAfter;
    } cases[] = {
        {{"/s", server()}, 0, true},
        {{"/u", "/s", server()}, 0, false},
        {{"/s", "/n", "/i:user", server()}, 0, true},
        {{"-U", "-S", "-N", "-I:user", server()}, 0, false},
        {{"/i", server()}, 0, true},
        {{"/u", "/i:user", server()}, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), c.exitCode);
        EXPECT_EQ(registered(), c.registeredAfter);
    }
}

TEST_F(Regsvr32Test, FailuresHaveTheirExitCodes) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{}, 1},
        {{"/x", server()}, 1},
        {{"/n", server()}, 1},
        {{"/s", dir_ + "/missing.so"}, 3},
        // A library without registration exports.
        {{"/s", platform::executableFolder() + "/libozra_dl_testlib.so"}, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), c.exitCode) << (c.args.empty() ? "" : c.args.back());
    }
    // Checked once at the end, so it covers a registration left by any of the failing rows.
    EXPECT_FALSE(registered());
}

}  // namespace
