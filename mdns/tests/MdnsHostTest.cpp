// The responder host program and its command pipe, run inside network
// namespaces this test creates (a host outside them would announce on the
// machine's real network).
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "NetnsHarness.h"
#include "mdns/ResponderApi.h"
#include "platform/pipe/PipeClient.h"
#include "platform/pipe/PipePaths.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using mdnstest::HostRun;
using mdnstest::pipeExchange;

std::string hostPath() {
    return mdnstest::binDir() + "/" + mdns::kResponderHostFile;
}

// The hosts a test starts are locals of its body, so they are destroyed before ns_ and then
// runtime_ go.
class MdnsHost : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no host is started without its
    // namespace. Missing rights show up as a failure, not as a skipped test.
    void SetUp() override {
        if (!ns_.ok()) {
            GTEST_FAIL() << "network namespaces cannot be created here (needs root and "
                            "iproute2); the host tests run only inside namespaces";
        }
    }
    // Waiting for the pipe keeps a test's first pipeExchange from racing the host's startup. After
    // a timeout the test is marked failed but still gets the host object.
    std::unique_ptr<HostRun> startHost(const std::vector<std::string>& args,
                                       const std::string& pipe) {
        auto host = std::make_unique<HostRun>(ns_.a(), hostPath(), args);
        EXPECT_TRUE(host->started());
        EXPECT_TRUE(platform::PipeClient::waitForServer(pipe, 10s)) << host->output();
        return host;
    }

    mdnstest::PrivateRuntimeDir runtime_;
    mdnstest::NamespacePair ns_{false};
};

// Only the first argument counts, and the pipe name ends at its first space: {"two words"} prints
// "/pipe=two words /log=info" but serves "two". Without arguments the default name is used.
TEST_F(MdnsHost, CommandLineCasesServeTheirPipeAndQuit) {
    struct Case {
        std::vector<std::string> args;
        std::string pipe;
        std::string commandLine;
    } cases[] = {
        {{}, "morvanednsresponder", "/pipe=morvanednsresponder /log=info"},
        {{"custom", "ignored"}, "custom", "/pipe=custom /log=info"},
        {{"two words"}, "two", "/pipe=two words /log=info"},
    };
    for (const Case& c : cases) {
        auto host = startHost(c.args, c.pipe);
        EXPECT_EQ(pipeExchange(c.pipe, "PING\n"), "PONG\n");
        EXPECT_EQ(pipeExchange(c.pipe, "QUIT\n"), "OK\n");
        EXPECT_EQ(host->waitExit(10s), 0);
        // Compared after the exit, because the last line is not printed before the responder ends.
        EXPECT_EQ(host->output(), "StartResponder: " + c.commandLine + "\nResponder exited\n");
    }
}

// The second host exits with 0 and prints what a normal run prints, so the proof that it did not
// take over the pipe is the first one still answering.
TEST_F(MdnsHost, SecondHostOnTheSamePipeReturnsAtOnce) {
    auto first = startHost({"dup"}, "dup");
    HostRun second(ns_.a(), hostPath(), {"dup"});
    EXPECT_EQ(second.waitExit(10s), 0);
    EXPECT_EQ(second.output(), "StartResponder: /pipe=dup /log=info\nResponder exited\n");
    EXPECT_EQ(pipeExchange("dup", "ping\r\n"), "PONG\n") << "the first keeps serving";
    EXPECT_EQ(pipeExchange("dup", "QUIT\n"), "OK\n");
    EXPECT_EQ(first->waitExit(10s), 0);
}

TEST_F(MdnsHost, PipeThatCannotBeCreatedEndsTheHost) {
    // A folder where the socket should be: the pipe cannot be created.
    auto where = platform::pipeSocketPath("blocked");
    ASSERT_EQ(where.error, platform::PipePathError::None);
    ASSERT_EQ(mkdir(where.path.c_str(), 0700), 0);
    // Started without startHost, which would wait ten seconds for a pipe that does not come up.
    HostRun host(ns_.a(), hostPath(), {"blocked"});
    EXPECT_EQ(host.waitExit(10s), 0);
    EXPECT_EQ(host.output(), "StartResponder: /pipe=blocked /log=info\nResponder exited\n");
    // An empty pipe name cannot be a pipe either.
    HostRun empty(ns_.a(), hostPath(), {""});
    EXPECT_EQ(empty.waitExit(10s), 0);
    EXPECT_EQ(empty.output(), "StartResponder: /pipe= /log=info\nResponder exited\n");
}

