// The responder host on a real link: host in namespace A (computer name
// DESKTOP-AB12CD, MAC 00:1a:2b:3c:4d:5e), ordinary mDNS clients in namespace
// B. The services are registered by the AirPlay registration client, so the
// TXT records checked here are exactly the lines it writes.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "NetnsHarness.h"
#include "TestDnsDecoder.h"
#include "airplay/frontend/DnssdRegistration.h"
#include "platform/pipe/PipeClient.h"

namespace {

using namespace std::chrono_literals;
using mdnstest::DecodedMessage;
using mdnstest::HostRun;

// Given to the registration client once and expected back unchanged as the pk item of both TXT
// records.
const std::string kKey = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
const std::string kAirplayName = "Morvane-DESKTOP-AB12CD._airplay._tcp.local.";
// The prefix is the MAC of the adapter in namespace A, 00:1a:2b:3c:4d:5e, in upper case without
// colons. It is not the hardware address handed to the registration client, which appears only in
// deviceid.
const std::string kRaopName = "001A2B3C4D5E@Morvane-DESKTOP-AB12CD._raop._tcp.local.";
// Unlike the instance names, the host name has the computer name in lower case, followed by the
// last six MAC digits, here 3C4D5E.
const std::string kHost = "desktop-ab12cd-3C4D5E.local.";

// Each test gets its own pair of namespaces and its own host process. SetUp registers nothing: a
// test calls registerBoth() itself, after opening its listener where it has to see the
// announcements.
class MdnsNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test goes on without its
        // two namespaces.
        if (!ns_.ok()) {
            GTEST_FAIL() << "network namespaces cannot be created here (needs root and "
                            "iproute2); multicast is tested only between test namespaces";
        }
        host_ = std::make_unique<HostRun>(ns_.a(), mdnstest::binDir() + "/morvane_mdns",
                                          std::vector<std::string>{}, "DESKTOP-AB12CD");
        // The registration client talks to this pipe, so the server has to be reachable before a
        // test calls registerBoth().
        ASSERT_TRUE(platform::PipeClient::waitForServer(airplay::kDnssdPipeName, 10s))
            << host_->output();
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when host_ may still be null. registration_ is
        // set only once the host is up, so this one check covers both pointers.
        if (registration_ != nullptr) {
            airplay::dnssd_destroy(registration_);  // last object: "QUIT"
            EXPECT_EQ(host_->waitExit(10s), 0) << host_->output();
        }
    }
    // The order matters to the tests: with _raop first, one service is announced after the first
    // call and two after the second, which is what the count of nine announcements in the raw
    // socket test rests on.
    void registerBoth() {
        int error = -1;
        // These bytes come back as deviceid=02:11:22:7c:1e:07. They differ from the adapter's MAC
        // on purpose of the checks: a mix-up of the two sources would show in the names or in the
        // TXT record. The 22 below is the length of the name and the 6 the length of this array.
        const char hw[] = {0x02, 0x11, 0x22, 0x7c, 0x1e, 0x07};
        registration_ = airplay::dnssd_init("Morvane-DESKTOP-AB12CD", 22, hw, 6, &error);
        ASSERT_NE(registration_, nullptr);
        // The key has to be set before the two registrations, because their TXT lines already
        // contain it.
        airplay::dnssd_set_public_key(registration_, kKey.c_str());
        ASSERT_EQ(airplay::dnssd_register_raop(registration_, 35101), 0);
        ASSERT_EQ(airplay::dnssd_register_airplay(registration_, 35101), 0);
    }

    // The host process is destroyed before the namespaces it runs in, and the runtime directory
    // goes last, since destruction runs against the order of declaration.
    mdnstest::PrivateRuntimeDir runtime_;
    mdnstest::NamespacePair ns_;
    std::unique_ptr<HostRun> host_;
    airplay::dnssd_t* registration_ = nullptr;
};

