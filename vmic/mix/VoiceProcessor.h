#pragma once

#include <array>
#include <cstdint>

// The real microphone's voice chain, per channel: gain, DC blocker, noise
// gate (only when the strength is above 0.0001), optional one-pole smoothing
// and the soft clip. Works in place on interleaved signed 16-bit stereo.
//
// Threads: configure() and process() on the mixer thread; reset() under the
// engine lock while the mixer thread is not running.
namespace vmic {

class VoiceProcessor {
public:
    // volumePercent 0..400 (100 = unity), noisePercent 0..100.
    void configure(int volumePercent, int noisePercent, bool direct);
    void process(std::int16_t* block, int frames);
    // Restores the per-channel states; keeps the configuration.
    void reset();

    float gain() const { return gain_; }
    float strength() const { return strength_; }
    float dcPole() const { return dcPole_; }
    float smoothing() const { return smoothing_; }
    float gateGain(int channel) const {
        return channels_[static_cast<std::size_t>(channel)].gateGain;
    }

private:
    struct ChannelState {
        float previousInput = 0.0f;
        float previousOutput = 0.0f;
        float smoothState = 0.0f;
        float envelope = 0.0f;
        float noiseFloor = 0.0005f;
        float gateGain = 1.0f;
    };

    float processSample(ChannelState& state, std::int16_t sample) const;

    float gain_ = 1.0f;
    float strength_ = 0.0f;
    bool direct_ = false;
    float dcPole_ = 0.9975f;
    float smoothing_ = 0.35f;
    std::array<ChannelState, 2> channels_{};
};

}  // namespace vmic
