/*
 * Drives CaptureWorker against a scripted audio backend, with no real device involved. Tests add
 * an endpoint with a chosen format, start the worker on it, queue packets and then look at what
 * arrived in the ring or in its capture metadata. The worker runs on its own thread, so results
 * are awaited through waitFor before they are checked. StaleCaptureTest builds on the same fixture
 * and adds packets with chosen timestamps.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/ScriptedAudioBackend.h"
#include "vmic/sources/CaptureWorker.h"
#include "vmic/tests/support/TestEnv.h"

namespace {

using namespace vmic;
using platform::audio::AudioFormat;
using platform::audio::SampleEncoding;
using vmic::test::waitFor;

class CaptureWorkerTest : public ::testing::Test {
protected:
    void SetUp() override { ring.allocate(SourceRing::kDefaultCapacity); }

    // Adds to whichever backend the fixture holds at that moment, which lets a test swap it first;
    // count keeps the names apart.
    std::shared_ptr<platform::audio::ScriptedCaptureEndpoint> addMic(const AudioFormat& format) {
        return backend->addCaptureEndpoint("Mic " + std::to_string(++count), format);
    }

    // Waits until the ring holds `bytes`, then takes them as frames.
    std::vector<std::int16_t> takeFrames(std::int64_t bytes) {
        // A timeout is noted without ending the test, and the message shows the fill reached.
        // take() below removes the bytes, so the next call waits for new audio.
        EXPECT_TRUE(waitFor([&] { return ring.fillBytes() >= bytes; })) << ring.fillBytes();
        std::vector<std::int16_t> frames(static_cast<std::size_t>(bytes / 2));
        ring.take(reinterpret_cast<std::uint8_t*>(frames.data()), bytes);
        return frames;
    }

    std::shared_ptr<platform::audio::ScriptedAudioBackend> backend =
        std::make_shared<platform::audio::ScriptedAudioBackend>();
    CaptureWorker worker{backend};
    SourceRing ring;
    int count = 0;
};

TEST_F(CaptureWorkerTest, MonoAt44100BecomesEqualStereoAt48000) {
    auto mic = addMic(AudioFormat::make(SampleEncoding::Pcm, 44100, 1, 16));
    ASSERT_TRUE(worker.start(0, &ring));
    ASSERT_TRUE(worker.running());
    std::vector<std::int16_t> packet(441);
    const int packets = 40;  // 400 ms of a 1 kHz tone
    for (int p = 0; p < packets; ++p) {
        for (int i = 0; i < 441; ++i) {
            // p * 441 + i runs on across packets, so the tone has no phase jump at packet edges
            // that could add false crossings.
            packet[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(
                std::lround(10000 * std::sin(2 * M_PI * 1000.0 * (p * 441 + i) / 44100.0)));
        }
        mic->queueFrames(packet.data(), 441);
    }
    // 17640 input frames at 44.1 kHz are 19200 frames at 48 kHz (less the
    // converter's delay).
    const auto frames = takeFrames(19000 * 4);
    int crossings = 0;
    for (std::size_t i = 0; i + 1 < frames.size() / 2; ++i) {
        ASSERT_EQ(frames[2 * i], frames[2 * i + 1]) << i;
        // The first 101 frames are left out while the resampling filter settles.
        if (i > 100 && frames[2 * i] < 0 && frames[2 * i + 2] >= 0) {
            ++crossings;
        }
    }
    // A 1 kHz tone has one rising zero crossing per 48 frames.
    const double hz = crossings * 48000.0 / static_cast<double>(frames.size() / 2 - 101);
    // The 18899 frames counted hold about 394 crossings, and one more or less shifts the result by
    // 2.5 Hz. 10 Hz therefore allows for cut-off edges but not for a wrong rate: 44100 Hz audio
    // left unconverted would read about 1088 Hz.
    EXPECT_NEAR(hz, 1000.0, 10.0);
}

TEST_F(CaptureWorkerTest, FloatFullScaleMapsToTheSixteenBitLimits) {
    struct Case {
        SampleEncoding encoding;
        int bits;
        std::vector<std::uint8_t> frame;  // one stereo frame
        std::int16_t left;
        std::int16_t right;
    };
    auto floats = [](float l, float r) {
        std::vector<std::uint8_t> bytes(8);
        std::memcpy(bytes.data(), &l, 4);
        std::memcpy(bytes.data() + 4, &r, 4);
        return bytes;
    };
    auto doubles = [](double l, double r) {
        std::vector<std::uint8_t> bytes(16);
        std::memcpy(bytes.data(), &l, 8);
        std::memcpy(bytes.data() + 8, &r, 8);
        return bytes;
    };
    // Expected values are the fraction of full scale times 32768, limited to the 16-bit range.
    // 8-bit samples are unsigned around 128, so 255 gives 127 / 128 x 32768 = 32512. The 24-bit
    // bytes 00 00 40 are little-endian 0x400000, half of full scale, hence 16384. 2.0 is limited
    // like 1.0, and NaN must come out as 0.
    const Case cases[] = {
        {SampleEncoding::Float, 32, floats(1.0f, -1.0f), 32767, -32768},
        {SampleEncoding::Float, 32, floats(0.5f, NAN), 16384, 0},
        {SampleEncoding::Float, 64, doubles(2.0, -0.25), 32767, -8192},
        {SampleEncoding::Pcm, 8, {255, 0}, 32512, -32768},
        {SampleEncoding::Pcm, 24, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}, 16384, -16384},
        {SampleEncoding::Pcm, 32, {0, 0, 0, 0x80, 0, 0, 0, 0x40}, -32768, 16384},
    };
    for (const auto& c : cases) {
        // A new backend for each case makes its endpoint index 0 again, and clearing the ring
        // drops the audio of the case before.
        backend = std::make_shared<platform::audio::ScriptedAudioBackend>();
        CaptureWorker local(backend);
        ring.clear();
        auto mic = addMic(AudioFormat::make(c.encoding, 48000, 2, c.bits));
        ASSERT_TRUE(local.start(0, &ring));
        std::vector<std::uint8_t> data;
        for (int i = 0; i < 480; ++i) {
            data.insert(data.end(), c.frame.begin(), c.frame.end());
        }
        mic->queueFrames(data.data(), 480);
        const auto frames = takeFrames(1920);
        EXPECT_EQ(frames[0], c.left) << c.bits;
        EXPECT_EQ(frames[1], c.right) << c.bits;
        local.stop();
    }
}

TEST_F(CaptureWorkerTest, SurroundDeviceContributesItsFirstTwoChannels) {
    auto mic = addMic(AudioFormat::make(SampleEncoding::Pcm, 48000, 6, 16));
    ASSERT_TRUE(worker.start(0, &ring));
    std::vector<std::int16_t> data;
    for (int i = 0; i < 480; ++i) {
        // The last four channels are loud, so mixing them in would show at once in the two
        // results.
        data.insert(data.end(), {1000, -2000, 30000, 30000, 30000, 30000});
    }
    mic->queueFrames(data.data(), 480);
    const auto frames = takeFrames(1920);
    EXPECT_EQ(frames[0], 1000);
    EXPECT_EQ(frames[1], -2000);
}

TEST_F(CaptureWorkerTest, DiscontinuityFlagOnAContinuingPacketIsIgnored) {
    auto mic = addMic(AudioFormat::make(SampleEncoding::Pcm, 48000, 2, 16));
    ASSERT_TRUE(worker.start(0, &ring));
    std::vector<std::int16_t> data(960, 5);
    mic->queueFrames(data.data(), 480);
    takeFrames(1920);
    // Flagged, but the device position continues exactly.
    mic->queueFrames(data.data(), 480, platform::audio::kPacketDiscontinuity);
    takeFrames(1920);
    EXPECT_FALSE(ring.captureMetadata().discontinuityPending);

    // A real gap in the device position is a discontinuity at its start.
    platform::audio::ScriptedCaptureEndpoint::Packet gap;
    gap.data.assign(1920, 0);
    gap.frames = 480;
    gap.flags = platform::audio::kPacketDiscontinuity;
    // 1000 frames beyond where the next packet should begin, so this time a real jump backs the
    // flag.
    gap.devicePosition = mic->nextDevicePosition() + 1000;
    gap.counterPosition = platform::audio::monotonicNow100ns();
    // Read before queueing, because this byte total is where the gap packet will start.
    const std::uint64_t pushedBefore = ring.captureMetadata().pushedTotal;
    mic->queuePacket(gap);
    takeFrames(1920);
    const auto meta = ring.captureMetadata();
    EXPECT_TRUE(meta.discontinuityPending);
    EXPECT_EQ(meta.discontinuityAt, pushedBefore);
}

// Packets timestamped `delayMs` later than their capture would allow.
class StaleCaptureTest : public CaptureWorkerTest {
protected:
    // Builds 480 frames whose device position follows on, so only the timestamp is unusual. It
    // lies 10 ms (100000 units, the packet's own length) plus the delay plus the age before now:
    // packet(100, 100000) is stamped 120 ms ago, packet(0) 10 ms ago.
    platform::audio::ScriptedCaptureEndpoint::Packet packet(std::uint64_t delayMs,
                                                            std::uint64_t age100ns = 0) {
        platform::audio::ScriptedCaptureEndpoint::Packet p;
        p.data.assign(1920, 0x11);
        p.frames = 480;
        p.devicePosition = position;
        position += 480;
        p.counterPosition =
            platform::audio::monotonicNow100ns() - 100000 - delayMs * 10000 - age100ns;
        return p;
    }

    // Four fully timed wakes, each 20 ms late: the recent maximum.
    void learnHistory() {
        for (int i = 0; i < 5; ++i) {
            // Counted before queueing and awaited before the next packet, so the packets reach the
            // worker one at a time.
            const auto packets = ring.captureMetadata().packetCount;
            mic->queuePacket(packet(20));
            ASSERT_TRUE(waitFor([&] { return ring.captureMetadata().packetCount > packets; }));
        }
        // A packet that is 100 ms late must still be newer than the last
        // one: let that much time pass.
        const std::uint64_t target = platform::audio::monotonicNow100ns() + 1500000;
        // The wait is 150 ms. A packet stamped 120 ms back after it still lies 30 ms past the
        // moment the wait began, and so after the learned packets.
        ASSERT_TRUE(waitFor([&] { return platform::audio::monotonicNow100ns() > target; }));
    }

    void pushWake(std::vector<platform::audio::ScriptedCaptureEndpoint::Packet> packets) {
        const auto before = ring.captureMetadata().packetCount;
        // Queued in one call so that the worker can take them in a single wake. A failed ASSERT
        // below leaves only this helper, not the calling test.
        mic->queuePackets(std::move(packets));
        ASSERT_TRUE(waitFor([&] { return ring.captureMetadata().packetCount > before; }));
    }

    std::shared_ptr<platform::audio::ScriptedCaptureEndpoint> mic;
    std::uint64_t position = 0;
};

TEST_F(StaleCaptureTest, LateLeadingPartOfAWakeIsMarkedStale) {
    mic = addMic(AudioFormat::make(SampleEncoding::Pcm, 48000, 2, 16));
    ASSERT_TRUE(worker.start(0, &ring));
    learnHistory();
    const std::uint64_t pushedBefore = ring.captureMetadata().pushedTotal;
    // 100 ms late, then on time: the first 480 frames are stale.
    auto late = packet(100, 100000);
    auto onTime = packet(0);
    pushWake({late, onTime});
    // The mark is a byte position in all audio pushed: 480 frames x 4 bytes put it at the end of
    // the late packet, where the on-time one begins.
    EXPECT_EQ(ring.captureMetadata().staleMark, pushedBefore + 4 * 480);
}

TEST_F(StaleCaptureTest, WakeWithoutAnOnTimePacketMarksNothing) {
    mic = addMic(AudioFormat::make(SampleEncoding::Pcm, 48000, 2, 16));
    ASSERT_TRUE(worker.start(0, &ring));
    learnHistory();
    auto first = packet(100, 100000);
    // Stamped 110 ms ago, 10 ms after the first, so the two are evenly spaced and equally late.
    auto second = packet(100);
    pushWake({first, second});
    EXPECT_EQ(ring.captureMetadata().staleMark, 0u);
}

TEST_F(CaptureWorkerTest, FailuresEndTheWorkerWithTheirResult) {
    // Index beyond the endpoints.
    EXPECT_FALSE(worker.start(0, &ring));
    EXPECT_EQ(worker.lastResult(), kNotFound);
    EXPECT_FALSE(worker.start(-1, &ring));
    EXPECT_EQ(worker.lastResult(), kInvalidArg);

    // Formats that cannot be read: odd sample sizes, no channels, no rate,
    // a block size that does not match, an unknown encoding.
    AudioFormat mismatched = AudioFormat::make(SampleEncoding::Pcm, 48000, 2, 16);
    mismatched.blockAlign = 6;
    const AudioFormat unreadable[] = {
        AudioFormat::make(SampleEncoding::Pcm, 48000, 2, 12),
        AudioFormat::make(SampleEncoding::Pcm, 48000, 0, 16),
        AudioFormat::make(SampleEncoding::Float, 0, 2, 32),
        AudioFormat::make(SampleEncoding::Float, 48000, 2, 16),
        AudioFormat::make(SampleEncoding::Other, 48000, 2, 16),
        mismatched,
    };
    for (const auto& format : unreadable) {
        auto odd = addMic(format);
        EXPECT_FALSE(worker.start(0, &ring));
        EXPECT_EQ(worker.lastResult(), kUnsupportedFormat)
            << format.channels << " " << format.bitsPerSample;
        // Takes the endpoint out of the active ones, so the next format is again found at index 0.
        odd->unplug();
    }

    // A packet without data.
    auto mic = addMic(AudioFormat::make(SampleEncoding::Pcm, 48000, 2, 16));
    ASSERT_TRUE(worker.start(0, &ring));
    platform::audio::ScriptedCaptureEndpoint::Packet broken;
    broken.hasData = false;
    broken.frames = 480;
    mic->queuePacket(broken);
    ASSERT_TRUE(waitFor([&] { return !worker.running(); }));
    // Read as soon as running() turns false, so the worker has to store its result before it
    // clears the flag.
    EXPECT_EQ(worker.lastResult(), kUnexpected);

    // Unplugged while streaming.
    ASSERT_TRUE(worker.start(0, &ring));
    mic->unplug();
    ASSERT_TRUE(waitFor([&] { return !worker.running(); }));
    EXPECT_EQ(worker.lastResult(), kDeviceInvalidated);
    EXPECT_EQ(CaptureWorker::countActiveEndpoints(*backend), 0);
}

TEST_F(CaptureWorkerTest, LowLatencyPeriodIsUsedWhenShorterThanTheDefault) {
    auto mic = addMic(AudioFormat::make(SampleEncoding::Float, 48000, 2, 32));
    mic->setEnginePeriod(platform::audio::EnginePeriod{480, 48, 96, 480});
    ASSERT_TRUE(worker.start(0, &ring));
    // A single start() is expected to open the endpoint twice here, and the options checked next
    // are those of the last open.
    EXPECT_EQ(mic->openCount(), 2);
    EXPECT_EQ(mic->lastOptions().periodFrames, 240u);  // 5 ms, a multiple of 48
}

}  // namespace