// The host program is copied alone into a new folder, so its library is first missing and then
// replaced by one without the entry point. Both runs end before a responder exists, so neither
// uses a namespace.
TEST_F(MdnsHost, LibraryErrors) {
    char dir[] = "/tmp/mdnstest-lib-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string alone = std::string(dir) + "/morvane_mdns";
    fs::copy_file(hostPath(), alone);
    {
        HostRun host("", alone, {"x"});
        EXPECT_EQ(host.waitExit(10s), 255);
        EXPECT_EQ(host.output(), "LoadLibrary failed\n");
    }
    // A library of that name without the export.
    fs::copy_file(fs::canonical("/lib/x86_64-linux-gnu/libm.so.6"),
                  std::string(dir) + "/" + mdns::kResponderLibraryFile);
    {
        HostRun host("", alone, {"x"});
        EXPECT_EQ(host.waitExit(10s), 255);
        EXPECT_EQ(host.output(), "GetProcAddress failed\n");
    }
    fs::remove_all(dir);
}

// The export finds its host through the "/pipe=" name in the command line, also with "/log=info"
// behind it. The host's exit shows that the command arrived.
TEST_F(MdnsHost, StopResponderExportWritesQuit) {
    void* lib = dlopen((mdnstest::binDir() + "/" + mdns::kResponderLibraryFile).c_str(), RTLD_NOW);
    ASSERT_NE(lib, nullptr);
    auto stop = reinterpret_cast<ResponderEntryFn>(dlsym(lib, "StopResponderW"));
    ASSERT_NE(stop, nullptr);
    stop(nullptr, nullptr, L"/pipe=nobody", 0);  // no responder: returns at once
    auto host = startHost({"stopme"}, "stopme");
    stop(nullptr, nullptr, L"/pipe=stopme /log=info", 0);
    EXPECT_EQ(host->waitExit(10s), 0);
    dlclose(lib);
}

// One host serves all the cases, so each also shows that the input before it left the server
// working. The line limit is 65536 bytes without the line feed: that many are read as a command,
// one more is too large. The refused TXT item has 302 bytes, "k=" and 300 letters.
TEST_F(MdnsHost, BadInputGetsAClearReplyAndServingGoesOn) {
    auto host = startHost({"bad"}, "bad");
    struct Case {
        const char* what;
        std::string send;
        std::string reply;
    } cases[] = {
        {"lower case and CRLF", "ping\r\n", "PONG\n"},
        {"several lines", "PING\nPING\n", "PONG\nPONG\n"},
        {"unknown command", "HELLO there\nPING\n", "ERR unknown command\nPONG\n"},
        {"bad port", "REGISTER _x._tcp 0\nREGISTER _x._tcp abc\n",
         "ERR bad REGISTER line\nERR bad REGISTER line\n"},
        {"garbage TXT", "REGISTER _x._tcp 5 ;;;===;|\xff\xfe|k=" + std::string(300, 'v') + "\n",
         "ERR TXT item over 255 bytes refused\n"},
        {"final line without line feed", "PING", "PONG\n"},
        {"65536 bytes without line feed", std::string(65536, 'x'), "ERR unknown command\n"},
        {"one byte more", std::string(65537, 'x') + "\n", "ERR command too large\n"},
        {"lines before the limit run", "PING\n" + std::string(70000, 'x'),
         "PONG\nERR command too large\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pipeExchange("bad", c.send), c.reply) << c.what;
    }
    // UNREGISTER_ALL sends no reply, so the PONG for the PING behind it is what shows that serving
    // went on.
    EXPECT_EQ(pipeExchange("bad", "UNREGISTER_ALL\nPING\n"), "PONG\n");
    EXPECT_EQ(pipeExchange("bad", "QUIT\nPING\n"), "OK\n") << "nothing runs after QUIT";
    EXPECT_EQ(host->waitExit(10s), 0);
}

}  // namespace
