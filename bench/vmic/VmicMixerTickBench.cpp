// Cost of one 10 ms mixer tick: the pulls, the voice processor, the mix and
// the section write, with one source (the PCM queue) and with three (the real
// microphone through the voice processor, a media file and system audio).
// The reference is the tick's real-time budget (10 ms): the ratio is the
// share of one core the mixer needs.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "vmic/mix/MixMath.h"
#include "vmic/mix/SourceRing.h"
#include "vmic/mix/VoiceProcessor.h"
#include "vmic/section/SharedAudioWriter.h"

namespace {

using namespace vmic;

constexpr int kTicks = 20000;

std::vector<std::int16_t> tone(double hz, double amplitude) {
    std::vector<std::int16_t> block(960);
    for (int i = 0; i < 480; ++i) {
        const auto v = static_cast<std::int16_t>(amplitude * std::sin(2 * M_PI * hz * i / 48000.0));
        block[static_cast<std::size_t>(2 * i)] = block[static_cast<std::size_t>(2 * i + 1)] = v;
    }
    return block;
}

double run(bool threeSources) {
    SourceRing main;
    SourceRing material;
    SourceRing system;
    main.allocate(SourceRing::kDefaultCapacity);
    material.allocate(SourceRing::kDefaultCapacity);
    system.allocate(SourceRing::kDefaultCapacity);
    SharedAudioWriter section(SharedAudioWriter::Kind::Microphone);
    if (!section.open(false, 500)) {
        std::fprintf(stderr, "cannot open the section\n");
        std::exit(1);
    }
    VoiceProcessor voice;
    const auto voiceBlock = tone(440, 9000);
    const auto materialBlock = tone(660, 6000);
    const auto systemBlock = tone(880, 3000);
    std::vector<std::int16_t> mainOut(960);
    std::vector<std::int16_t> materialOut(960);
    std::vector<std::int16_t> systemOut(960);

    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t tick = 1; tick <= kTicks; ++tick) {
        // Producers (not counted separately: they run on other threads).
        if (threeSources) {
            main.capturePush(voiceBlock.data(), 480, 480, 480, 0);
            material.push(materialBlock.data(), 1920);
            system.push(systemBlock.data(), 1920);
        } else {
            main.push(voiceBlock.data(), 1920);
        }
        // The tick.
        auto* out = reinterpret_cast<std::uint8_t*>(mainOut.data());
        if (threeSources) {
            main.pull(out, 1920, tick, 1920, PullKind::Stream, true);
            material.pull(reinterpret_cast<std::uint8_t*>(materialOut.data()), 1920, tick, 1920,
                          PullKind::Media, false);
            system.pull(reinterpret_cast<std::uint8_t*>(systemOut.data()), 1920, tick, 1920,
                        PullKind::Stream, true);
            voice.configure(120, 40, false);
            voice.process(mainOut.data(), 480);
            scaleBlock(materialOut.data(), materialOut.data(), 480, 80);
        } else {
            main.pull(out, 1920, tick, 1920, PullKind::Queue, false);
        }
        mixBlock(mainOut.data(), mainOut.data(), true, materialOut.data(), threeSources,
                 systemOut.data(), threeSources, 480);
        section.write(mainOut.data(), 480);
        // The reader side keeps the ring from filling up.
        std::atomic_ref<std::uint32_t>(section.header()->filledBytes).store(0);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(elapsed).count() / kTicks;
}

}  // namespace

int main() {
    const std::string ns = "vmicbench" + std::to_string(getpid());
    setenv("OZRA_IPC_NAMESPACE", ns.c_str(), 1);
    const double budget = 10'000'000.0;  // ns per tick
    struct Case {
        const char* name;
        bool three;
    } cases[] = {{"one source (PCM queue)", false}, {"three sources, voice processor on", true}};
    std::printf("mixer tick cost over %d ticks (reference: the 10 ms tick budget)\n", kTicks);
    for (const auto& c : cases) {
        const double ns = run(c.three);
        std::printf("  %-36s %9.0f ns/tick  %7.4f %% of budget\n", c.name, ns, 100.0 * ns / budget);
    }
    return 0;
}
