// The small parts of the local player: the time text, the packet queue's
// serials and abort, the frame queue's kept last frame, the clocks'
// staleness after a flush, and the speaker gain.

#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "localmedia/player/LocalFileAudioDecoder.h"
#include "localmedia/player/LocalFileVideoRender.h"
#include "localmedia/player/LocalMediaClock.h"
#include "localmedia/player/LocalMediaFrameQueue.h"
#include "localmedia/player/LocalMediaPacketQueue.h"
#include "localmedia/player/LocalPlaybackState.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/frame.h>
}

namespace localmedia {
namespace {

// The hour field appears only from 3600 seconds on: 3599 still reads 59:59, while 3725 = 1 * 3600
// + 2 * 60 + 5 gives three fields. 360000 is 100 hours, which must not wrap at a day.
TEST(FormatPlaybackTimeTest, MinutesAndHours) {
    const struct {
        qint64 seconds;
        const char* text;
    } cases[] = {
        {0, "00:00"}, {65, "01:05"}, {3599, "59:59"}, {3725, "01:02:05"}, {360000, "100:00:00"}};
    for (const auto& c : cases) {
        EXPECT_EQ(formatPlaybackTime(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
    }
}

// The caller owns the packet and releases it with av_packet_free. The duration is set after
// av_new_packet, because that call resets the packet's fields to their defaults and would wipe it.
AVPacket* packetOfSize(int size) {
    AVPacket* packet = av_packet_alloc();
    av_new_packet(packet, size);
    packet->duration = 10;
    return packet;
}

TEST(LocalMediaPacketQueueTest, FlushStartsANewSerialAndCountsFollowThePackets) {
    LocalMediaPacketQueue queue;
    ASSERT_EQ(queue.init(), 0);
    AVPacket* packet = packetOfSize(100);
    ASSERT_EQ(queue.put(packet), 0);
    EXPECT_EQ(packet->size, 0) << "the data moved into the queue";
    EXPECT_EQ(queue.packetCount(), 1);
    // This entry counts 16 bytes on top of its 100-byte payload, so the byte size is more than the
    // payload alone.
    EXPECT_EQ(queue.byteSize(), 116);
    EXPECT_EQ(queue.duration(), 10);
    queue.flush();
    EXPECT_EQ(queue.serial(), 1);
    EXPECT_EQ(queue.packetCount(), 0);
    EXPECT_EQ(queue.byteSize(), 0);
    av_packet_free(&packet);
    packet = packetOfSize(8);
    ASSERT_EQ(queue.put(packet), 0);
    ASSERT_EQ(queue.putNull(packet, 3), 0);
    AVPacket* out = av_packet_alloc();
    int serial = -1;
    ASSERT_EQ(queue.get(out, false, &serial), 1);
    EXPECT_EQ(serial, 1);
    EXPECT_EQ(out->size, 8);
    ASSERT_EQ(queue.get(out, false, &serial), 1);
    EXPECT_EQ(out->size, 0) << "the end marker";
    EXPECT_EQ(out->stream_index, 3);
    EXPECT_EQ(queue.get(out, false, &serial), 0);
    av_packet_free(&out);
    av_packet_free(&packet);
}

TEST(LocalMediaPacketQueueTest, AbortWakesABlockedReaderAndRefusesPackets) {
    LocalMediaPacketQueue queue;
    queue.init();
    int result = 0;
    std::thread reader([&] {
        AVPacket* out = av_packet_alloc();
        result = queue.get(out, true, nullptr);
        av_packet_free(&out);
    });
    // The reader may or may not have reached get() by now. Both orders must give -1, so no sleep
    // is needed: an abort that comes first has to stay in force for a later get().
    queue.abort();
    reader.join();
    EXPECT_EQ(result, -1);
    AVPacket* packet = packetOfSize(4);
    EXPECT_EQ(queue.put(packet), -1);
    EXPECT_EQ(queue.packetCount(), 0);
    av_packet_free(&packet);
}

TEST(LocalMediaFrameQueueTest, KeepsTheLastFrameUntilTheNextReplacesIt) {
    LocalMediaPacketQueue packets;
    packets.init();
    LocalMediaFrameQueue frames;
    // Two slots, with the last shown frame kept. The packet queue is passed in because its abort
    // also ends waits on the frame queue.
    ASSERT_EQ(frames.init(&packets, 2, true), 0);
    for (int i = 0; i < 2; ++i) {
        LocalMediaQueuedFrame* slot = frames.peekWritable();
        ASSERT_NE(slot, nullptr);
        slot->pts = i;
        frames.push();
    }
    EXPECT_EQ(frames.remaining(), 2);
    EXPECT_EQ(frames.peekReadable(false)->pts, 0.0);
    frames.next();  // marks frame 0 shown
    EXPECT_EQ(frames.readShown(), 1);
    // Two frames are stored, but the shown one no longer counts: 2 - 1 = 1.
    EXPECT_EQ(frames.remaining(), 1);
    EXPECT_EQ(frames.peekLast()->pts, 0.0);
    EXPECT_EQ(frames.peek()->pts, 1.0);
    frames.next();  // frame 1 shown, frame 0 released
    EXPECT_EQ(frames.peekLast()->pts, 1.0);
    EXPECT_EQ(frames.remaining(), 0);
    EXPECT_EQ(frames.peekReadable(false), nullptr);
    // Full again only after one more push; an abort releases a blocked
    // writer.
    ASSERT_NE(frames.peekWritable(), nullptr);
    frames.push();
    LocalMediaQueuedFrame* blocked = reinterpret_cast<LocalMediaQueuedFrame*>(1);
    std::thread writer([&] { blocked = frames.peekWritable(); });
    // The abort must be set before the wake: a writer woken first would find the queue still full
    // and could go back to sleep for good.
    packets.abort();
    frames.wake();
    writer.join();
    EXPECT_EQ(blocked, nullptr);
}

TEST(LocalMediaClockTest, ReadsNaNUntilSetWithTheQueuesNewSerial) {
    LocalMediaPacketQueue packets;
    packets.init();
    LocalMediaClock clock;
    // The clock follows the queue's live serial and compares it with the serial given to set();
    // while the two differ, get() is NaN.
    clock.init(packets.serialWord());
    EXPECT_TRUE(std::isnan(clock.get()));
    clock.set(5.0, packets.serial());
    EXPECT_GE(clock.get(), 5.0);
    packets.flush();
    EXPECT_TRUE(std::isnan(clock.get())) << "a flush makes the position stale";
    clock.set(7.0, packets.serial());
    clock.setPaused(true);
    // Time may have passed between the first set() and the pause, so the value is set again while
    // paused to allow an exact comparison.
    clock.set(7.0, packets.serial());
    EXPECT_EQ(clock.get(), 7.0) << "a paused clock stands still";
}

// The factor is volume / 50, so 25 halves: 1001 gives 500.5, cut toward zero to 500, and -1001
// gives -500. At 100, 20000 becomes 40000 and is held at 32767 instead of wrapping to a negative
// sample.
TEST(LocalMediaGainTest, VolumeFiftyIsUnityAndHundredDoublesWithSaturation) {
    const struct {
        int volume;
        std::vector<std::int16_t> in;
        std::vector<std::int16_t> out;
    } cases[] = {
        {50, {1000, -1000, 32767, -32768}, {1000, -1000, 32767, -32768}},
        {100, {1000, -1000, 20000, -20000}, {2000, -2000, 32767, -32768}},
        {0, {1000, -1000}, {0, 0}},
        {25, {1001, -1001}, {500, -500}},
    };
    for (const auto& c : cases) {
        std::vector<std::int16_t> samples = c.in;
        // The size is in bytes, two per sample. The gain works in place, hence the copy of the
        // input.
        applyLocalMediaGain(samples.data(), samples.size() * 2, c.volume);
        EXPECT_EQ(samples, c.out) << "volume " << c.volume;
    }
}

}  // namespace
}  // namespace localmedia

namespace localmedia {
namespace {

// After showing a picture the renderer looks again at once for the next
// one, and then waits exactly until that one is due: a picture of a file
// faster than 50 frames a second is never made late by a full refresh
// period.
TEST(LocalFileVideoRenderTest, LooksAgainAtOnceAfterShowingAPicture) {
    LocalPlaybackState state;
    state.videoPackets = std::make_unique<LocalMediaPacketQueue>();
    state.videoFrames = std::make_unique<LocalMediaFrameQueue>();
    state.videoClock = std::make_unique<LocalMediaClock>();
    state.videoPackets->init();
    ASSERT_EQ(state.videoFrames->init(state.videoPackets.get(), 2, true), 0);
    state.videoClock->init(state.videoPackets->serialWord());
    for (const double pts : {0.0, 0.01}) {  // 100 frames a second
        LocalMediaQueuedFrame* slot = state.videoFrames->peekWritable();
        ASSERT_NE(slot, nullptr);
        slot->pts = pts;
        slot->duration = 0.01;
        slot->serial = state.videoPackets->serial();
        state.videoFrames->push();
    }
    // A timer one second back makes the first picture due already, so the first call can show it
    // without waiting.
    state.frameTimer.store(nowSeconds() - 1.0);
    // Without a cast view the picture cannot be published; pacing is all
    // this looks at.
    LocalFileVideoRender renderer(state, nullptr);
    // refreshVideo() takes the wait by reference and changes it. 0.02 s is a full refresh period,
    // twice the 0.01 s between these pictures.
    double remaining = 0.02;
    renderer.refreshVideo(remaining);
    EXPECT_EQ(remaining, 0.0) << "a picture was shown: look again at once";
    // Refilled because the first call set it to 0, which would let the next check pass without
    // proving anything.
    remaining = 0.02;
    renderer.refreshVideo(remaining);
    EXPECT_LE(remaining, 0.01) << "the next picture is due within one frame";
    EXPECT_EQ(state.lateDrops.load(), 0);
}

}  // namespace
}  // namespace localmedia
