// The timing client: sample arithmetic, wire conversions per mode, and on
// real loopback sockets which replies count and when a client is lost.

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "airplay/log/LibLog.h"
#include "airplay/net/SockUtils.h"
#include "airplay/ntp/RaopNtp.h"
#include "airplay/server/Raop.h"

namespace airplay {
namespace {

// Nanoseconds in a millisecond, signed because offsets can be negative.
constexpr int64_t kMs = 1000000;

TEST(AirplayNtp, SampleArithmetic) {
    raop_ntp_sample ring[8];
    // The value 2^36 ns, about 68.7 s, is far above the delays of 1 to 10 ms used below, so an
    // unfilled entry does not pass for the best sample.
    for (auto& s : ring) {
        s = {0, int64_t(1) << 36, 0};
    }
    int index = 0;
    // Sender times equal the request's transmit time; reply 10 ms later.
    int64_t t0 = 1000 * kMs;
    // The times are request sent, request received, reply sent and reply received, the outer two
    // on the local clock. The offset is ((t0 - t0) + (t0 - (t0 + 10 ms))) / 2 = -5 ms. The sample
    // lands in entry 1 because the index is advanced before the write.
    EXPECT_EQ(raop_ntp_add_sample(ring, &index, t0, t0, t0, t0 + 10 * kMs), -5 * kMs);
    EXPECT_EQ(ring[1].delay, 10 * kMs);
    EXPECT_EQ(index, 1);
    // Delays 5, 1, 3 ms: the 1 ms sample's offset wins even when oldest.
    for (auto& s : ring) {
        s = {0, int64_t(1) << 36, 0};
    }
    index = 0;
    raop_ntp_add_sample(ring, &index, 0, 100 * kMs, 100 * kMs, 5 * kMs);  // delay 5
    raop_ntp_add_sample(ring, &index, 0, 200 * kMs, 200 * kMs, 1 * kMs);  // delay 1
    // The three offsets are 97.5, 199.5 and 298.5 ms. The call returns 199.5 ms, from the sample
    // with the 1 ms delay, and not the offset of the sample just added.
    EXPECT_EQ(raop_ntp_add_sample(ring, &index, 0, 300 * kMs, 300 * kMs, 3 * kMs),
              (200 * kMs + 200 * kMs - 1 * kMs) / 2);
}

TEST(AirplayNtp, WireConversionPerMode) {
    // The upper 32 bits of a wire time hold whole seconds, the lower 32 the fraction.
    uint64_t wire = uint64_t(100) << 32;
    EXPECT_EQ(raop_ntp_wire_to_ns(wire, 0), 100 * 1000 * kMs);
    // With the NTP epoch, 100 s after 1900 lies before 1970, so the result has to be negative.
    EXPECT_EQ(raop_ntp_wire_to_ns(wire, kNtpEpochOffsetSeconds), (100 - 2208988800LL) * 1000 * kMs);
}

// A sender's timing port on loopback, driven by the test.
class TimingPeer {
public:
    TimingPeer() {
        // The client under test is told the port of this socket; the other one exists to send
        // replies from a wrong port.
        socket_ = sock_open_bound(&port_, false, true);
        other_ = sock_open_bound(&otherPort_, false, true);
    }
    ~TimingPeer() {
        close(socket_);
        close(other_);
    }
    // A copy would close the same descriptors a second time.
    TimingPeer(const TimingPeer&) = delete;
    TimingPeer& operator=(const TimingPeer&) = delete;
    TimingPeer(TimingPeer&&) = delete;
    TimingPeer& operator=(TimingPeer&&) = delete;

