#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/ScriptedAudioBackend.h"
#include "vmic/engine/MicEngine.h"
#include "vmic/tests/support/SectionReader.h"
#include "vmic/tests/support/TestEnv.h"

// An engine on a manual mixer clock and a scriptable audio backend, with an
// in-process reader of its microphone section.
namespace vmic::test {

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        useUniqueIpcNamespace("engine");
        registryFolder = makeTempFolder("registry");
        clock = std::make_shared<ManualMixerClock>();
        audio = std::make_shared<platform::audio::ScriptedAudioBackend>();
        MicEngineOptions options;
        options.clock = clock;
        options.audio = audio;
        const std::string folder = registryFolder;
        options.registry = [folder] {
            return platform::RegistryStore(folder + "/user", folder + "/machine");
        };
        engine = std::make_unique<MicEngine>(options);
    }

    void TearDown() override {
        engine.reset();
        if (!registryFolder.empty()) {
            std::system(("rm -rf '" + registryFolder + "'").c_str());
        }
    }

    // Waits until the mixer thread sleeps for the first time after a start.
    void waitMixerReady(std::uint64_t sleepsBefore) {
        ASSERT_TRUE(waitFor([&] { return clock->sleeps() > sleepsBefore; }));
    }

    // Starts a source and waits for the mixer's first sleep.
    template <typename Start>
    void startAndSettle(Start start) {
        const std::uint64_t before = clock->sleeps();
        const bool wasRunning = engine->mixerRunning();
        ASSERT_EQ(start(), 0);
        if (!wasRunning) {
            waitMixerReady(before);
        }
    }

    // Advances the clock by `ticks` 10 ms steps, waiting for each tick.
    void tick(int ticks = 1) {
        for (int i = 0; i < ticks; ++i) {
            const std::uint64_t target = engine->ticksDone() + 1;
            const std::uint64_t sleeps = clock->sleeps();
            clock->advanceMs(10);
            // Done when the tick was processed and the mixer sleeps again.
            ASSERT_TRUE(waitFor([&] {
                return engine->ticksDone() >= target && clock->sleeps() > sleeps;
            })) << "tick "
                << target;
        }
    }

    // Everything the section holds now, as frames.
    std::vector<std::int16_t> drainSection() {
        if (!reader.isOpen()) {
            reader.open();
        }
        std::vector<std::uint8_t> bytes;
        reader.take(bytes);
        std::vector<std::int16_t> frames(bytes.size() / 2);
        std::memcpy(frames.data(), bytes.data(), bytes.size());
        return frames;
    }

    static std::vector<std::int16_t> constantFrames(int frames, std::int16_t value) {
        return std::vector<std::int16_t>(static_cast<std::size_t>(2 * frames), value);
    }

    void pushPcm(const std::vector<std::int16_t>& frames) {
        ASSERT_EQ(engine->playPcm(frames.data(), static_cast<int>(frames.size() * 2)), 0);
    }

    std::string registryFolder;
    std::shared_ptr<ManualMixerClock> clock;
    std::shared_ptr<platform::audio::ScriptedAudioBackend> audio;
    std::unique_ptr<MicEngine> engine;
    SectionReader reader;
};

}  // namespace vmic::test
