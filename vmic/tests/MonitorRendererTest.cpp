#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/ScriptedAudioBackend.h"
#include "vmic/sources/MonitorRenderer.h"
#include "vmic/tests/support/TestEnv.h"

namespace {

using namespace vmic;
using platform::audio::AudioFormat;
using platform::audio::SampleEncoding;
using vmic::test::waitFor;

// What one run of the renderer showed at the end of its data.
enum class Edge { Faded, NotFaded, Stalled, Failed };

void runShort(Edge* outcome) {
    *outcome = Edge::Failed;

    auto backend = std::make_shared<platform::audio::ScriptedAudioBackend>();
    auto speakers = backend->addRenderEndpoint(
        "Speakers", AudioFormat::make(SampleEncoding::Float, 48000, 2, 32));
    MonitorRenderer monitor(backend);
    ASSERT_TRUE(monitor.start());
    const std::vector<std::int16_t> block(960, 16384);
    for (int i = 0; i < 3; ++i) {
        monitor.feed(block.data(), 480);
    }
    auto heardData = [&] {
        const auto played = speakers->rendered();
        for (std::size_t at = 0; at + 8 <= played.size(); at += 8) {
            float value = 0;
            std::memcpy(&value, played.data() + at, 4);
            if (value == 0.5f) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(waitFor(heardData));
    const std::uint64_t underrunsAfterData = speakers->underrunFrames();
    // No more blocks: the device goes on playing padding.
    ASSERT_TRUE(waitFor([&] {
        const auto played = speakers->rendered();
        std::size_t frames = played.size() / 8;
        if (frames < 100) {
            return false;
        }
        float last = 0;
        std::memcpy(&last, played.data() + (frames - 1) * 8, 4);
        return last == 0.0f && speakers->renderedFrames() > 1500;
    }));
    monitor.stop();
    const auto played = speakers->rendered();
    std::vector<float> left(played.size() / 8);
    for (std::size_t i = 0; i < left.size(); ++i) {
        std::memcpy(&left[i], played.data() + i * 8, 4);
    }
    // The data run (0.5) ends; the next 64 frames fade from 0.5 to silence.
    std::size_t end = 0;
    while (end < left.size() && left[end] != 0.5f) {
        ++end;
    }
    ASSERT_LT(end, left.size()) << "no data was rendered";
    while (end < left.size() && left[end] == 0.5f) {
        ++end;
    }
    // The first padding frame repeats the last data frame exactly (d = 1).
    const std::size_t padding = end - 1;
    ASSERT_LT(padding + 64, left.size());
    bool faded = left[padding + 64] == 0.0f;
    for (std::size_t j = 0; j < 64; ++j) {
        const float d = static_cast<float>(64 - j) / 64.0f;
        faded = faded && std::abs(left[padding + j] - d * 0.5f) < 1e-6f;
    }
    if (!faded && speakers->underrunFrames() > underrunsAfterData) {
        // The render thread was starved long enough for the device to drain
        // (a loaded machine); the monitor then restarts from silence.
        *outcome = Edge::Stalled;
        return;
    }
    *outcome = faded ? Edge::Faded : Edge::NotFaded;
}

TEST(MonitorRenderer, RunningShortFadesFromTheLastFrameIntoSilence) {
    // A run whose render thread was held back until the device drained shows
    // no edge; such runs are repeated (a bounded number of times).
    Edge edge = Edge::Stalled;
    int stalled = -1;
    while (edge == Edge::Stalled && ++stalled < 20) {
        runShort(&edge);
    }
    ASSERT_NE(edge, Edge::Failed);
    EXPECT_NE(edge, Edge::Stalled) << "every run's render thread was held back";
    EXPECT_EQ(edge, Edge::Faded);
}

TEST(MonitorRenderer, NoRenderDeviceFailsToStart) {
    auto backend = std::make_shared<platform::audio::ScriptedAudioBackend>();
    MonitorRenderer monitor(backend);
    EXPECT_FALSE(monitor.start());
    EXPECT_EQ(monitor.lastResult(), kNotFound);
    EXPECT_FALSE(monitor.stop());
}

}  // namespace