    // Waits for one request; false after the bound.
    bool receive(uint8_t request[32], sockaddr_in* from, int timeoutMs = 5000) {
        pollfd p{socket_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1) {
            return false;
        }
        // recvfrom reads this as the size of the address buffer, so it must be set before the
        // call.
        socklen_t length = sizeof *from;
        return recvfrom(socket_, request, 32, 0, reinterpret_cast<sockaddr*>(from), &length) == 32;
    }
    void reply(int from, const uint8_t request[32], const sockaddr_in& to, int64_t offsetNs,
               bool echo = true, size_t length = 32) {
        uint8_t answer[32] = {0x80, 0xd3, 0x00, 0x07};
        // The request's transmit time, bytes 24 to 31, returns as the reply's origin time in bytes
        // 8 to 15. This echo ties a reply to its request.
        memcpy(answer + 8, request + 24, 8);
        if (!echo) {
            // One flipped bit is enough to make the echo wrong.
            answer[15] ^= 1;
        }
        uint64_t now = static_cast<uint64_t>(static_cast<int64_t>(raop_ntp_now()) + offsetNs);
        // Equal receive and transmit times claim that the sender spent no time on the request, so
        // the whole round trip counts as delay.
        ntp_field_from_ns(answer, 16, now);
        ntp_field_from_ns(answer, 24, now);
        sendto(from, answer, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

    int socket_ = -1;
    int other_ = -1;
    uint16_t port_ = 0;
    uint16_t otherPort_ = 0;
};

std::atomic<int> lostCount{0};
std::atomic<int> lostTimeouts{0};
void onLost(void*, int32_t timeouts, bool) {
    // Stored before the count goes up, so a test that sees the new count also sees the matching
    // number of timeouts.
    lostTimeouts = timeouts;
    lostCount++;
}

raop_host_callbacks callbacksWithLost() {
    raop_host_callbacks cb{};
    cb.connection_lost = onLost;
    return cb;
}

TEST(AirplayNtp, OnlyTheSendersEchoingRepliesCount) {
    TimingPeer peer;
    liblog* log = liblog_create();
    liblog_set_level(log, 0);
    raop_host_callbacks cb = callbacksWithLost();
    raop_ntp* ntp = raop_ntp_init(log, &cb, "127.0.0.1", 4, peer.port_, kNtpModeNtp);
    ASSERT_NE(ntp, nullptr);
    uint16_t local = 0;
    raop_ntp_start(ntp, &local, 0);
    ASSERT_NE(local, 0);
    uint8_t request[32];
    sockaddr_in from{};
    ASSERT_TRUE(peer.receive(request, &from));
    EXPECT_EQ(request[0], 0x80);
    EXPECT_EQ(request[1], 0xd2);
    const int64_t offset = 250 * kMs;
    // From another port, without the echo, and too short: all ignored.
    peer.reply(peer.other_, request, from, 9000 * kMs);
    peer.reply(peer.socket_, request, from, 7000 * kMs, false);
    // Cut at 24 bytes, the reply ends just before its transmit time.
    peer.reply(peer.socket_, request, from, 5000 * kMs, true, 24);
    // The good reply goes last, so the bad ones are already queued when it arrives. A bad one that
    // was accepted would show as an offset of 5 to 9 s, far outside the 100 ms tolerance.
    peer.reply(peer.socket_, request, from, offset);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (raop_ntp_sample_count(ntp) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(raop_ntp_sample_count(ntp), 1);
    // The ignored replies claim offsets of seconds; the accepted one is
    // within half its round trip of the truth (loaded machines stretch it).
    EXPECT_NEAR(static_cast<double>(raop_ntp_offset(ntp)), static_cast<double>(offset),
                static_cast<double>(100 * kMs));
    uint64_t local0 = raop_ntp_remote_to_local(ntp, 10 * 1000 * kMs);
    // Going from remote to local time subtracts the offset: with about 250 ms, remote 10 s becomes
    // about 9.75 s.
    EXPECT_EQ(local0, static_cast<uint64_t>(10 * 1000 * kMs - raop_ntp_offset(ntp)));
    // Stop returns without waiting out the 3 s pause.
    auto before = std::chrono::steady_clock::now();
    raop_ntp_destroy(ntp);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    liblog_destroy(log);
}

TEST(AirplayNtp, SilentSenderIsReportedLostAtTheLimit) {
    TimingPeer peer;
    liblog* log = liblog_create();
    liblog_set_level(log, 0);
    raop_host_callbacks cb = callbacksWithLost();
    // The counter is shared by the tests in this file, so it must start again from zero.
    lostCount = 0;
    raop_ntp* ntp = raop_ntp_init(log, &cb, "127.0.0.1", 4, peer.port_, kNtpModeNtp);
    uint16_t local = 0;
    raop_ntp_start(ntp, &local, 2);
    uint8_t request[32];
    sockaddr_in from{};
    ASSERT_TRUE(peer.receive(request, &from));
    // Neither request is answered. The longer bound leaves room for the first wait to run out and
    // for the pause before the second request.
    ASSERT_TRUE(peer.receive(request, &from, 8000));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (lostCount == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(lostCount, 1);
    EXPECT_EQ(lostTimeouts, 2);
    // Checked right after the callback was seen, so the client must stop counting as running
    // before it reports the loss.
    EXPECT_FALSE(raop_ntp_is_running(ntp));
    raop_ntp_destroy(ntp);
    liblog_destroy(log);
}

TEST(AirplayNtp, InitRefusesBadAddresses) {
    raop_host_callbacks cb{};
    // The address length must fit the text: 16 does not suit an IPv4 address, a host name is not
    // looked up, and 5 is no address length. Each refusal must also work without a log.
    EXPECT_EQ(raop_ntp_init(nullptr, &cb, "127.0.0.1", 16, 1, 0), nullptr);
    EXPECT_EQ(raop_ntp_init(nullptr, &cb, "localhost", 4, 1, 0), nullptr);
    EXPECT_EQ(raop_ntp_init(nullptr, &cb, "127.0.0.1", 5, 1, 0), nullptr);
}

}  // namespace
}  // namespace airplay