// Polls a file until it holds `needle`, at most `limit`.
bool waitForText(HostRun& run, const std::string& needle, std::chrono::milliseconds limit) {
    // The steady clock keeps the limit independent of changes to the system time. The whole output
    // is searched on each round, so text that arrives in pieces is still found. A return of false
    // means only that the limit passed.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (run.output().find(needle) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

TEST_F(MdnsNetwork, ZeroconfResolvesBothServicesAndSeesTheGoodbyes) {
    registerBoth();
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char trigger[] = "/tmp/mdnstest-trigger-XXXXXX";
    ASSERT_NE(mkdtemp(trigger), nullptr);
    // Only the path is fixed here. The file does not exist until the test creates it further down,
    // just before it withdraws the services.
    const std::string triggerFile = std::string(trigger) + "/go";
    HostRun client(ns_.b(), "/usr/bin/python3",
                   {std::string(MDNS_TEST_SOURCE_DIR) + "/zeroconf_client.py", "25", triggerFile,
                    "_airplay._tcp.local.", "_raop._tcp.local."});
    // The output is copied once after the first event has appeared, and both services are looked
    // for in that one copy.
    ASSERT_TRUE(waitForText(client, "\"event\"", 25s)) << client.output();
    const std::string out = client.output();
    EXPECT_NE(out.find("\"event\": \"resolved\""), std::string::npos) << out;

    // The strings are compared as one JSON list, so their order counts as well as their content. A
    // new, missing or moved TXT item breaks this test and the avahi test alike.
    const std::string airplayTxt =
        "[\"deviceid=02:11:22:7c:1e:07\", \"features=0x527FFFF6,0x0E\", \"flags=0x4\", "
        "\"model=AppleTV3,2\", \"pk=" +
        kKey + "\", \"pi=2e388006-13ba-4041-9a67-25dd4a43d536\", \"srcvers=220.68\", \"vv=2\"]";
    const std::string raopTxt =
        "[\"cn=0,1,3\", \"da=true\", \"et=0,3,5\", \"ft=0x527FFFF6,0x0E\", \"md=0,1,2\", "
        "\"am=AppleTV3,2\", \"pk=" +
        kKey + "\", \"sf=0x4\", \"tp=UDP\", \"vn=65537\", \"vs=220.68\", \"vv=2\", \"pw=false\"]";
    // The text stops at the opening bracket of the IPv6 list because the adapter can have further
    // addresses, such as a link-local one, in any position. The address that must be there is
    // looked for separately below.
    const std::string common = "\"server\": \"" + kHost + "\", \"port\": 35101, \"ipv4\": [\"" +
                               ns_.addressA() + "\"], \"ipv6\": [";
    EXPECT_NE(out.find("\"name\": \"" + kAirplayName + "\", " + common), std::string::npos) << out;
    EXPECT_NE(out.find("\"name\": \"" + kRaopName + "\", " + common), std::string::npos) << out;
    EXPECT_NE(out.find("\"" + ns_.address6A() + "\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"txt\": " + airplayTxt), std::string::npos) << out;
    EXPECT_NE(out.find("\"txt\": " + raopTxt), std::string::npos) << out;

    // Withdraw: goodbyes with TTL 0 are seen as removals.
    { std::ofstream(triggerFile) << "go"; }
    // This one call is expected to withdraw both services: the checks below want a removal for the
    // _airplay name as well as for _raop.
    airplay::dnssd_unregister_raop(registration_);
    // Waiting for the client to end makes its output complete before the removals are looked for.
    EXPECT_EQ(client.waitExit(30s), 0) << client.output();
    const std::string after = client.output();
    EXPECT_NE(after.find("{\"event\": \"removed\", \"name\": \"" + kAirplayName + "\"}"),
              std::string::npos)
        << after;
    EXPECT_NE(after.find("{\"event\": \"removed\", \"name\": \"" + kRaopName + "\"}"),
              std::string::npos)
        << after;
    std::filesystem::remove_all(trigger);
}

// The TXT strings of the two services as the registration client writes them.
std::vector<std::string> airplayTxtStrings() {
    return {"deviceid=02:11:22:7c:1e:07",
            "features=0x527FFFF6,0x0E",
            "flags=0x4",
            "model=AppleTV3,2",
            "pk=" + kKey,
            "pi=2e388006-13ba-4041-9a67-25dd4a43d536",
            "srcvers=220.68",
            "vv=2"};
}

// The order is that of the wire, which avahiTxt() turns round. The same strings stand in the JSON
// text of the zeroconf test, so a change to the registration client touches both places.
std::vector<std::string> raopTxtStrings() {
    return {"cn=0,1,3",   "da=true", "et=0,3,5", "ft=0x527FFFF6,0x0E", "md=0,1,2",  "am=AppleTV3,2",
            "pk=" + kKey, "sf=0x4",  "tp=UDP",   "vn=65537",           "vs=220.68", "vv=2",
            "pw=false"};
}

// avahi-browse's parsable form of a TXT record: every string quoted, in the
// reverse of the wire order, separated by blanks.
std::string avahiTxt(const std::vector<std::string>& strings) {
    // For {"a=1", "b=2"} the result is "b=2" "a=1", with the quotes. The first string added gets
    // no blank before it, which is what the test for an empty result decides. An empty list gives
    // an empty string.
    std::string out;
    for (auto it = strings.rbegin(); it != strings.rend(); ++it) {
        out += (out.empty() ? "\"" : " \"") + *it + "\"";
    }
    return out;
}

TEST_F(MdnsNetwork, AvahiResolvesBothServices) {
    registerBoth();
    HostRun browser(ns_.b(), "/bin/sh",
                    {std::string(MDNS_TEST_SOURCE_DIR) + "/avahi_browse.sh", "10", "_airplay._tcp",
                     "_raop._tcp"});
    const int status = browser.waitExit(60s);
    // The script's status 77 is kept apart from its other failures to give a clearer message. It
    // still fails the test and does not skip it.
    if (status == 77) {
        GTEST_FAIL() << "avahi cannot run here: " << browser.output();
    }
    ASSERT_EQ(status, 0) << browser.output();
    const std::string out = browser.output();
    // avahi prints the host without the final dot, so the last character of kHost is cut:
    // "desktop-ab12cd-3C4D5E.local".
    const std::string tail =
        ";local;" + kHost.substr(0, kHost.size() - 1) + ";" + ns_.addressA() + ";35101;";
    // A line starting with '=' is a resolved service, and vb is the interface in namespace B. The
    // line end at the close of the pattern matters: without it, extra TXT strings behind the
    // expected ones would go unnoticed.
    EXPECT_NE(out.find("=;vb;IPv4;Morvane-DESKTOP-AB12CD;_airplay._tcp" + tail +
                       avahiTxt(airplayTxtStrings()) + "\n"),
              std::string::npos)
        << out;
    // avahi writes the '@' of the instance name as \064.
    EXPECT_NE(out.find("=;vb;IPv4;001A2B3C4D5E\\064Morvane-DESKTOP-AB12CD;_raop._tcp" + tail +
                       avahiTxt(raopTxtStrings()) + "\n"),
              std::string::npos)
        << out;
}

// A raw mDNS socket in namespace B: sends questions, reads every response.
class RawPeer {
public:
    RawPeer(const std::string& ns, const std::string& ownAddress) {
        // The socket belongs to the namespace it was created in for its whole life, so the test
        // process itself can use it without running in namespace B.
        fd_ = mdnstest::NamespacePair::socketIn(ns, AF_INET, SOCK_DGRAM);
        int one = 1;
        // Both options let the socket share port 5353 with other mDNS programs, and they have to
        // be set before bind() to have that effect.
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        setsockopt(fd_, SOL_SOCKET, SO_REUSEPORT, &one, sizeof(one));
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = htons(5353);
        ok_ = bind(fd_, reinterpret_cast<sockaddr*>(&any), sizeof(any)) == 0;
        // The interface index stays 0, so the kernel picks the interface for the group by
        // ownAddress.
        ip_mreqn group{};
        inet_pton(AF_INET, "224.0.0.251", &group.imr_multiaddr);
        inet_pton(AF_INET, ownAddress.c_str(), &group.imr_address);
        ok_ = ok_ && setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof(group)) == 0;
        // Joining a group governs only what is received. Outgoing multicast needs its own choice
        // of interface, again made by address.
        in_addr out{};
        inet_pton(AF_INET, ownAddress.c_str(), &out);
        setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof(out));
        // With loopback off, the peer's questions are not delivered back to sockets on its own
        // side, this one included.
        int loop = 0;
        setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof(loop));
    }
    ~RawPeer() { close(fd_); }
    bool ok() const { return ok_ && fd_ >= 0; }
    // The message leaves from port 5353, to which the constructor bound the socket. In mDNS that
    // marks a full participant whose answers go to the group; a question from another port would
    // count as a one-shot query and be answered by unicast.
    void send(const std::vector<uint8_t>& m) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(5353);
        inet_pton(AF_INET, "224.0.0.251", &to.sin_addr);
        sendto(fd_, m.data(), m.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }
    // The next response, or nothing within `limit`.
    std::optional<DecodedMessage> next(std::chrono::milliseconds limit) {
        // Each wait lasts at most 50 ms, so the limit is checked again even when nothing arrives.
        // Queries and datagrams that cannot be decoded are passed over without ending the wait,
        // and each response is handed out once, in order of arrival.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd pfd{fd_, POLLIN, 0};
            if (poll(&pfd, 1, 50) <= 0) {
                continue;
            }
            // Larger than the 2048 bytes the message writer allows, so a response is not cut short
            // here.
            std::vector<uint8_t> buf(4096);
            ssize_t n = recv(fd_, buf.data(), buf.size(), 0);
            if (n <= 0) {
                continue;
            }
            buf.resize(static_cast<std::size_t>(n));
            auto d = mdnstest::decodeResponse(buf);
            // 0x8000 is the bit that marks a DNS message as a response.
            if (d && (d->flags & 0x8000) != 0) {
                return d;
            }
        }
        return std::nullopt;
    }

