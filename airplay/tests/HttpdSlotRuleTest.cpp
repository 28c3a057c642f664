// The server port's slot rule with a made-up clock: what a waiting client's
// bytes amount to, which slot a waiting client takes, in which order waiting
// clients are offered slots, and who gives way when the waiting list is full.

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "airplay/server/HttpdSlotRule.h"

namespace airplay {
namespace {

using namespace std::chrono_literals;

// Starting 1000 s after the clock's zero leaves room to subtract the ages below, 60 s at most,
// without reaching times before zero. As the time is fixed, an age such as 4s - 1ms is exact and
// does not depend on how fast the test runs.
const HttpdClock::time_point kNow = HttpdClock::time_point{} + 1000s;
// The table of slots brackets both limits: an idle time of 100 ms is too short to lose the slot
// and 1 s is enough, while a request of 4 s - 1 ms stays and one of exactly 4 s counts as overdue.
const HttpdSlotTimes kTimes{250ms, 4s};
const std::string kPhone = std::string("\xc0\xa8\x01\x14", 4);  // 192.168.1.20
const std::string kHost = std::string("\xc0\xa8\x01\x63", 4);   // 192.168.1.99

TEST(HttpdSlotRule, ReadinessOfTheBytesAWaitingClientSent) {
    const std::string info = "GET /info RTSP/1.0\r\nCSeq: 1\r\n\r\n";
    // The head announces a body of 32 bytes, so the cases below add 31 bytes to stay one short and
    // 32 to complete it.
    const std::string post = "POST /pair-setup RTSP/1.0\r\nCSeq: 2\r\nContent-Length: 32\r\n\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        WaitingReadiness expected;
    } cases[] = {
        {"nothing", "", WaitingReadiness::Silent},
        {"one byte", "G", WaitingReadiness::Partial},
        {"the request line", "GET /info RTSP/1.0\r\n", WaitingReadiness::Partial},
        {"headers without the blank line", "GET /info RTSP/1.0\r\nCSeq: 1\r\n",
         WaitingReadiness::Partial},
        {"a whole request", info, WaitingReadiness::Whole},
        {"a whole request and the start of the next", info + "OPTIONS * RT",
         WaitingReadiness::Whole},
        {"a head whose body is still coming", post + std::string(31, 'p'),
         WaitingReadiness::Partial},
        {"a head and its whole body", post + std::string(32, 'p'), WaitingReadiness::Whole},
        {"bytes the parser refuses", std::string("\x16\x03\x01\x00\xa5", 5),
         WaitingReadiness::Whole},
        {"an answer to a request of ours", "HTTP/1.1 200 OK\r\n", WaitingReadiness::Whole},
        {"a full peek without a whole request",
         "GET /info RTSP/1.0\r\nX-Pad: " + std::string(kHttpdReadinessPeekBytes, 'a'),
         WaitingReadiness::Whole},
    };
    for (const Case& c : cases) {
        // The cut mimics a peek of limited size. The last case is longer than the limit by its
        // request line and header name, so exactly the limit is passed on, with no blank line in
        // it.
        const size_t length = std::min(c.bytes.size(), kHttpdReadinessPeekBytes);
        // Whole means that waiting for more bytes would not help, not that the request is valid:
        // refused bytes, a response line and a full peek count as Whole too.
        EXPECT_EQ(httpd_readiness_of(c.bytes.data(), length), c.expected) << c.name;
    }
}

// Slot builders for the tables below.
HttpdSlotView requestSince(HttpdClock::duration age, const std::string& peer = kHost) {
    // The last activity is fixed at 1 s ago, which would be long enough for an idle connection to
    // lose its slot. A request under way must therefore be judged by its start and not by its
    // silence.
    HttpdSlotView slot;
    slot.inUse = true;
    slot.requestUnderWay = true;
    slot.requestStarted = kNow - age;
    slot.lastActivity = kNow - 1s;
    slot.peer = peer;
    return slot;
}
HttpdSlotView idleSince(HttpdClock::duration idle, const std::string& peer = kHost) {
    HttpdSlotView slot;
    slot.inUse = true;
    slot.lastActivity = kNow - idle;
    slot.peer = peer;
    return slot;
}
// The slot is taken by value, so the mark goes on a copy. Held slots stay even when far past a
// limit, as the cases of 30 s and 60 s check.
HttpdSlotView heldBy(HttpdSlotView slot) {
    slot.held = true;
    return slot;
}
std::vector<HttpdSlotView> twelve(const HttpdSlotView& slot) {
    return std::vector<HttpdSlotView>(12, slot);
}
// The table is copied, so calls can be nested to change several slots while the shared base stays
// as it was. The index must be below the size, since the access is unchecked.
std::vector<HttpdSlotView> with(std::vector<HttpdSlotView> slots, size_t index,
                                const HttpdSlotView& slot) {
    slots[index] = slot;
    return slots;
}

TEST(HttpdSlotRule, WhichSlotAWaitingClientTakes) {
    // At 2 s these requests are under the 4 s limit and no slot is free, so a slot can be had only
    // through what a case replaces.
    const auto dripping = twelve(requestSince(2s));
    struct Case {
        const char* name;
        std::vector<HttpdSlotView> slots;
        // An index into slots, or -1 when nobody gives way.
        int partial;  // slot for a client with part of a request
        int whole;    // slot for a client with its whole request
    } cases[] = {
        {"a free slot", with(dripping, 5, HttpdSlotView{}), 5, 5},
        {"every request young", dripping, -1, -1},
        {"a request just short of overdue", with(dripping, 3, requestSince(4s - 1ms)), -1, -1},
        {"an overdue request gives way to a whole one only", with(dripping, 3, requestSince(4s)),
         -1, 3},
        {"the oldest overdue request gives way",
         with(with(dripping, 2, requestSince(5s)), 9, requestSince(7s)), -1, 9},
        {"the overdue request of the peer holding most slots gives way",
         with(with(twelve(requestSince(5s)), 0, requestSince(20s, kPhone)), 1,
              requestSince(1s, kPhone)),
         -1, 2},
        {"an overdue request that is held stays", with(dripping, 4, heldBy(requestSince(30s))), -1,
         -1},
        {"an idle connection gives way before an overdue request",
         with(with(dripping, 1, requestSince(9s)), 7, idleSince(1s)), 7, 7},
        {"the longest idle connection gives way",
         with(with(dripping, 1, idleSince(1s)), 8, idleSince(3s)), 8, 8},
        {"a connection idle for a moment only stays", with(dripping, 6, idleSince(100ms)), -1, -1},
        {"an idle connection that is held stays", with(dripping, 6, heldBy(idleSince(60s))), -1,
         -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(httpd_slot_for_waiting(c.slots, WaitingReadiness::Partial, kNow, kTimes),
                  c.partial)
            << c.name;
        // A whole request may also push out an overdue one. When the host holds ten slots at 5 s
        // and the phone two, one of them at 20 s, the host loses slot 2: the number of slots a
        // peer holds counts before age, and among equal ages the lowest index goes.
        EXPECT_EQ(httpd_slot_for_waiting(c.slots, WaitingReadiness::Whole, kNow, kTimes), c.whole)
            << c.name;
        // This holds for the case with a free slot as well.
        EXPECT_EQ(httpd_slot_for_waiting(c.slots, WaitingReadiness::Silent, kNow, kTimes), -1)
            << c.name << ": a client that sent nothing never takes a slot";
    }
}

TEST(HttpdSlotRule, OrderInWhichWaitingClientsAreOfferedSlots) {
    // Eleven slots of one host, one of the phone.
    const auto slots = with(twelve(requestSince(1s, kHost)), 0, requestSince(1s, kPhone));
    const std::string other = std::string("\xc0\xa8\x01\x07", 4);
    const std::vector<HttpdWaitingView> waiting = {
        {WaitingReadiness::Partial, kNow - 9s, kHost},    // 0
        {WaitingReadiness::Silent, kNow - 9s, kHost},     // 1: not offered
        {WaitingReadiness::Whole, kNow - 1s, kHost},      // 2
        {WaitingReadiness::Partial, kNow - 2s, other},    // 3: its peer holds no slot
        {WaitingReadiness::Whole, kNow - 3s, kHost},      // 4: older than 2
        {WaitingReadiness::Whole, kNow - 1s, kPhone},     // 5: its peer holds fewer slots
        {WaitingReadiness::Partial, kNow - 20s, kPhone},  // 6
    };
    // Readiness counts first, then how few slots the peer holds, then age. Of the whole requests,
    // 5 leads because the phone holds one slot against eleven, then 4 at 3 s goes before 2 at 1 s.
    // Of the partial ones, the peers hold 0, 1 and 11 slots, giving 3, 6, 0, although 6 has waited
    // far longer than 3. The silent client is left out, so the result is shorter than the input.
    EXPECT_EQ(httpd_waiting_order(waiting, slots), (std::vector<size_t>{5, 4, 2, 3, 6, 0}));
}

TEST(HttpdSlotRule, WhoGivesWayWhenTheWaitingListIsFull) {
    struct Case {
        const char* name;
        std::vector<HttpdWaitingView> waiting;
        size_t expected;
    } cases[] = {
        {"a silent client before one with part of a request",
         {{WaitingReadiness::Partial, kNow - 9s, kHost},
          {WaitingReadiness::Silent, kNow - 1s, kHost},
          {WaitingReadiness::Whole, kNow - 20s, kHost}},
         1},
        {"part of a request before a whole one",
         {{WaitingReadiness::Whole, kNow - 9s, kHost},
          {WaitingReadiness::Partial, kNow - 1s, kHost}},
         1},
        {"the peer with most waiting clients gives way",
         {{WaitingReadiness::Partial, kNow - 9s, kPhone},
          {WaitingReadiness::Partial, kNow - 2s, kHost},
          {WaitingReadiness::Partial, kNow - 1s, kHost}},
         1},
        {"the oldest of its kind and peer",
         {{WaitingReadiness::Silent, kNow - 1s, kHost},
          {WaitingReadiness::Silent, kNow - 3s, kHost},
          {WaitingReadiness::Silent, kNow - 2s, kHost}},
         1},
    };
    for (const Case& c : cases) {
        // Age decides last: a silent client of 1 s goes before a whole request of 20 s, and the
        // host with two waiting clients loses its older one, at 2 s, although the phone's single
        // client has waited 9 s.
        EXPECT_EQ(httpd_waiting_to_drop(c.waiting), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace airplay
