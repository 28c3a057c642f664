// The PC's answers of the iPhone cable protocol, byte for byte against the
// protocol's tables, with a clock the test moves.

#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "receivers/qtcapture/AppleCableProtocol.h"
#include "receivers/qtcapture/QtMessages.h"
#include "receivers/qtcapture/testing/DeviceMessages.h"
#include "receivers/qtcapture/tests/GoldenPackets.h"

namespace {

using namespace receivers::qtcapture;
namespace device = receivers::qtcapture::device;
using Bytes = std::vector<std::uint8_t>;

// Runs the protocol against a recorded output and a hand-moved clock. The three values its
// callbacks use are declared before the protocol because members are initialised in that order,
// and the time test shows that the start time is read during construction.
class AppleCableProtocolTest : public ::testing::Test {
protected:
    std::vector<Bytes> sent;
    std::uint64_t nowNs = 1000;
    bool writesSucceed = true;
    AppleCableProtocol protocol{[this](std::span<const std::uint8_t> packet) {
                                    // The packet is recorded before the result is returned, so a
                                    // failed write still counts in `sent`.
                                    sent.emplace_back(packet.begin(), packet.end());
                                    return writesSucceed;
                                },
                                [this] { return nowNs; }};
    NullSampleBufferSink sink;

    // Hands a whole packet (length word and all) to the protocol.
    bool feed(const Bytes& packet) {
        // handlePacket() takes the body from the tag on. The packet must have at least the 4 bytes
        // cut off here.
        return protocol.handlePacket(std::span<const std::uint8_t>(packet).subspan(4), sink);
    }
    // The time is in units of 1/48000 s, so 24000 is half a second. It goes in front of the
    // samples so that it is known when they are delivered.
    Bytes eat(std::int64_t ptsValue) {
        return device::asynPacket(
            3, tag::kEat,
            device::sampleBuffer({device::optsRecord(MediaTime{ptsValue, 48000, 1, 0}),
                                  device::audioSampleData(Bytes(16))}));
    }
};

TEST_F(AppleCableProtocolTest, RequestsAreAnsweredByteForByte) {
    // Eight different bytes, so a swapped or shortened correlation id shows in the comparison.
    constexpr std::uint64_t kQ = 0x1122334455667788;
    struct Case {
        const char* what;
        Bytes request;
        std::vector<Bytes> replies;
    };
    // The rows share one protocol and depend on their order. The "cvrp" reply is 0x1000AF while no
    // "cwpa" has come and 0x5000 + 0x1000AF afterwards; the skew row needs to run before any
    // audio; the "time" row expects 0 because the clock has not moved since "clok". The "clok"
    // reply is the request's clock plus 0x10000: 0x7000 gives 0x17000.
    const Case cases[] = {
        {"ping", Bytes{16, 0, 0, 0, 'g', 'n', 'i', 'p', 9, 9, 9, 9, 9, 9, 9, 9}, {golden::ping()}},
        {"go!", device::syncPacket(tag::kGo, 5, kQ), {golden::reply24(kQ)}},
        {"afmt", device::syncPacket(tag::kAfmt, 5, kQ, Bytes(40, 1)), {golden::replyAfmt(kQ)}},
        {"stop", device::syncPacket(tag::kStop, 5, kQ), {golden::reply24(kQ)}},
        {"skew without audio",
         device::syncPacket(tag::kSkew, 5, kQ),
         {golden::replySkew(kQ, 48000.0)}},
        {"cvrp before any cwpa",
         device::syncPacketWith(tag::kCvrp, 5, kQ, 0xABCD),
         {golden::need(0xABCD), golden::reply28(kQ, 0x1000AF)}},
        {"cwpa",
         device::syncPacketWith(tag::kCwpa, 5, kQ, 0x5000),
         {golden::hpd1(), golden::reply28(kQ, 0x5000 + 1000), golden::hpd1(),
          golden::hpa1(0x5000)}},
        {"cvrp after cwpa",
         device::syncPacketWith(tag::kCvrp, 5, kQ, 0xABCD),
         {golden::need(0xABCD), golden::reply28(kQ, 0x5000 + 0x1000AF)}},
        {"clok", device::syncPacket(tag::kClok, 0x7000, kQ), {golden::reply28(kQ, 0x17000)}},
        {"time right after clok",
         device::syncPacket(tag::kTime, 5, kQ),
         {golden::replyTime(kQ, 0)}},
        {"unknown sync subtype", device::syncPacket(fourcc("abcd"), 5, kQ), {}},
        {"unknown asyn subtype", device::asynPacket(5, fourcc("abcd"), Bytes(8)), {}},
    };
    for (const Case& c : cases) {
        sent.clear();
        // Unknown subtypes also return true: they get no answer, but they are not a failure.
        EXPECT_TRUE(feed(c.request)) << c.what;
        EXPECT_EQ(sent, c.replies) << c.what;
    }
    EXPECT_EQ(protocol.localAudioClockRef(), 0x5000u + 1000);
    EXPECT_EQ(protocol.timeClockRef(), 0x17000u);
}

// With no "clok" yet, time runs from construction: 5000 - 1000 = 4000. A "clok" restarts it at the
// current 5000, so 2500 later the answer is 2500. The request's clock reference plays no part in
// it.
TEST_F(AppleCableProtocolTest, TimeCountsFromClokOrFromConstruction) {
    nowNs = 5000;
    feed(device::syncPacket(tag::kTime, 0, 1));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], golden::replyTime(1, 4000));  // clock started at 1000
    sent.clear();
    feed(device::syncPacket(tag::kClok, 0x100, 2));
    nowNs += 2500;
    feed(device::syncPacket(tag::kTime, 0, 3));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], golden::replyTime(3, 2500));
}