private:
    int fd_ = -1;
    bool ok_ = false;
};

TEST_F(MdnsNetwork, RawQuestionsGetExactlyTheirAnswers) {
    // The peer has to join the group before anything is registered. Otherwise the first
    // announcements would be missed and the count below would not come out.
    RawPeer peer(ns_.b(), ns_.addressB());
    ASSERT_TRUE(peer.ok());
    registerBoth();
    // Announcements on the IPv4 link: 3 after the first REGISTER (one
    // service), 6 after the second (both).
    for (int i = 0; i < 9; ++i) {
        auto m = peer.next(5s);
        ASSERT_TRUE(m) << "announcement " << i;
        // Each announcement carries one record as its answer and the address record as the only
        // additional one. A service takes three such messages: PTR, SRV and TXT.
        EXPECT_EQ(m->counts[1], 1);
        ASSERT_EQ(m->additional.size(), 1u);
        EXPECT_EQ(m->additional[0].type, 1);
        EXPECT_EQ(m->additional[0].address, ns_.addressA());
        EXPECT_EQ(m->additional[0].ttl, 120u);
    }
    const std::string airplayType = "_airplay._tcp.local.";
    // Questions in one go; the responder takes them in order, so answers to
    // the first two (which must get none) would come first.
    peer.send(mdnstest::buildQuery("_AIRPLAY._tcp.local.", 12));
    // Type 12 is PTR. The enumeration of service types gets no answer from this responder, and
    // neither does the upper-case type before it, since types are matched exactly.
    peer.send(mdnstest::buildQuery("_services._dns-sd._udp.local.", 12));
    peer.send(mdnstest::buildQuery(airplayType, 12, 0x8001));  // unicast bit: multicast answer
    // The types asked for from here on are 1 for A, 16 for TXT and 255 for ANY. The answers are
    // read below in this same order.
    peer.send(mdnstest::buildQuery(kHost, 1));
    peer.send(mdnstest::buildQuery(kAirplayName, 16));
    peer.send(mdnstest::buildQuery(kAirplayName, 255));

    auto ptr = peer.next(5s);
    ASSERT_TRUE(ptr);
    EXPECT_EQ(ptr->id, 0);
    // 0x8400 is the response bit together with the authoritative bit.
    EXPECT_EQ(ptr->flags, 0x8400);
    // The counts are questions, answers, authority and additional records. The question is not
    // repeated in the response, and the three additional records are SRV, A and TXT.
    EXPECT_EQ(std::vector<int>(ptr->counts, ptr->counts + 4), (std::vector<int>{0, 1, 0, 3}));
    EXPECT_EQ(ptr->answers[0].type, 12);
    EXPECT_EQ(ptr->answers[0].target, kAirplayName);
    ASSERT_EQ(ptr->additional.size(), 3u);
    EXPECT_EQ(ptr->additional[0].type, 33);
    EXPECT_EQ(ptr->additional[0].port, 35101);
    EXPECT_EQ(ptr->additional[0].target, kHost);
    EXPECT_EQ(ptr->additional[1].address, ns_.addressA());
    EXPECT_EQ(ptr->additional[2].txt.size(), 8u);

    // The host name is answered once for each service that points to it, so two equal messages
    // have to be taken off the socket before the TXT answer is reached.
    for (int i = 0; i < 2; ++i) {  // one per registered service
        auto a = peer.next(5s);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->answers[0].type, 1);
        EXPECT_EQ(a->answers[0].name, kHost);
        EXPECT_EQ(a->answers[0].address, ns_.addressA());
        EXPECT_EQ(a->answers[0].ttl, 120u);
    }
    auto txt = peer.next(5s);
    ASSERT_TRUE(txt);
    EXPECT_EQ(txt->answers[0].type, 16);
    EXPECT_TRUE(txt->additional.empty());
    EXPECT_EQ(txt->answers[0].txt.front(), "deviceid=02:11:22:7c:1e:07");
    auto any = peer.next(5s);
    ASSERT_TRUE(any);
    EXPECT_EQ(any->answers[0].type, 33) << "ANY for the instance: SRV, no TXT";
    ASSERT_EQ(any->additional.size(), 1u);
    EXPECT_EQ(any->additional[0].type, 1);

    // Goodbyes: per service PTR and SRV with TTL 0, the address record too.
    ASSERT_TRUE(airplay::dnssd_pipe_send_unregister_all(airplay::kDnssdPipeName));
    // Two services with a PTR and an SRV message each make four; the TXT record gets no goodbye.
    // The command went straight to the pipe, past the registration object, so TearDown still
    // destroys that object and ends the host with it.
    for (int i = 0; i < 4; ++i) {
        auto bye = peer.next(5s);
        ASSERT_TRUE(bye) << "goodbye " << i;
        EXPECT_EQ(bye->answers[0].type, i % 2 == 0 ? 12 : 33);
        EXPECT_EQ(bye->answers[0].ttl, 0u);
        EXPECT_EQ(bye->additional[0].ttl, 0u);
    }
}

