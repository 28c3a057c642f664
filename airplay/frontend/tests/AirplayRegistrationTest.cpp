// The registration client's exact pipe lines and time-outs, and the receiver
// identity (device id, server name, adapter choice inside test namespaces).
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "airplay/frontend/DnssdRegistration.h"
#include "airplay/frontend/ReceiverIdentity.h"
#include "airplay/frontend/tests/PipeRecorder.h"

namespace {

using namespace airplay;
using airplay::testing::PipeRecorder;
using namespace std::chrono_literals;

// Lives at namespace scope because the registration object keeps the pointer it is given instead
// of copying the key.
const std::string kKey(64, 'a');

TEST(AirplayRegistration, ExactRegisterLinesAndQuitOnLastObject) {
    PipeRecorder recorder;
    ASSERT_TRUE(recorder.start());
    const char hw[] = {0x02, 0x11, 0x22, 0x7c, 0x1e, 0x07};
    int error = -1;
    dnssd_t* d = dnssd_init("Morvane-PC", 10, hw, 6, &error);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(error, 0);
    // The feature texts expected in the lines below show 0x527FFFF6,0x0E, so they are not a plain
    // print of this value.
    EXPECT_EQ(dnssd_feature_bits(d), 0x5A7FFEE6u);
    dnssd_set_public_key(d, kKey.c_str());

    ASSERT_EQ(dnssd_register_raop(d, 35101), 0);
    ASSERT_EQ(dnssd_register_airplay(d, 35101), 0);
    auto lines = recorder.take(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "REGISTER _raop._tcp 35101 cn=0,1,3;da=true;et=0,3,5;ft=0x527FFFF6,0x0E;md=0,1,2;"
              "am=AppleTV3,2;pk=" +
                  kKey + ";sf=0x4;tp=UDP;vn=65537;vs=220.68;vv=2;pw=false\n");
    // Held in a variable because the same text must appear in the pipe line, in the stored TXT and
    // again after bit 42 has been set and cleared.
    const std::string airplayTxt =
        "deviceid=02:11:22:7c:1e:07;features=0x527FFFF6,0x0E;flags=0x4;model=AppleTV3,2;pk=" +
        kKey + ";pi=2e388006-13ba-4041-9a67-25dd4a43d536;srcvers=220.68;vv=2";
    EXPECT_EQ(lines[1], "REGISTER _airplay._tcp 35101 " + airplayTxt + "\n");
    int length = 0;
    EXPECT_EQ(std::string(dnssd_airplay_txt(d, &length)), airplayTxt);
    EXPECT_EQ(length, static_cast<int>(airplayTxt.size()));
    EXPECT_EQ(std::string(dnssd_server_name(d, &length)), "Morvane-PC");
    // The address is raw bytes that may include zeros, so it is compared by length and not as
    // terminated text.
    EXPECT_EQ(std::string(dnssd_hw_address(d, &length), 6), std::string(hw, 6));

    // HEVC available: bit 42 switches both feature texts.
    dnssd_set_feature_bit(d, 42, 1);
    dnssd_set_feature_bit(d, 64, 1);  // ignored
    // Bit 3 is clear in 0x5A7FFEE6, so treating the value 2 as "on" would turn the final E6 into
    // EE and fail the next check.
    dnssd_set_feature_bit(d, 3, 2);   // ignored
    EXPECT_EQ(dnssd_feature_bits(d), 0x5A7FFEE6u | (1ull << 42));
    ASSERT_EQ(dnssd_register_raop(d, 7000), 0);
    ASSERT_EQ(dnssd_register_airplay(d, 7000), 0);
    lines = recorder.take(2);
    ASSERT_EQ(lines.size(), 2u);
    // Bit 42 is bit 10 of the upper 32-bit word, so 0x0E becomes 0x0E + 0x400 = 0x40E while the
    // lower word stays the same.
    EXPECT_NE(lines[0].find(";ft=0x527FFFF6,0x40E;"), std::string::npos);
    EXPECT_NE(lines[1].find(";features=0x527FFFF6,0x40E;"), std::string::npos);

    // A text handed to the server's request thread stays intact while a new
    // registration stores another one.
    const char* held = dnssd_airplay_txt(d, &length);
    const std::string heldCopy(held, static_cast<std::size_t>(length));
    // Clearing the bit makes the next stored text differ from the held one; with equal texts the
    // comparison could not reveal an overwrite.
    dnssd_set_feature_bit(d, 42, 0);
    ASSERT_EQ(dnssd_register_airplay(d, 7000), 0);
    ASSERT_EQ(recorder.take(1).size(), 1u);
    EXPECT_EQ(std::string(held), heldCopy);
    EXPECT_EQ(std::string(dnssd_airplay_txt(d, &length)), airplayTxt);
    dnssd_set_feature_bit(d, 42, 1);

    // Two objects: the first destroy withdraws, the last one quits.
    dnssd_t* second = dnssd_init("x", 1, hw, 6, &error);
    ASSERT_NE(second, nullptr);
    dnssd_unregister_raop(d);
    dnssd_unregister_airplay(d);
    dnssd_destroy(second);
    dnssd_destroy(d);
    dnssd_destroy(nullptr);
    // Two unregister calls and the first destroy give three "UNREGISTER_ALL" lines, and the last
    // object gives "QUIT". The null destroy must add nothing; a stray line from it would turn up
    // before "PING" below.
    lines = recorder.take(4);
    EXPECT_EQ(lines, (std::vector<std::string>{"UNREGISTER_ALL\n", "UNREGISTER_ALL\n",
                                               "UNREGISTER_ALL\n", "QUIT\n"}));
    // Sending needs no registration object. "PING" already ends in a line feed and gets no second
    // one, while the empty line becomes a single line feed.
    EXPECT_TRUE(dnssd_pipe_send(kDnssdPipeName, "PING\n", 1000ms));
    EXPECT_TRUE(dnssd_pipe_send(kDnssdPipeName, "", 1000ms));
    EXPECT_EQ(recorder.take(2), (std::vector<std::string>{"PING\n", "\n"}));
    EXPECT_FALSE(dnssd_pipe_send(kDnssdPipeName, "PING", 0ms)) << "time-out 0 writes nothing";
}

// A registration waits its time-out for a responder that is not (yet)
// there; the withdrawals do not: the responder that held the services has
// gone with them (at the program's end it has been told to quit first), so
// the receiver's stop is not held for their 1200 + 1200 + 1500 ms.
TEST(AirplayRegistration, NoResponderRegisterWaitsWithdrawalsGiveUpAtOnce) {
    PipeRecorder isolated;  // private runtime folder, nobody listening
    int error = -1;
    // The length is passed explicitly because the address contains zero bytes.
    dnssd_t* d = dnssd_init("n", 1, "\x02\x00\x00\x00\x00\x01", 6, &error);
    ASSERT_NE(d, nullptr);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(dnssd_register_raop(d, 35101), kDnssdServiceUnknown);
    // A lower bound, so this test takes at least 2500 ms to run.
    EXPECT_GE(std::chrono::steady_clock::now() - start, kRegisterPipeTimeout);

    start = std::chrono::steady_clock::now();
    dnssd_unregister_raop(d);
    dnssd_unregister_airplay(d);
    dnssd_destroy(d);  // the last object: "QUIT"
    // The bound covers all three withdrawals together; a single one waiting out its 1200 ms would
    // already break it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, kUnregisterPipeTimeout);
    EXPECT_FALSE(dnssd_pipe_send_quit(kDnssdPipeName));
    EXPECT_FALSE(dnssd_pipe_send_unregister_all(kDnssdPipeName));

    // A responder that has quit leaves no server behind either: the same.
    PipeRecorder quitting;
    ASSERT_TRUE(quitting.start());
    ASSERT_TRUE(dnssd_pipe_send_quit(kDnssdPipeName));
    ASSERT_EQ(quitting.take(1), (std::vector<std::string>{"QUIT\n"}));
    // Stopped only after "QUIT" has been received, so that the sends below meet a pipe that was
    // served before and no longer is.
    quitting.stop();
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(dnssd_pipe_send_unregister_all(kDnssdPipeName));
    EXPECT_FALSE(dnssd_pipe_send_quit(kDnssdPipeName));
    EXPECT_LT(std::chrono::steady_clock::now() - start, kUnregisterPipeTimeout);
}

TEST(AirplayIdentity, DeviceIdVectors) {
    // The rows cover a plain MAC, all bits set, upper-case input, single digits and empty text. In
    // the third row aa already has the wanted low bits and stays, while dd, ee and ff become 92,
    // b4 and ad.
    struct Case {
        const char* mac;
        const char* id;
    } cases[] = {
        {"00:11:22:33:44:55", "02:11:22:7c:1e:07"},
        {"ff:ff:ff:ff:ff:ff", "fe:ff:ff:b0:a5:ad"},
        {"AA:BB:CC:DD:EE:FF", "aa:bb:cc:92:b4:ad"},
        {"0:1:2:3:4:5", "02:01:02:4c:5e:57"},
        {"", "02:4f:5a:1c:9d:c5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(derive_device_id(c.mac), c.id) << c.mac;
    }
    // Unreadable text falls back to the hash form.
    EXPECT_EQ(derive_device_id("00:11:22").substr(0, 9), "02:4f:5a:");
    std::vector<char> bytes;
    parse_hw_addr("02:11:22:7c:1e:07", bytes);
    EXPECT_EQ(std::string(bytes.data(), bytes.size()), std::string("\x02\x11\x22\x7c\x1e\x07", 6));
}

TEST(AirplayIdentity, ServerNameCuts) {
    // The prefix takes 8 bytes. 60 letters make 68 bytes and are cut to 55 letters; after 54
    // letters the two-byte character would end at byte 64 and is dropped; after 53 it ends exactly
    // at 63 and stays. The row with the invalid byte is 69 bytes long, because only names over the
    // limit are walked, and it stops at that byte.
    struct Case {
        std::optional<std::string> computer;
        std::string expected;
    } cases[] = {
        {std::string("PC"), "Morvane-PC"},
        {std::string(60, 'a'), "Morvane-" + std::string(55, 'a')},
        {std::string(54, 'a') + "\xC3\xA4", "Morvane-" + std::string(54, 'a')},
        {std::string(53, 'a') + "\xC3\xA4", "Morvane-" + std::string(53, 'a') + "\xC3\xA4"},
        {std::string(50, 'a') + "\xff" + std::string(10, 'b'), "Morvane-" + std::string(50, 'a')},
        {std::nullopt, "Morvane"},
        {std::string(), "Morvane"},
    };
    for (const Case& c : cases) {
        // Preset so that the rows without a computer name can show that the name is left
        // untouched.
        std::string name = "Morvane";
        airplay_server_name_from(c.computer, name);
        EXPECT_EQ(name, c.expected);
        EXPECT_LE(name.size(), 63u);
    }
}

bool sh(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// Runs `fn` on a thread that has entered the network namespace `ns`.
template <typename Fn>
void inNamespace(const std::string& ns, Fn fn) {
    // setns with a network namespace moves only the calling thread, so the rest of the test
    // process stays where it was. A failed assertion in here leaves just the lambda: `fn` is
    // skipped and the failure recorded, but the caller carries on. The join keeps the captured
    // references valid.
    std::thread t([&] {
        int fd = open(("/var/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(setns(fd, CLONE_NEWNET), 0);
        close(fd);
        fn();
    });
    t.join();
}

TEST(AirplayIdentity, AdapterChoiceFollowsTheLanAddress) {
    // Namespace names are shared by the whole machine, so the process id keeps parallel runs
    // apart.
    const std::string tag = "ait" + std::to_string(getpid());
    const std::string a = tag + "a", b = tag + "b";
    if (!sh("ip netns add " + a + " 2>/dev/null")) {
        GTEST_FAIL() << "network namespaces cannot be created here";
    }
    // A failed ASSERT returns from the test early, so the removal sits in a destructor. It is set
    // up before the second namespace exists; deleting a missing one merely fails, and that result
    // is ignored.
    struct Cleanup {
        std::string a, b;
        ~Cleanup() {
            sh("ip netns del " + a + " 2>/dev/null");
            sh("ip netns del " + b + " 2>/dev/null");
        }
    } cleanup{a, b};
    // Gives an address byte from 1 to 250; process id 1234 gives 234 + 1 = 235.
    const std::string n = std::to_string(getpid() % 250 + 1);
    ASSERT_TRUE(sh("ip netns add " + b));
    // e1 must be created before e2: it then has the lower interface index and is the adapter that
    // the fallback is expected to return.
    ASSERT_TRUE(sh("ip link add e1 address 02:00:00:00:00:01 netns " + a +
                   " type veth peer name p1 netns " + b));
    ASSERT_TRUE(sh("ip link add e2 address 02:00:00:00:00:02 netns " + a +
                   " type veth peer name p2 netns " + b));
    ASSERT_TRUE(sh("ip -n " + a + " addr add 10.231." + n + ".1/24 dev e1"));
    ASSERT_TRUE(sh("ip -n " + a + " addr add 192.168.231.1/24 dev e2"));
    // e2 gets a second address outside 192.168., so the last case can show that the address range,
    // not the adapter, decides whether the lookup is used.
    ASSERT_TRUE(sh("ip -n " + a + " addr add 10.232." + n + ".1/24 dev e2"));
    for (const char* link : {"e1", "e2"}) {
        ASSERT_TRUE(sh("ip -n " + a + " link set " + link + " up"));
    }
    // A veth end has carrier only while its peer is up too, so the far ends must be raised as
    // well.
    for (const char* link : {"p1", "p2"}) {
        ASSERT_TRUE(sh("ip -n " + b + " link set " + link + " up"));
    }
    // The carrier of a new veth pair is reported with a delay; an adapter
    // counts only once it is running.
    auto running = [&](const char* link) {
        return sh("ip -n " + a + " -o link show dev " + link + " | grep -q 'state UP'");
    };
    // Polls for up to 100 x 50 ms, about 5 seconds of sleeping; the assertion below then tells
    // success from running out of tries.
    for (int i = 0; i < 100 && !(running("e1") && running("e2")); ++i) {
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(running("e1") && running("e2"));

    // Without a default route no LAN address is found, and the first adapter is taken with no
    // name. The second route yields e2's 192.168. address and so e2 itself. The third forces e2's
    // 10.232. address as source, yet e1's MAC is expected.
    struct Case {
        std::string route;  // default route of namespace a, or none
        std::string lan;
        std::string mac;
        std::string adapter;
    } cases[] = {
        {"", "", "02:00:00:00:00:01", ""},
        {"via 192.168.231.2 dev e2", "192.168.231.1", "02:00:00:00:00:02", "e2"},
        {"via 10.232." + n + ".2 dev e2 src 10.232." + n + ".1", "10.232." + n + ".1",
         "02:00:00:00:00:01", ""},
    };
    // The order of the cases matters: the first needs a namespace without a default route, and
    // each later route stays until it is replaced.
    for (int i = 0; i < 3; ++i) {
        if (!cases[i].route.empty()) {
            ASSERT_TRUE(sh("ip -n " + a + " route replace default " + cases[i].route));
        }
        inNamespace(a, [&] {
            const std::string lan = lan_ipv4_address();
            EXPECT_EQ(lan, cases[i].lan) << i;
            std::string adapter;
            EXPECT_EQ(choose_receiver_mac(lan, adapter), cases[i].mac) << i;
            EXPECT_EQ(adapter, cases[i].adapter) << i;
            std::string name;
            // Called directly, the lookup accepts an address of any range; the 192.168. condition
            // belongs to choose_receiver_mac.
            EXPECT_EQ(lan_adapter_for_ipv4("10.231." + n + ".1", name), "02:00:00:00:00:01");
            EXPECT_EQ(name, "e1");
            EXPECT_EQ(lan_adapter_for_ipv4("10.9.9.9", name), "");
        });
    }
}

}  // namespace
