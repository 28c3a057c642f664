// The pipe server inside one process, on a responder without network
// sockets (its adapter list is empty): the service list the commands leave.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "NetnsHarness.h"
#include "mdns/responder/MdnsResponder.h"
#include "mdns/responder/ResponderIpcServer.h"
#include "platform/pipe/PipeClient.h"

namespace {

using namespace std::chrono_literals;

// The optional holds an empty list rather than nothing, so the adapter query counts as having
// worked and found no adapter. Without an adapter there is no MAC to read either, and the identity
// takes its fallback, which is why the tests expect names ending in 334455.
mdns::MdnsResponder::Environment offlineEnvironment() {
    mdns::MdnsResponder::Environment env;
    env.computerName = [] { return std::optional<std::string>("PC"); };
    env.adapters = [] {
        return std::optional<std::vector<mdns::NetworkAdapter>>(
            std::vector<mdns::NetworkAdapter>{});
    };
    return env;
}

class MdnsIpcServer : public ::testing::Test {
protected:
    // The responder runs before the pipe server that hands it commands. The wait of up to 5
    // seconds at the end lets a test connect at once without racing the server's start.
    void SetUp() override {
        ASSERT_TRUE(responder_.start());
        EXPECT_EQ(responder_.socketCount(), 0u);
        ASSERT_TRUE(server_.start("ipc"));
        ASSERT_TRUE(platform::PipeClient::waitForServer("ipc", 5s));
    }

    // Members are destroyed in reverse order: the server first, then the responder it was built
    // on, and last the runtime directory. Keep this order when adding members.
    mdnstest::PrivateRuntimeDir runtime_;
    mdns::MdnsResponder responder_{offlineEnvironment()};
    mdns::ResponderIpcServer server_{responder_, 200};
};

TEST_F(MdnsIpcServer, RegisterReplacesUnregisterEmptiesQuitEnds) {
    // A REGISTER that is accepted sends nothing back, so the empty reply is the success case. A
    // refused one answers with an ERR line, as the next test shows.
    EXPECT_EQ(mdnstest::pipeExchange("ipc", "REGISTER _airplay._tcp 35101 a=1;b=2\n"), "");
    EXPECT_EQ(mdnstest::pipeExchange("ipc", "REGISTER _raop._tcp. 7000\n"), "");
    auto services = responder_.snapshotServices();
    ASSERT_EQ(services.size(), 2u);
    const mdns::HostIdentity& id = responder_.identity();
    // "PC" is lower-cased and joined to the last six digits of the fallback MAC 001122334455.
    EXPECT_EQ(id.name, "pc-334455");
    EXPECT_EQ(services[0].type, "_airplay._tcp.local.");
    EXPECT_EQ(services[0].instance, "pc-334455._airplay._tcp.local.");
    EXPECT_EQ(services[0].targetHost, "pc-334455.local.");
    EXPECT_EQ(services[0].ttl, 120u);
    EXPECT_EQ(services[0].txtItems, (std::vector<mdns::TxtItem>{{"a", "1"}, {"b", "2"}}));
    // For _raop the instance name starts with the whole MAC and an '@'. The type was sent as
    // "_raop._tcp." and still ends in a single ".local.".
    EXPECT_EQ(services[1].instance, "001122334455@pc-334455._raop._tcp.local.");

    // The same type again replaces the entry in its place: the count stays 2 and index 0 gets the
    // new port. The TXT items are not merged, so a=1 and b=2 are gone.
    EXPECT_EQ(mdnstest::pipeExchange("ipc", "REGISTER _airplay._tcp 35102\n"), "");
    services = responder_.snapshotServices();
    ASSERT_EQ(services.size(), 2u);
    EXPECT_EQ(services[0].port, 35102);
    EXPECT_TRUE(services[0].txtItems.empty());

    EXPECT_EQ(mdnstest::pipeExchange("ipc", "UNREGISTER_ALL\n"), "");
    EXPECT_TRUE(responder_.snapshotServices().empty());
    EXPECT_FALSE(server_.quitRequested());
    // Both commands travel in one exchange. REGISTER stays silent, so the single OK belongs to
    // QUIT, and the service registered just before it must be gone from the list as well.
    EXPECT_EQ(mdnstest::pipeExchange("ipc", "REGISTER _x._tcp 1\nQUIT\n"), "OK\n");
    server_.waitForQuit();
    EXPECT_TRUE(server_.quitRequested());
    EXPECT_TRUE(responder_.snapshotServices().empty());
    server_.stop();
}

TEST_F(MdnsIpcServer, ServiceListIsBounded) {
    std::string lines;
    // Each type is different, so none replaces another and the list ends exactly full.
    for (std::size_t i = 0; i < mdns::MdnsResponder::kMaxServices; ++i) {
        lines += "REGISTER _s" + std::to_string(i) + "._tcp 1\n";
    }
    EXPECT_EQ(mdnstest::pipeExchange("ipc", lines), "");
    // The PONG after the error shows that a refused REGISTER leaves the connection usable for the
    // commands behind it.
    EXPECT_EQ(mdnstest::pipeExchange("ipc", "REGISTER _full._tcp 1\nPING\n"),
              "ERR too many services\nPONG\n");
    auto services = responder_.snapshotServices();
    ASSERT_EQ(services.size(), mdns::MdnsResponder::kMaxServices);
    // A registered type can still be replaced.
    EXPECT_EQ(mdnstest::pipeExchange("ipc", "REGISTER _s0._tcp 2 k=v\n"), "");
    services = responder_.snapshotServices();
    ASSERT_EQ(services.size(), mdns::MdnsResponder::kMaxServices);
    EXPECT_EQ(services[0].port, 2);
    EXPECT_EQ(services[0].txtItems, (std::vector<mdns::TxtItem>{{"k", "v"}}));
    server_.stop();
}

TEST_F(MdnsIpcServer, SilentClientDoesNotBlockTheNext) {
    // This connection stays open for the whole test, so the exchange below has to succeed while an
    // earlier client is still connected.
    platform::PipeConnection silent = platform::PipeClient::connect("ipc");
    ASSERT_TRUE(silent.isOpen());
    // Bounds the read loop below, so the test cannot hang if the server never disconnects this
    // client.
    silent.setReadTimeout(5000);
    silent.writeAll("PI");  // an unfinished line, then nothing
    EXPECT_EQ(mdnstest::pipeExchange("ipc", "PING\n", 5000ms), "PONG\n");
    // Its unfinished line ran when it was disconnected.
    std::string reply;
    char buf[64];
    long n;
    // The loop collects what was sent before the end. It stops at 0, taken as the disconnect, or
    // at a negative value, so the check on n after it tells an orderly end from a failed read.
    while ((n = silent.readSome(buf, sizeof(buf))) > 0) {
        reply.append(buf, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(n, 0) << "the idle client was disconnected";
    // "PI" had no line end, yet it was run as a command of its own and not completed to PING.
    EXPECT_EQ(reply, "ERR unknown command\n");
    server_.stop();
}

}  // namespace
