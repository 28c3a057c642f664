// WaveRT stream states and positions on a virtual clock, with the 1 ms timer
// fired by hand.
#include <gtest/gtest.h>

#include "audiodriver/EndpointWaveStream.h"
#include "audiodriver/SectionBridge.h"
#include "audiodriver/tests/DriverFixture.h"
#include "platform/portdriver/HighResTimer.h"
#include "platform/portdriver/KernelEvent.h"
#include "platform/portdriver/PerformanceCounter.h"
#include "platform/shm/SharedSection.h"

namespace {

using namespace audiodriver;
using audiodriver::testing::StartedDriver;
namespace pd = platform::portdriver;

// Checks the wave stream through packets, byte positions and status codes, with time moving only
// when a test advances the clock. The fixture installs its own bridge and manual timers before the
// driver starts; a test then calls open(), usually run(), and moves time with tick() or the clock
// alone. format() supplies the stereo PCM format for each stream. The late-stream test builds its
// own section, bridge and host instead, because it needs real section data and a check after
// everything is gone.
pd::KsDataFormatWaveFormatExtensible format(std::uint32_t rate, std::uint16_t bits) {
    // Bytes per stereo frame: 4 at 16 bits, 6 at 24 bits.
    const auto align = static_cast<std::uint16_t>(2 * bits / 8);
    pd::KsDataFormatWaveFormatExtensible f{};
    f.dataFormat = {104,
                    0,
                    0,
                    0,
                    pd::kKsDataFormatTypeAudio,
                    pd::kKsDataFormatSubtypePcm,
                    pd::kKsDataFormatSpecifierWaveFormatEx};
    // 0xFFFE is the tag of the extensible wave format and 22 the size of the fields that follow
    // the basic header. The byte rate is rate * align, so 48000 Hz at 16 bits gives 192000.
    f.waveFormatExt.format = {0xFFFE, 2, rate, rate * align, align, bits, 22};
    f.waveFormatExt.validBitsPerSample = bits;
    f.waveFormatExt.channelMask = 3;
    f.waveFormatExt.subFormat = pd::kKsDataFormatSubtypePcm;
    return f;
}

// Owns the clock, the bridge and at most one open stream. The bridge and the timer mode are set
// globally, so TearDown() has to put both back for the tests that follow.
class AudioDriverStreamTest : public StartedDriver {
protected:
    void SetUp() override {
        pd::HighResTimer::setManualMode(true);
        // The bridge has to be in place, with its thread off, before the base class starts the
        // driver.
        EndpointWaveStream::useBridge(&bridge_);
        bridge_.setThreadEnabled(false);
        StartedDriver::SetUp();
    }
    // Goes from the inside out: stop the stream, free its buffer, release it, shut down the
    // bridge, then the driver. The null checks cover a test whose open() failed halfway. Clearing
    // the bridge pointer matters because bridge_ dies with the fixture.
    void TearDown() override {
        if (stream_ != nullptr) {
            stream_->setState(pd::KsState::Stop);
            if (mdl_ != nullptr) {
                stream_->freeBufferWithNotification(mdl_, size_);
            }
            stream_->release();
            stream_ = nullptr;
        }
        bridge_.shutdownBridge();
        EndpointWaveStream::useBridge(nullptr);
        pd::HighResTimer::setManualMode(false);
        StartedDriver::TearDown();
    }

    // A notification count of 0 selects the plain buffer call, any other count the one with
    // notifications. The buffer size granted ends up in size_. A failed ASSERT leaves only this
    // helper, not the test that called it.
    void open(bool capture, std::uint32_t rate, std::uint16_t bits, std::uint32_t notifications,
              std::uint32_t bytes) {
        const auto f = format(rate, bits);
        pd::IMiniportWaveRTStream* stream = nullptr;
        ASSERT_EQ(host_.openStream(capture ? "WaveMicArray1" : "WaveSpeaker", capture ? 1 : 0,
                                   capture, &f, sizeof f, &stream),
                  pd::kStatusSuccess);
        stream_ = dynamic_cast<EndpointWaveStream*>(stream);
        std::uint32_t offset = 0;
        std::uint32_t cache = 0;
        if (notifications > 0) {
            ASSERT_EQ(stream_->allocateBufferWithNotification(notifications, bytes, &mdl_, &size_,
                                                              &offset, &cache),
                      pd::kStatusSuccess);
        } else {
            ASSERT_EQ(stream_->allocateAudioBuffer(bytes, &mdl_, &size_, &offset, &cache),
                      pd::kStatusSuccess);
        }
    }
    // Goes up through Acquire and Pause one state at a time; time counts from Run on.
    void run() {
        stream_->setState(pd::KsState::Acquire);
        stream_->setState(pd::KsState::Pause);
        stream_->setState(pd::KsState::Run);
    }
    // Moves the clock by 1 ms and fires the timer, `ms` times.
    int tick(int ms, pd::KernelEvent* event = nullptr) {
        // Counts the milliseconds in which the event was found set. Clearing it each time keeps
        // one signal from being counted twice.
        int signalled = 0;
        for (int i = 0; i < ms; ++i) {
            clock_.advanceMicroseconds(1000);
            pd::HighResTimer::fireArmedTimers();
            if (event != nullptr && event->isSet()) {
                ++signalled;
                event->clear();
            }
        }
        return signalled;
    }

