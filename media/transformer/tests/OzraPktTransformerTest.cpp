/*
 * Checks the packet transformer with synthetic H.264 packets, first its queueing rules and then
 * its decode loop. The queueing tests run no loop, so nothing leaves the queue by itself and
 * counts, states and limits can be checked exactly. The loop tests mostly queue everything
 * beforehand, start the loop on a thread, wait until all packets are accounted for and then stop
 * it. They share the global castStopRequested flag, which has to be cleared before each run.
 */
#include <cstring>
#include <thread>
#include <vector>

#include <QObject>
#include <gtest/gtest.h>

#include "media/decoder/OzraVideoDecoder.h"
#include "media/session/SessionFlags.h"
#include "media/transformer/OzraPktTransformer.h"
#include "receivers/castsource/CastSession.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

using media::OzraPktTransformer;
using State = OzraPktTransformer::ResyncState;

// Synthetic Annex-B packets: an IDR slice (NAL type 5) or a P slice (type 1).
AVPacket* makePacket(bool idr, int size = 64, std::int64_t pts = -1, bool keyFlag = false) {
    AVPacket* packet = av_packet_alloc();
    av_new_packet(packet, size);
    // The filler contains no zero bytes, so the only start code in the packet is the one written
    // below.
    std::memset(packet->data, 0x11, static_cast<std::size_t>(size));
    packet->data[0] = 0;
    packet->data[1] = 0;
    packet->data[2] = 0;
    packet->data[3] = 1;
    // 0x65 & 0x1f is 5, an IDR slice; 0x41 & 0x1f is 1, a non-IDR slice.
    packet->data[4] = idr ? 0x65 : 0x41;
    // The default of -1 counts as no timestamp and keeps the Wi-Fi span check out of play.
    packet->pts = pts;
    if (keyFlag) {
        packet->flags |= AV_PKT_FLAG_KEY;
    }
    return packet;
}

TEST(OzraPktTransformerTest, KeyFrameScanTable) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool key;
    };
    // The fourth row puts types 7 and 8 ahead of the IDR slice, so the scan has to go on past two
    // other NAL units and find type 5 at index 14. The fifth row is the shortest input that can
    // match: five bytes, so p + 4 < size holds just once.
    const Case cases[] = {
        {{0, 0, 0, 1, 0x65, 0x88}, true},
        {{0, 0, 1, 0x65, 0x88, 0x00}, true},
        {{0, 0, 0, 1, 0x41, 0x9a}, false},
        {{0, 0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x68, 0xce, 0, 0, 1, 0x65, 0x88}, true},
        {{0, 0, 0, 1, 0x65}, true},
        {{0, 0, 1, 0x65}, false},  // too short: p + 4 < size never holds
        {{0x65, 0x65, 0x65}, false},
    };
    for (const auto& c : cases) {
        AVPacket* packet = av_packet_alloc();
        av_new_packet(packet, static_cast<int>(c.bytes.size()));
        std::memcpy(packet->data, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(OzraPktTransformer::isKeyFrame(packet), c.key);
        av_packet_free(&packet);
    }
    EXPECT_FALSE(OzraPktTransformer::isKeyFrame(nullptr));
}

