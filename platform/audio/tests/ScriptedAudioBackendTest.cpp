/*
 * Exercises the scripted backend, whose endpoints, packets and failures are set by the test,
 * through the same calls a real consumer makes. Capture runs as open, start, wait, getBuffer,
 * releaseBuffer, and render as open, getBuffer, releaseBuffer, start, wait for space. The endpoint
 * handle returned when a device is added stays shared with the test, which uses it to queue
 * packets, unplug the device or read back what was played. The last test covers the table that
 * creates backends by name and the replaceable default.
 */
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/ScriptedAudioBackend.h"

namespace {

using namespace platform::audio;

TEST(ScriptedAudioBackend, EnumeratesActiveEndpointsInOrderAndDropsUnplugged) {
    ScriptedAudioBackend backend;
    auto first =
        backend.addCaptureEndpoint("Mic A", AudioFormat::make(SampleEncoding::Pcm, 44100, 1, 16));
    auto second =
        backend.addCaptureEndpoint("Mic B", AudioFormat::make(SampleEncoding::Float, 48000, 2, 32));
    backend.addRenderEndpoint("Speakers", AudioFormat::make(SampleEncoding::Float, 48000, 2, 32));

    std::vector<EndpointInfo> list;
    ASSERT_EQ(backend.enumerate(Flow::Capture, list), AudioResult::Ok);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Mic A");
    EXPECT_EQ(list[1].name, "Mic B");

    // The same list is passed again, so a size of 1 also shows that enumerate replaces the old
    // contents and does not append.
    first->unplug();
    ASSERT_EQ(backend.enumerate(Flow::Capture, list), AudioResult::Ok);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Mic B");

    EndpointInfo render;
    ASSERT_EQ(backend.defaultEndpoint(Flow::Render, render), AudioResult::Ok);
    EXPECT_EQ(render.name, "Speakers");

    backend.setEnumerateFailure(AudioResult::Failed);
    // The list still holds Mic B from the call before, and a failed enumeration must empty it so
    // that no stale endpoints are used.
    EXPECT_EQ(backend.enumerate(Flow::Capture, list), AudioResult::Failed);
    EXPECT_TRUE(list.empty());
}

TEST(ScriptedAudioBackend, CaptureDeliversScriptedPacketsThenFailsAfterUnplug) {
    ScriptedAudioBackend backend;
    auto mic =
        backend.addCaptureEndpoint("Mic", AudioFormat::make(SampleEncoding::Pcm, 48000, 2, 16));
    // Starts as a failure so that the Ok checked below can only come from the open call.
    AudioResult result = AudioResult::Failed;
    auto stream = backend.openCapture(mic->info(), StreamOptions{}, result);
    ASSERT_EQ(result, AudioResult::Ok);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->bufferFrames(), 960u);  // 20 ms at 48 kHz
    ASSERT_EQ(stream->start(), AudioResult::Ok);
    EXPECT_TRUE(mic->streaming());

    // Nothing is queued yet, so the 1 ms wait has to run out.
    EXPECT_EQ(stream->waitForData(1), AudioResult::Timeout);

    // Two stereo frames of 16-bit samples, 8 bytes in all, which are compared byte for byte after
    // delivery.
    const std::int16_t frames[4] = {1, -1, 2, -2};
    mic->queueFrames(frames, 2);
    // A packet without data but with its own flags and positions. The stream must pass these on as
    // scripted, with a null data pointer, while frames still reports 7.
    ScriptedCaptureEndpoint::Packet odd;
    odd.hasData = false;
    odd.frames = 7;
    odd.flags = kPacketDiscontinuity | kPacketTimestampError;
    odd.devicePosition = 1000;
    odd.counterPosition = 0;
    mic->queuePacket(odd);

