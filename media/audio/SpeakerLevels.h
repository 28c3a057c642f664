#pragma once

#include <atomic>

// The speaker controls of the cast sound, shared by every audio player.
//
// One process-wide instance (processSpeakerLevels()) holds the values the
// shell and the preview window write: the speaker level in percent, mute, and
// whether a default output device exists. Players read them with atomic loads
// on their decode and audio-callback threads; tests build their own instance.
//
// Threads: any thread.
namespace media {

struct SpeakerLevels {
    std::atomic<int> volumePercent{50};  // `speakerVolume`
    std::atomic<bool> muted{false};      // `speakerMuted`
    // `audioOutputAvailable`: set at start-up when a default output exists.
    std::atomic<bool> outputAvailable{false};
};

// The program's speaker values.
SpeakerLevels& processSpeakerLevels();

}  // namespace media