TEST_F(AppleCableProtocolTest, SkewComparesTheClocksAndStartsOverAfterStop) {
    feed(device::syncPacketWith(tag::kCwpa, 0, 1, 0x5000));
    // Two buffers 0.5 s apart on the phone's 48 kHz clock and 0.5005 s apart
    // on the PC's: the PC runs 1.001 times as fast.
    feed(eat(48000));
    nowNs += 500500000;
    feed(eat(48000 + 24000));
    sent.clear();
    feed(device::syncPacket(tag::kSkew, 0, 9));
    // The PC's 500500000 ns are 24024 samples at 48 kHz, against 24000 on the phone: 48000 * 24024
    // / 24000 = 48048. The reply is compared bit for bit, so regrouping this expression could
    // change the last bits and fail the test.
    const double expected = 48000.0 * (500500000.0 * 48000.0 / 1e9) / 24000.0;
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], golden::replySkew(9, expected));
    EXPECT_NEAR(expected, 48048.0, 1e-6);

    // Two buffers with the same time: nothing to measure.
    feed(device::syncPacket(tag::kStop, 0, 10));
    EXPECT_FALSE(protocol.audioTimingStarted());
    feed(eat(960000));
    // The PC's clock moves while the phone's difference stays 0. That difference is the divisor,
    // so the answer has to fall back to 48000.
    nowNs += 1000;
    feed(eat(960000));
    sent.clear();
    feed(device::syncPacket(tag::kSkew, 0, 11));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], golden::replySkew(11, 48000.0));

    // Buffers without a presentation time.
    feed(device::syncPacket(tag::kStop, 0, 12));
    // Without "opts" the presentation time stays all zero, its scale included, so there is no
    // usable rate to divide by.
    const Bytes untimed =
        device::asynPacket(3, tag::kEat, device::sampleBuffer({device::audioSampleData(Bytes(4))}));
    feed(untimed);
    feed(untimed);
    EXPECT_TRUE(std::isfinite(protocol.currentSkew()));
    EXPECT_EQ(protocol.currentSkew(), 48000.0);
}

TEST_F(AppleCableProtocolTest, FeedIsFollowedByNeedWithTheVideoClock) {
    const Bytes feedPacket =
        device::asynPacket(3, tag::kFeed, device::sampleBuffer({device::sampleCountRecord(1)}));
    feed(feedPacket);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], golden::need(AppleCableProtocol::kInitialNeedClock));
    // "cvrp" sets the clock that later "need" packets carry. It sends packets of its own too,
    // hence the clear before the second feed.
    feed(device::syncPacketWith(tag::kCvrp, 0, 1, 0x42));
    sent.clear();
    feed(feedPacket);
    EXPECT_EQ(sent, std::vector<Bytes>{golden::need(0x42)});
}

TEST_F(AppleCableProtocolTest, ShortBodiesSendNothing) {
    // These are bodies without a length word, so they bypass feed(). The first ends after the
    // clock reference, the second has 2 of the 8 correlation bytes, and the third has 2 of the 8
    // bytes of its clock.
    const Bytes cases[] = {
        Bytes{'n', 'y', 's', 'a', 1, 2, 3, 4, 5, 6, 7, 8},  // asyn without subtype
        Bytes{'c', 'n', 'y', 's', 1, 2, 3, 4, 5, 6, 7, 8, 'k', 'c', 'o', 'l', 1, 2},  // sync
        Bytes{'c', 'n', 'y', 's', 0, 0, 0, 0, 0, 0, 0, 0, 'a',
              'p', 'w', 'c', 0,   0, 0, 0, 0, 0, 0, 0, 1, 2},  // cwpa without its clock
    };
    for (const Bytes& b : cases) {
        sent.clear();
        EXPECT_THROW(protocol.handlePacket(b, sink), CableTruncation);
        // On success "cwpa" sends "hpd1" first, so its whole request has to be read before
        // anything goes out.
        EXPECT_TRUE(sent.empty());
    }
}

TEST_F(AppleCableProtocolTest, AFailedWriteIsReported) {
    writesSucceed = false;
    EXPECT_FALSE(feed(golden::ping()));
    // A successful "cwpa" sends four packets. Here one attempt is recorded, which together with
    // the ping makes two.
    EXPECT_FALSE(feed(device::syncPacketWith(tag::kCwpa, 0, 1, 7)));
    // cwpa stops at the first failed packet.
    EXPECT_EQ(sent.size(), 2u);
}

TEST(QtMessagesTest, EncoderMatchesTheTables) {
    EXPECT_EQ(hpd1Packet(), golden::hpd1());
    EXPECT_EQ(hpd1Packet().size(), 172u);
    EXPECT_EQ(hpa1Packet(0x99), golden::hpa1(0x99));
    EXPECT_EQ(hpa1Packet(0x99).size(), 337u);
    EXPECT_EQ(replyAfmt(4).size(), 62u);
    EXPECT_EQ(needPacket(1).size(), kNeedPacketSize);
    // The three-letter tag is padded with a space. In the number the first letter is the high
    // byte, so little-endian output reverses the letters.
    EXPECT_EQ(fourccText(tag::kGo), "go! ");
    EXPECT_EQ(fourcc("ping"), 0x70696E67u);
}

}  // namespace
