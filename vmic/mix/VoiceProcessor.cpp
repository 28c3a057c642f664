/*
 * Filters each stereo channel sample by sample with its own state, carrying filter memory and gate
 * levels from one block to the next. configure changes only the settings and reset only the
 * states, so a new volume takes effect without restarting the filters.
 */
#include "vmic/mix/VoiceProcessor.h"

#include <algorithm>
#include <cmath>

#include "vmic/mix/MixMath.h"

namespace vmic {

void VoiceProcessor::configure(int volumePercent, int noisePercent, bool direct) {
    gain_ = static_cast<float>(std::clamp(volumePercent, 0, 400)) / 100.0f;
    strength_ = static_cast<float>(std::clamp(noisePercent, 0, 100)) / 100.0f;
    direct_ = direct;
    if (direct) {
        dcPole_ = 0.9965f;
        smoothing_ = 0.45f;
    } else {
        dcPole_ = 0.999f;
        smoothing_ = 0.0f;
    }
}

void VoiceProcessor::reset() {
    channels_ = {};
}

float VoiceProcessor::processSample(ChannelState& s, std::int16_t sample) const {
    const float x = static_cast<float>(sample) / 32768.0f * gain_;
    // A constant input cancels in the difference, and what remains in the feedback decays by
    // dcPole_ per sample.
    float y = x - s.previousInput + dcPole_ * s.previousOutput;
    s.previousInput = x;
    s.previousOutput = y;

    if (strength_ > 0.0001f) {
        const float level = std::fabs(y);
        s.envelope += (level - s.envelope) * (level > s.envelope ? 0.25f : 0.002f);
        // The floor falls fast but rises very slowly, so speech hardly lifts it.
        s.noiseFloor += (s.envelope - s.noiseFloor) * (s.noiseFloor > s.envelope ? 0.05f : 0.0002f);
        // Keeps the threshold above zero, so that digital silence closes the gate.
        s.noiseFloor = std::max(s.noiseFloor, 0.000001f);
        const float threshold = (4.0f * strength_ + 1.5f) * s.noiseFloor;
        const float floorGain = 1.0f - 0.97f * strength_;
        float target = 0.0f;
        if (s.envelope >= 2.0f * threshold) {
            target = 1.0f;
        } else if (s.envelope <= threshold) {
            target = floorGain;
        } else {
            // At strength 0.5 floorGain is 0.515, and an envelope of 1.5 thresholds gives 0.7575.
            target = floorGain + (s.envelope - threshold) / threshold * (1.0f - floorGain);
        }
        // Opens quickly to keep word onsets and closes slowly.
        s.gateGain += (target - s.gateGain) * (target > s.gateGain ? 0.5f : 0.02f);
        y = s.gateGain * y;
    }

    if (smoothing_ > 0.0f) {
        s.smoothState += (y - s.smoothState) * (1.0f - smoothing_);
        y = s.smoothState;
    }
    return softClip(y);
}

void VoiceProcessor::process(std::int16_t* block, int frames) {
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            const float y = processSample(channels_[static_cast<std::size_t>(c)], block[2 * i + c]);
            block[2 * i + c] = floatToSample(y * 32767.0f);
        }
    }
}

}  // namespace vmic