    ASSERT_EQ(stream->waitForData(1000), AudioResult::Ok);
    std::uint32_t next = 0;
    ASSERT_EQ(stream->nextPacketFrames(next), AudioResult::Ok);
    EXPECT_EQ(next, 2u);
    CapturePacket packet;
    ASSERT_EQ(stream->getBuffer(packet), AudioResult::Ok);
    EXPECT_EQ(packet.frames, 2u);
    EXPECT_EQ(packet.devicePosition, 0u);
    // queueFrames was given no capture time, so the endpoint supplies one: it must be non-zero and
    // not later than the current clock.
    EXPECT_NE(packet.counterPosition, 0u);
    EXPECT_LE(packet.counterPosition, monotonicNow100ns());
    ASSERT_NE(packet.data, nullptr);
    EXPECT_EQ(std::memcmp(packet.data, frames, sizeof frames), 0);
    EXPECT_EQ(stream->getBuffer(packet), AudioResult::WrongState);  // not released yet
    // The release names the full frame count of the packet, and only then does the next getBuffer
    // move on to the second one.
    ASSERT_EQ(stream->releaseBuffer(2), AudioResult::Ok);

    ASSERT_EQ(stream->getBuffer(packet), AudioResult::Ok);
    EXPECT_EQ(packet.data, nullptr);
    EXPECT_EQ(packet.frames, 7u);
    EXPECT_EQ(packet.flags, kPacketDiscontinuity | kPacketTimestampError);
    EXPECT_EQ(packet.devicePosition, 1000u);
    ASSERT_EQ(stream->releaseBuffer(7), AudioResult::Ok);
    // A drained queue on a connected device gives BufferEmpty, which is distinct from the
    // DeviceInvalidated seen after the unplug.
    EXPECT_EQ(stream->getBuffer(packet), AudioResult::BufferEmpty);

    // Unplugging wakes a waiting consumer.
    std::thread unplugger([&] { mic->unplug(); });
    // The result is the same whether the unplug lands before or during the wait. A missed wake-up
    // would end in Timeout after 5 s instead.
    EXPECT_EQ(stream->waitForData(5000), AudioResult::DeviceInvalidated);
    unplugger.join();
    EXPECT_EQ(stream->nextPacketFrames(next), AudioResult::DeviceInvalidated);
    EXPECT_EQ(stream->getBuffer(packet), AudioResult::DeviceInvalidated);
    // The endpoint stays known after the unplug, so reopening reports DeviceInvalidated and not
    // the NotFound given for an unknown endpoint.
    EXPECT_EQ(backend.openCapture(mic->info(), StreamOptions{}, result), nullptr);
    EXPECT_EQ(result, AudioResult::DeviceInvalidated);
}

TEST(ScriptedAudioBackend, OpenFailuresAndEnginePeriodAreScripted) {
    ScriptedAudioBackend backend;
    auto mic =
        backend.addCaptureEndpoint("Mic", AudioFormat::make(SampleEncoding::Float, 48000, 2, 32));
    EnginePeriod period;
    // Until the test sets an engine period, asking for one fails.
    EXPECT_EQ(backend.enginePeriod(mic->info(), period), AudioResult::Failed);
    mic->setEnginePeriod(EnginePeriod{480, 48, 144, 480});
    ASSERT_EQ(backend.enginePeriod(mic->info(), period), AudioResult::Ok);
    EXPECT_EQ(period.minimumFrames, 144u);

    // The scripted failure applies to one open only: the next open succeeds. openCount is then 1,
    // so the refused attempt is not counted.
    mic->failNextOpen(AudioResult::UnsupportedFormat);
    AudioResult result = AudioResult::Ok;
    EXPECT_EQ(backend.openCapture(mic->info(), StreamOptions{}, result), nullptr);
    EXPECT_EQ(result, AudioResult::UnsupportedFormat);
    EXPECT_NE(backend.openCapture(mic->info(), StreamOptions{}, result), nullptr);
    EXPECT_EQ(mic->openCount(), 1);

    EndpointInfo missing{"nope", "nope", Flow::Capture};
    EXPECT_EQ(backend.openCapture(missing, StreamOptions{}, result), nullptr);
    EXPECT_EQ(result, AudioResult::NotFound);
}