TEST(OzraPktTransformerTest, CableBudgetOverflowFlushesAndWaitsForKey) {
    struct Case {
        bool appleCable;
        bool overflowIsKey;
    };
    // Both cable sources share one implementation, so the Apple cable runs only the non-key case.
    for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}}) {
        media::OzraVideoDecoder decoder;
        OzraPktTransformer transformer(&decoder);
        auto push = [&](AVPacket* p) {
            return c.appleCable ? transformer.pushAppleCablePacket(p)
                                : transformer.pushAndroidUsbPacket(p);
        };
        auto state = [&] {
            return c.appleCable ? transformer.appleCableState() : transformer.androidUsbState();
        };
        if (c.appleCable) {
            transformer.resetAppleCableQueueState();
            transformer.enableAppleCableMode();
        } else {
            transformer.resetAndroidUsbQueueState();
            transformer.enableAndroidUsbMode();
        }
        // A null packet is refused before any accounting, which the zero drop count below
        // confirms.
        EXPECT_FALSE(push(nullptr));
        // Fills the packet budget exactly: 120 reservations succeed and the next one must fail.
        for (int i = 0; i < 120; ++i) {
            ASSERT_TRUE(push(makePacket(i == 0)));
        }
        EXPECT_EQ(transformer.droppedPackets(), 0u);
        const bool queued = push(makePacket(c.overflowIsKey));
        if (c.overflowIsKey) {
            EXPECT_TRUE(queued);
            // Only the 120 queued packets are lost; the overflowing key frame is itself queued as
            // the pending key.
            EXPECT_EQ(transformer.droppedPackets(), 120u);
            EXPECT_EQ(state(), State::PendingKey);
            EXPECT_EQ(transformer.queueSizeApprox(), 1u);
        } else {
            EXPECT_FALSE(queued);
            // The 120 queued packets plus the one that overflowed, which is no key frame and
            // cannot restart the stream.
            EXPECT_EQ(transformer.droppedPackets(), 121u);
            EXPECT_EQ(state(), State::WaitKey);
            EXPECT_EQ(transformer.queueSizeApprox(), 0u);
            // Non-key packets are dropped one by one; the first IDR is queued
            // alone as the pending key.
            EXPECT_FALSE(push(makePacket(false)));
            EXPECT_EQ(transformer.droppedPackets(), 122u);
            EXPECT_TRUE(push(makePacket(true)));
            EXPECT_EQ(state(), State::PendingKey);
            EXPECT_EQ(transformer.queueSizeApprox(), 1u);
        }
    }
}

TEST(OzraPktTransformerTest, CableByteBudgetOverflow) {
    media::OzraVideoDecoder decoder;
    OzraPktTransformer transformer(&decoder);
    transformer.resetAndroidUsbQueueState();
    transformer.enableAndroidUsbMode();
    // 40 MiB leave 24 MiB of the 64 MiB budget, so the 30 MiB packet below overflows on bytes with
    // only one packet queued.
    ASSERT_TRUE(transformer.pushAndroidUsbPacket(makePacket(true, 40 << 20)));
    EXPECT_EQ(transformer.androidUsbQueuedBytes(), 40 << 20);
    EXPECT_FALSE(transformer.pushAndroidUsbPacket(makePacket(false, 30 << 20)));
    // The queued key frame and the refused packet. Draining returns the first one's reservation,
    // and the second never got one, so both counters end at 0.
    EXPECT_EQ(transformer.droppedPackets(), 2u);
    EXPECT_EQ(transformer.androidUsbQueuedBytes(), 0);
    EXPECT_EQ(transformer.androidUsbQueuedPackets(), 0);
}