    // Runs at 10,000,000 ticks per second, so one millisecond is 10,000 ticks.
    pd::VirtualPerformanceCounter clock_{10000000, 1000};
    // No test here creates a section of this name, so capture streams of the fixture have no audio
    // source.
    SectionBridge bridge_{{"\\BaseNamedObjects\\no_such_section_for_stream_tests"}};
    EndpointWaveStream* stream_ = nullptr;
    pd::Mdl* mdl_ = nullptr;
    std::uint32_t size_ = 0;
};

// At 192000 bytes per second a 1920-byte buffer with one notification is one 10 ms packet, so 100
// ticks must give ten signals.
TEST_F(AudioDriverStreamTest, CaptureSignalsOncePerPacketAndHandsOutEachPacketOnce) {
    open(true, 48000, 16, 1, 1920);
    EXPECT_EQ(size_, 1920u);
    EXPECT_EQ(stream_->notificationIntervalMs(), 10u);
    pd::KernelEvent event;
    ASSERT_EQ(stream_->registerNotificationEvent(&event), pd::kStatusSuccess);
    EXPECT_EQ(stream_->registerNotificationEvent(&event), pd::kStatusUnsuccessful);
    run();
    EXPECT_EQ(tick(100, &event), 10);
    std::uint32_t packet = 0;
    std::uint32_t flags = 0;
    std::uint64_t qpc = 0;
    bool more = true;
    ASSERT_EQ(stream_->getReadPacket(&packet, &flags, &qpc, &more), pd::kStatusSuccess);
    // Ten packets, 0 to 9, are complete by now and none was read. Only the newest is handed out,
    // with nothing more waiting.
    EXPECT_EQ(packet, 9u);
    EXPECT_FALSE(more);
    // The same packet is not given twice; packet 10 becomes available after another 10 ms.
    EXPECT_EQ(stream_->getReadPacket(&packet, &flags, &qpc, &more), pd::kStatusDeviceNotReady);
    tick(10, &event);
    ASSERT_EQ(stream_->getReadPacket(&packet, &flags, &qpc, &more), pd::kStatusSuccess);
    EXPECT_EQ(packet, 10u);
    // Without a section the capture is silence, counted as underrun.
    for (std::uint32_t i = 0; i < size_; ++i) {
        ASSERT_EQ(stream_->buffer()[i], 0);
    }
    EXPECT_GT(bridge_.snapshot().underrunBytes, 0u);
    EXPECT_EQ(stream_->unregisterNotificationEvent(&event), pd::kStatusSuccess);
    EXPECT_EQ(stream_->unregisterNotificationEvent(&event), pd::kStatusNotFound);
}

TEST_F(AudioDriverStreamTest, PositionFreezesInPauseAndIsZeroAfterStop) {
    open(true, 48000, 16, 0, 19200);
    run();
    // Only the clock moves and no timer fires, so getPosition() itself has to bring the position
    // up to date. 30 ms at 192 bytes per millisecond are 5760 bytes, still inside the 19200-byte
    // buffer.
    clock_.advanceMicroseconds(30000);
    pd::KsAudioPosition position{};
    stream_->getPosition(&position);
    EXPECT_EQ(position.playOffset, 5760u);
    stream_->setState(pd::KsState::Pause);
    clock_.advanceMicroseconds(30000);
    stream_->getPosition(&position);
    EXPECT_EQ(position.playOffset, 5760u);
    stream_->setState(pd::KsState::Stop);
    stream_->getPosition(&position);
    EXPECT_EQ(position.playOffset, 0u);
    EXPECT_EQ(stream_->linearPosition(), 0u);
}

TEST_F(AudioDriverStreamTest, LongStallAt192kHzCountsBytesIn64Bits) {
    open(true, 192000, 24, 0, 115200);
    run();
    const std::int64_t seconds = 3 * 3600;
    // Three hours pass in one jump. At 1152000 bytes per second that is 12441600000 bytes, well
    // past the 32-bit limit of 4294967295. One second fills the 115200-byte buffer exactly ten
    // times, so the expected playOffset is 0.
    clock_.advance(seconds * 10000000);
    pd::KsAudioPosition position{};
    stream_->getPosition(&position);
    const std::uint64_t bytes = static_cast<std::uint64_t>(seconds) * 192000 * 6;
    EXPECT_GT(bytes, 0xFFFFFFFFull);
    EXPECT_EQ(stream_->linearPosition(), bytes);
    EXPECT_EQ(position.playOffset, bytes % 115200);
}

TEST(AudioDriverLateStream, AStreamUnreadFor2sWritesItsLast100msAndKeeps480FramesMore) {
    // A stream on a real section written in this process, on a virtual clock.
    const std::string name = "latestream_" + std::to_string(getpid());
    // 96256 is the 96000-byte ring plus the 256-byte header. The process id in the name keeps test
    // processes running side by side apart.
    auto section = platform::SharedSection::createOrOpen("Global\\" + name, 96256);
    ASSERT_NE(section.section, nullptr);
    auto* h = static_cast<vmic::SharedAudioHeader*>(section.section->data());
    h->magic = vmic::kSectionMagic;
    h->version = 1;
    h->headerSize = 256;
    h->totalSize = 96256;
    h->ringSize = 96000;
    h->sampleRate = 48000;
    h->channels = 2;
    h->bitsPerSample = 16;
    h->blockAlign = 4;
    h->generation = 1;
    h->active = 1;
    pd::VirtualPerformanceCounter clock(10000000, 1000);
    pd::HighResTimer::setManualMode(true);
    {
        // This inner scope destroys the host and the bridge before the pool is checked at the end.
        SectionBridge bridge({"\\BaseNamedObjects\\" + name});
        bridge.setThreadEnabled(false);
        EndpointWaveStream::useBridge(&bridge);
        pd::DeviceHost host;
        ASSERT_EQ(host.loadDriver(DriverEntry, "\\Registry\\Test"), pd::kStatusSuccess);
        host.addDevice();
        ASSERT_EQ(host.startDevice(), pd::kStatusSuccess);
        const auto f = format(48000, 16);
        pd::IMiniportWaveRTStream* opened = nullptr;
        ASSERT_EQ(host.openStream("WaveMicArray1", 1, true, &f, sizeof f, &opened),
                  pd::kStatusSuccess);
        auto* stream = dynamic_cast<EndpointWaveStream*>(opened);
        pd::Mdl* mdl = nullptr;
        std::uint32_t size = 0;
        std::uint32_t offset = 0;
        std::uint32_t cache = 0;
        ASSERT_EQ(stream->allocateAudioBuffer(19200, &mdl, &size, &offset, &cache),
                  pd::kStatusSuccess);
        stream->setState(pd::KsState::Acquire);
        stream->setState(pd::KsState::Pause);
        stream->setState(pd::KsState::Run);
        // Only the header is changed, because the test looks at byte counts and not at samples.
        // The 22000 bytes are 5500 frames, more than the 19200-byte stream buffer holds.
        h->writeOffset = 22000;
        std::atomic_ref<std::uint32_t>(h->filledBytes).store(22000);
        std::atomic_ref<std::uint32_t>(h->changeCounter).fetch_add(1);
        // With the bridge thread off, the section has to be pumped by hand. Without
        // synchronisation the counts below would say nothing about section audio.
        bridge.pumpSection(0);
        ASSERT_TRUE(bridge.snapshot().synchronised);

        // Two seconds pass with no position request, twenty times the length of the buffer. The
        // position must still count all 384000 bytes.
        clock.advance(2 * 10000000);
        pd::KsAudioPosition position{};
        stream->getPosition(&position);
        EXPECT_EQ(stream->linearPosition(), 2u * 192000);
        // Unread audio can be in the staging area or still in the ring, so both are added. With
        // 1920 of 22000 bytes left, 20080 were taken out: the 19200 that fill the buffer and 880
        // older ones.
        const std::int32_t left =
            bridge.snapshot().stagingFill + static_cast<std::int32_t>(h->filledBytes);
        EXPECT_EQ(left, 480 * 4);
        EXPECT_EQ(bridge.snapshot().underrunBytes, 0u);

        stream->setState(pd::KsState::Stop);
        stream->freeAudioBuffer(mdl, size);
        stream->release();
        host.removeDevice();
        host.unloadDriver();
        // The bridge is shut down only after the driver that uses it has been unloaded.
        bridge.shutdownBridge();
        EndpointWaveStream::useBridge(nullptr);
    }
    pd::HighResTimer::setManualMode(false);
    // Every pool block taken during the test must have been given back by now.
    EXPECT_EQ(pd::poolUsageTotal().blocks, 0u);
}

TEST_F(AudioDriverStreamTest, RenderPositionAdvancesExactlyAtTheByteRate) {
    open(false, 44100, 16, 0, 17640);
    run();
    pd::KsAudioPosition position{};
    // One millisecond is 176.4 bytes at this rate. Rounding each step down on its own would end at
    // 176000 after 1000 requests, 400 bytes short, so the fraction has to carry over.
    for (int ms = 0; ms < 1000; ++ms) {
        clock_.advanceMicroseconds(1000);
        stream_->getPosition(&position);
    }
    EXPECT_EQ(stream_->linearPosition(), 176400u);
}

TEST_F(AudioDriverStreamTest, RenderAcceptsOnlyTheNextPacket) {
    // Two notifications split the 3840 bytes into packets of 1920 bytes, 10 ms each.
    open(false, 48000, 16, 2, 3840);
    stream_->setState(pd::KsState::Acquire);
    stream_->setState(pd::KsState::Pause);
    // The first packet is accepted in Pause, before the stream runs.
    EXPECT_EQ(stream_->setWritePacket(0, 0, 0), pd::kStatusSuccess);
    stream_->setState(pd::KsState::Run);
    // With packet 0 written, only 1 is next: 2 is too far ahead and 0 is late. The call refused
    // for its flags does not use up packet 1, which is accepted right after.
    EXPECT_EQ(stream_->setWritePacket(2, 0, 0), pd::kStatusDataOverrun);
    EXPECT_EQ(stream_->setWritePacket(0, 0, 0), pd::kStatusDataLateError);
    EXPECT_EQ(stream_->setWritePacket(1, 0x200, 0), pd::kStatusInvalidParameter);
    EXPECT_EQ(stream_->setWritePacket(1, 0, 0), pd::kStatusSuccess);
    pd::KernelEvent event;
    stream_->registerNotificationEvent(&event);
    // 35 ms pass the packet ends at 10, 20 and 30 ms. Packet 3 is then playing, which makes 4 the
    // next one to write.
    EXPECT_EQ(tick(35, &event), 3);
    std::uint32_t count = 0;
    ASSERT_EQ(stream_->getPacketCount(&count), pd::kStatusSuccess);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(stream_->setWritePacket(4, 0, 0), pd::kStatusSuccess);
    pd::KsAudioPresentationPosition presented{};
    ASSERT_EQ(stream_->getOutputStreamPresentationPosition(&presented), pd::kStatusSuccess);
    // Counted in frames, not bytes: 35 ms at 48 frames each are 1680.
    EXPECT_EQ(presented.positionInBlocks, 35u * 48);
    // Packets not written in time are reported as glitches.
    EXPECT_GT(host_.wavePort("WaveSpeaker")->etwEvents(7), 0u);
    stream_->unregisterNotificationEvent(&event);
}

TEST_F(AudioDriverStreamTest, BufferRequestsOutsideTheRulesAreRefused) {
    const auto f = format(48000, 16);
    pd::IMiniportWaveRTStream* stream = nullptr;
    ASSERT_EQ(host_.openStream("WaveMicArray1", 1, true, &f, sizeof f, &stream),
              pd::kStatusSuccess);
    auto* s = dynamic_cast<EndpointWaveStream*>(stream);
    pd::Mdl* mdl = nullptr;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
    std::uint32_t cache = 0;
    // The frame size here is 4 bytes. Three bytes are less than one frame, and 960 bytes over 480
    // notifications leave 2 bytes per packet, half a frame.
    struct Case {
        std::uint32_t count;
        std::uint32_t bytes;
        pd::NtStatus expected;
    } const cases[] = {{1, 0, pd::kStatusUnsuccessful},
                       {1, 3, pd::kStatusUnsuccessful},
                       {0, 1920, pd::kStatusInvalidParameter},
                       {7, 1920, pd::kStatusInvalidParameter},
                       {480, 960, pd::kStatusInvalidParameter}};
    for (const Case& c : cases) {
        EXPECT_EQ(s->allocateBufferWithNotification(c.count, c.bytes, &mdl, &size, &offset, &cache),
                  c.expected)
            << c.count << " " << c.bytes;
    }
    EXPECT_EQ(s->setFormat(&f.dataFormat), pd::kStatusNotSupported);
    // No buffer is freed first, since each request above had to be refused.
    stream->release();
    pd::IMiniportWaveRTStream* render = nullptr;
    // The pin that opened for capture above must refuse a render stream.
    EXPECT_EQ(host_.openStream("WaveMicArray1", 1, false, &f, sizeof f, &render),
              pd::kStatusNotSupported);
}

}  // namespace