TEST(ScriptedAudioBackend, RenderDevicePlaysQueuedFramesOnItsClock) {
    ScriptedAudioBackend backend;
    auto speakers = backend.addRenderEndpoint(
        "Speakers", AudioFormat::make(SampleEncoding::Float, 48000, 2, 32));
    AudioResult result = AudioResult::Failed;
    auto stream = backend.openRender(speakers->info(), StreamOptions{}, result);
    ASSERT_EQ(result, AudioResult::Ok);
    ASSERT_EQ(stream->bufferFrames(), 960u);
    std::uint8_t* data = nullptr;
    // One frame more than the 960-frame buffer is refused, and no buffer is left pending, as the
    // next getBuffer succeeds.
    EXPECT_EQ(stream->getBuffer(961, data), AudioResult::BufferTooLarge);
    ASSERT_EQ(stream->getBuffer(480, data), AudioResult::Ok);
    EXPECT_EQ(stream->getBuffer(1, data), AudioResult::BufferPending);
    // Releasing 0 frames gives the pending buffer back without queueing anything, which is why the
    // padding below is 480 and not 960.
    ASSERT_EQ(stream->releaseBuffer(0), AudioResult::Ok);  // released empty
    ASSERT_EQ(stream->getBuffer(480, data), AudioResult::Ok);
    auto* samples = reinterpret_cast<float*>(data);
    // 480 stereo frames are 960 floats. The rising ramp gives each sample its own value, so
    // shifted or repeated output would be noticed.
    for (int i = 0; i < 960; ++i) {
        samples[i] = static_cast<float>(i) / 960.0f;
    }
    ASSERT_EQ(stream->releaseBuffer(480), AudioResult::Ok);
    std::uint32_t padding = 0;
    ASSERT_EQ(stream->currentPadding(padding), AudioResult::Ok);
    // The stream has not been started, so all the queued frames still count as padding.
    EXPECT_EQ(padding, 480u);
    ASSERT_EQ(stream->start(), AudioResult::Ok);

    // The deadline keeps a stalled device from hanging the test; the size check after the loop
    // then reports the shortfall.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (speakers->renderedFrames() < 480 && std::chrono::steady_clock::now() < deadline) {
        ASSERT_EQ(stream->waitForSpace(200), AudioResult::Ok);
    }
    const auto played = speakers->rendered();
    // Each frame is two 4-byte floats, 8 bytes, so 480 frames give 3840 bytes.
    ASSERT_EQ(played.size(), 480u * 8u);
    // Float number 100 starts at byte 400 and should hold 100 / 960.
    EXPECT_EQ(std::memcmp(played.data() + 4 * 100, &samples[100], 4), 0);
    ASSERT_EQ(stream->currentPadding(padding), AudioResult::Ok);
    EXPECT_EQ(padding, 0u);

    speakers->unplug();
    EXPECT_EQ(stream->waitForSpace(100), AudioResult::DeviceInvalidated);
    EXPECT_EQ(stream->getBuffer(1, data), AudioResult::DeviceInvalidated);
}

TEST(AudioBackendTable, NamesCreateAndDefaultOverride) {
    const auto names = audioBackendNames();
    ASSERT_EQ(names.size(), 2u);
    for (const auto& name : names) {
        // Each listed name must create a backend that reports that same name, so the names can be
        // stored and used again later.
        auto backend = createAudioBackend(name);
        ASSERT_NE(backend, nullptr);
        EXPECT_EQ(backend->name(), name);
    }
    EXPECT_EQ(createAudioBackend("nope"), nullptr);

    auto scripted = std::make_shared<ScriptedAudioBackend>();
    setDefaultAudioBackend(scripted);
    EXPECT_EQ(defaultAudioBackend(), scripted);
    // Setting null drops the override, and the default is then something other than the scripted
    // backend.
    setDefaultAudioBackend(nullptr);
    EXPECT_NE(defaultAudioBackend(), scripted);
}

}  // namespace