TEST(OzraPktTransformerTest, WifiBudgetSpanAndCatchUpLimits) {
    media::OzraVideoDecoder decoder;
    {
        // 25th packet overflows; with an empty cache (no key seen) the push
        // fails, the queue is emptied and the source waits for a key frame.
        OzraPktTransformer transformer(&decoder);
        transformer.enableAndroidWifiMode();
        for (int i = 0; i < 24; ++i) {
            // The timestamps 0 to 23 are microseconds, far below the 0.3 s span, so only the
            // packet limit can be hit.
            ASSERT_TRUE(transformer.pushAndroidWifiPacket(makePacket(false, 64, i)));
        }
        EXPECT_FALSE(transformer.pushAndroidWifiPacket(makePacket(false, 64, 24)));
        EXPECT_EQ(transformer.androidWifiState(), State::WaitKey);
        EXPECT_EQ(transformer.androidWifiQueuedPackets(), 0u);
        // 24 drained from the queue plus the packet that overflowed.
        EXPECT_EQ(transformer.droppedPackets(), 25u);
    }
    {
        // Span: exactly 0.3 s after the reference is accepted, more is not.
        OzraPktTransformer transformer(&decoder);
        transformer.enableAndroidWifiMode();
        ASSERT_TRUE(transformer.pushAndroidWifiPacket(makePacket(false, 64, 1000)));
        // The first packet into an empty queue sets the reference. With no loop taking packets it
        // stays at 1000 for the two pushes below.
        EXPECT_EQ(transformer.androidWifiReferencePts(), 1000);
        EXPECT_TRUE(transformer.pushAndroidWifiPacket(makePacket(false, 64, 301000)));
        EXPECT_FALSE(transformer.pushAndroidWifiPacket(makePacket(false, 64, 301001)));
    }
    {
        // Overflow with a cached group [IDR, P1, P2]: the queue holds exactly
        // the replayed group, the IDR clone is the pending key, catch-up on.
        OzraPktTransformer transformer(&decoder);
        transformer.enableAndroidWifiMode();
        ASSERT_TRUE(transformer.pushAndroidWifiPacket(makePacket(true, 64, 0, true)));
        ASSERT_TRUE(transformer.pushAndroidWifiPacket(makePacket(false, 64, 10)));
        // 400000 is more than 300000 after the reference of 0, so this overflows on span with just
        // two packets queued. The push still succeeds, because the packet was cached first and
        // comes back as the third clone.
        EXPECT_TRUE(transformer.pushAndroidWifiPacket(makePacket(false, 64, 400000)));
        EXPECT_EQ(transformer.androidWifiQueuedPackets(), 3u);
        EXPECT_EQ(transformer.androidWifiState(), State::PendingKey);
        EXPECT_TRUE(transformer.androidWifiCatchUp());
        ASSERT_NE(transformer.androidWifiPendingKey(), nullptr);
        EXPECT_TRUE(OzraPktTransformer::isKeyFrame(transformer.androidWifiPendingKey()));
        EXPECT_EQ(transformer.droppedPackets(), 2u);  // the two queued originals
        // Catch-up admits up to 180 packets; the 181st overflows again.
        for (int i = 3; i < 180; ++i) {
            // Three replayed clones and 177 pushes make 180. The equal, late timestamps do no
            // harm, as catch-up skips the span check.
            ASSERT_TRUE(transformer.pushAndroidWifiPacket(makePacket(false, 64, 400000))) << i;
        }
        EXPECT_EQ(transformer.androidWifiQueuedPackets(), 180u);
        // The group is now longer than 180 clones, so the cache was cleared
        // and the replay fails.
        EXPECT_FALSE(transformer.pushAndroidWifiPacket(makePacket(false, 64, 400000)));
        EXPECT_EQ(transformer.androidWifiState(), State::WaitKey);
        EXPECT_EQ(transformer.gopCacheSize(), 0u);
    }
    {
        // A group longer than 5 s clears the cache.
        OzraPktTransformer transformer(&decoder);
        transformer.enableAndroidWifiMode();
        // Return values are ignored here; only the size of the cache is of interest.
        transformer.pushAndroidWifiPacket(makePacket(true, 64, 0, true));
        transformer.pushAndroidWifiPacket(makePacket(false, 64, 100000));
        EXPECT_EQ(transformer.gopCacheSize(), 2u);
        // Clears the cache and leaves the source in WaitKey, so the next key frame can be queued
        // only through a replay.
        transformer.resyncAndroidWifi();
        EXPECT_EQ(transformer.gopCacheSize(), 0u);
        transformer.pushAndroidWifiPacket(makePacket(true, 64, 0, true));
        // One microsecond over the five seconds, counted from the key frame at 0.
        transformer.pushAndroidWifiPacket(makePacket(false, 64, 5000001));
        EXPECT_EQ(transformer.gopCacheSize(), 0u);
    }
    {
        // Without the mode a resync empties the queue but counts nothing.
        OzraPktTransformer transformer(&decoder);
        // enableAndroidWifiMode() is not called, so these pushes skip both the budget and the
        // cache.
        transformer.pushAndroidWifiPacket(makePacket(false));
        transformer.pushAndroidWifiPacket(makePacket(false));
        transformer.resyncAndroidWifi();
        EXPECT_EQ(transformer.queueSizeApprox(), 0u);
        EXPECT_EQ(transformer.droppedPackets(), 0u);
    }
}

// The decode loop on a real (opened) H.264 decoder with synthetic packets.
class DecodeLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(decoder.openH264Decoder());
        ASSERT_TRUE(decoder.openCodec());
        // The flag is global and runLoop() leaves it set, so without this the next test's loop
        // would stop before decoding anything.
        receivers::castStopRequested.store(false);
    }
    // Expects the packets to be queued already and expectedHandled to be set to their number. The
    // loop must handle them all before it is stopped, or the counters checked afterwards would
    // depend on timing.
    void runLoop(OzraPktTransformer& transformer) {
        int finished = 0;
        // Without a context object the lambda runs directly on the emitting thread, here the
        // loop's. The plain int is fine because it is read only after join().
        QObject::connect(&transformer, &OzraPktTransformer::finishFrmToRenderSig,
                         [&finished] { ++finished; });
        std::thread loop([&transformer] { transformer.runDecodeLoop(); });
        // The loop takes everything queued as one batch; wait for it to drain.
        for (int i = 0; i < 2000 && transformer.queueSizeApprox() > 0; ++i) {
            std::this_thread::yield();
        }
        // An empty queue does not mean a processed batch, so the counters are awaited too. Failed
        // packets are included because the decoder may reject the synthetic slices.
        while (transformer.sentPackets() + transformer.droppedPackets() +
                   transformer.failedPackets() <
               expectedHandled) {
            std::this_thread::yield();
        }
        // Set only now, since a stop frees the remaining packets without counting them. It wakes
        // nobody, so the loop may notice it only after its 100 ms wait.
        receivers::castStopRequested.store(true);
        loop.join();
        EXPECT_EQ(finished, 1);
    }
    media::OzraVideoDecoder decoder;
    std::uint64_t expectedHandled = 0;
};