// On IPv6 every socket sends from its own address: the AAAA record a message
// carries names the address the message came from.
TEST_F(MdnsNetwork, Ipv6MessagesComeFromTheAddressTheyName) {
    const int fd = mdnstest::NamespacePair::socketIn(ns_.b(), AF_INET6, SOCK_DGRAM);
    ASSERT_GE(fd, 0);
    // The ASSERT macros return from the test at once, so the socket is closed by a destructor and
    // not by a call at the end.
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    int one = 1;
    // Keeps this socket to IPv6, so that IPv4 traffic on port 5353 does not reach it with mapped
    // source addresses.
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof(one));
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof(one));
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    any.sin6_port = htons(5353);
    any.sin6_addr = in6addr_any;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof(any)), 0);
    ifreq ifr{};
    // The structure starts zeroed and at most IFNAMSIZ - 1 bytes are copied, so the name stays
    // terminated.
    std::strncpy(ifr.ifr_name, "vb", IFNAMSIZ - 1);
    ASSERT_EQ(ioctl(fd, SIOCGIFINDEX, &ifr), 0);  // resolved in namespace B
    // ff02::fb is a link-local group. The address alone does not say which link is meant, so the
    // join needs the interface index.
    ipv6_mreq group{};
    inet_pton(AF_INET6, "ff02::fb", &group.ipv6mr_multiaddr);
    group.ipv6mr_interface = static_cast<unsigned>(ifr.ifr_ifindex);
    ASSERT_EQ(setsockopt(fd, IPPROTO_IPV6, IPV6_JOIN_GROUP, &group, sizeof(group)), 0);

    registerBoth();  // announcements carry the AAAA record of each socket

    // Reading goes on until a message names the global address, or for 5 seconds. AAAA records
    // seen on the way, such as those with a link-local address, are checked against their source
    // too.
    bool sawGlobal = false;
    int checked = 0;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!sawGlobal && std::chrono::steady_clock::now() < deadline) {
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, 50) <= 0) {
            continue;
        }
        std::vector<uint8_t> buf(4096);
        sockaddr_in6 from{};
        socklen_t fromLength = sizeof(from);
        ssize_t n = recvfrom(fd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from),
                             &fromLength);
        if (n <= 0) {
            continue;
        }
        buf.resize(static_cast<std::size_t>(n));
        auto m = mdnstest::decodeResponse(buf);
        if (!m || (m->flags & 0x8000) == 0) {
            continue;
        }
        // The source is turned into text by inet_ntop, without the interface scope, so that it can
        // be compared with the address text of the decoded record.
        char source[INET6_ADDRSTRLEN] = {};
        inet_ntop(AF_INET6, &from.sin6_addr, source, sizeof(source));
        // Both sections go into one list because the AAAA record is an additional record in
        // announcements but the answer itself when the host name is asked for.
        std::vector<mdnstest::DecodedRecord> records = m->answers;
        records.insert(records.end(), m->additional.begin(), m->additional.end());
        for (const auto& r : records) {
            if (r.type == 28) {
                EXPECT_EQ(r.address, source) << "AAAA record and source differ";
                // A message from a link-local address does not set the flag, so the test cannot
                // pass on those alone.
                sawGlobal = sawGlobal || r.address == ns_.address6A();
                ++checked;
            }
        }
    }
    EXPECT_TRUE(sawGlobal) << "no message from " << ns_.address6A();
    EXPECT_GT(checked, 0);
}

}  // namespace