TEST_F(DecodeLoopTest, BatchSkipsToTheNewestKeyFrame) {
    OzraPktTransformer transformer(&decoder);
    // The newest key is at index 4, so the four packets before it are dropped, including the older
    // key at index 2. No mode is set, so no budget or resync takes part.
    const bool idr[] = {false, false, true, false, true, false};
    for (bool key : idr) {
        transformer.pushAppleCablePacket(makePacket(key));
    }
    media::openParameterSetScratch();
    media::parameterSetResendPending.store(false);
    expectedHandled = 6;
    runLoop(transformer);
    EXPECT_EQ(transformer.droppedPackets(), 4u);
    // The flush marked the parameter sets for resending, and the resend ran.
    EXPECT_FALSE(media::parameterSetResendPending.load());
    media::closeParameterSetScratch();
}

TEST_F(DecodeLoopTest, PendingKeyIsDecodedAfterDroppingWhatPrecedesIt) {
    OzraPktTransformer transformer(&decoder);
    // enableAppleCableMode() is left out on purpose of the setup: the loop then obeys
    // castStopRequested, the flag that runLoop() sets.
    transformer.resetAppleCableQueueState();
    for (int i = 0; i < 120; ++i) {
        // Fills the budget with packets that are no key frames, all of which the overflow below
        // throws away.
        transformer.pushAppleCablePacket(makePacket(false));
    }
    // Overflow with a key frame: the key becomes the pending key.
    ASSERT_TRUE(transformer.pushAppleCablePacket(makePacket(true)));
    ASSERT_EQ(transformer.appleCableState(), State::PendingKey);
    // Queued behind the pending key. It passes the gate once the key has brought the state back to
    // Normal.
    transformer.pushAppleCablePacket(makePacket(false));
    // 120 dropped on overflow, plus the key frame and the packet after it, which reach the
    // decoder.
    expectedHandled = 120 + 2;
    runLoop(transformer);
    EXPECT_EQ(transformer.appleCableState(), State::Normal);
    EXPECT_EQ(transformer.droppedPackets(), 120u);
}

TEST_F(DecodeLoopTest, StopFreesEverythingAndLeavesStatesNormal) {
    OzraPktTransformer transformer(&decoder);
    transformer.resetAndroidUsbQueueState();
    transformer.enableAndroidUsbMode();
    for (int i = 0; i < 50; ++i) {
        transformer.pushAndroidUsbPacket(makePacket(i == 0));
    }
    // Has to follow enableAndroidUsbMode(), which clears the request. The loop then finds the stop
    // on its first check and goes straight to its cleanup.
    transformer.stopAndroidUsbDecode();
    int finished = 0;
    QObject::connect(&transformer, &OzraPktTransformer::finishFrmToRenderSig,
                     [&finished] { ++finished; });
    // Runs on the test's own thread and returns by itself because the stop is already set, so no
    // join is needed before the checks.
    transformer.runDecodeLoop();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(transformer.queueSizeApprox(), 0u);
    EXPECT_EQ(transformer.androidUsbQueuedPackets(), 0);
    EXPECT_EQ(transformer.androidUsbState(), State::Normal);
}

TEST(OzraPktTransformerLoopTest, UninitialisedDecoderEndsAtOnce) {
    media::OzraVideoDecoder decoder;  // never opened
    OzraPktTransformer transformer(&decoder);
    // Shows that the cleanup frees queued packets even when decoding never begins.
    transformer.pushAppleCablePacket(makePacket(true));
    int finished = 0;
    QObject::connect(&transformer, &OzraPktTransformer::finishFrmToRenderSig,
                     [&finished] { ++finished; });
    transformer.runDecodeLoop();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(transformer.queueSizeApprox(), 0u);
}

}  // namespace
