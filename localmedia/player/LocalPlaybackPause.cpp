/*
 * Stops and restarts a playback's clocks and works out the position to show.
 * toggleLocalPlaybackPause freezes the clocks through one helper; on resume it takes the video
 * clock's last update time as the start of the pause and shifts the pacing times by its length.
 * localPlaybackPosition reads the same clocks and changes nothing.
 */
#include "localmedia/player/LocalPlaybackPause.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <SDL.h>

#include "localmedia/player/LocalPlaybackState.h"

namespace localmedia {

namespace {

// A clock without a finite value is only flagged as paused, so no NaN is written back.
void freeze(LocalMediaClock& clock) {
    const double value = clock.get();
    if (std::isfinite(value)) {
        clock.set(value, clock.serial());
    }
    clock.setPaused(true);
}

}  // namespace

bool toggleLocalPlaybackPause(LocalPlaybackState& state) {
    if (state.abortRequested.load() || !state.videoClock) {
        return state.paused.load();
    }
    LocalMediaClock* audio = state.hasAudio ? state.audioClock.get() : nullptr;
    const SDL_AudioDeviceID device = state.audioDevice.load();
    if (!state.paused.load()) {
        freeze(*state.videoClock);
        if (audio != nullptr) {
            freeze(*audio);
        }
        state.paused.store(true);
        if (device != 0) {
            SDL_PauseAudioDevice(device, 1);
        }
        return true;
    }
    const double now = nowSeconds();
    const double video = state.videoClock->get();
    const double frozenSince = state.videoClock->lastUpdated();
    if (std::isfinite(video)) {
        // Frozen at 100.0 and resumed at 103.5 gives 3.5: a frame timer of 99.96 becomes 103.46.
        const double pausedFor = frozenSince > 0.0 && now > frozenSince ? now - frozenSince : 0.0;
        if (std::isfinite(pausedFor) && pausedFor > 0.0) {
            double timer = state.frameTimer.load();
            // A failed exchange reloads timer, so a value stored meanwhile by another thread is
            // shifted, not overwritten.
            while (!state.frameTimer.compare_exchange_weak(timer, timer + pausedFor)) {
            }
            // Zero means that no callback has run yet, so it stays zero.
            if (state.lastAudioCallbackUs.load() > 0) {
                state.lastAudioCallbackUs.fetch_add(
                    std::max<long long>(0, static_cast<long long>(pausedFor * 1000000.0)));
            }
        }
        state.videoClock->setAt(video, state.videoClock->serial(), now);
    }
    state.videoClock->setPaused(false);
    if (audio != nullptr) {
        const double value = audio->get();
        if (std::isfinite(value)) {
            audio->setAt(value, audio->serial(), now);
        }
        audio->setPaused(false);
    }
    state.paused.store(false);
    if (device != 0) {
        SDL_PauseAudioDevice(device, 0);
    }
    return false;
}

double localPlaybackPosition(const LocalPlaybackState& state) {
    const LocalMediaClock* clock =
        state.hasAudio && state.audioClock ? state.audioClock.get() : state.videoClock.get();
    if (clock == nullptr) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    double t = clock->get();
    if (!std::isfinite(t)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    t = std::max(t, 0.0);
    // With a duration of 60, 60.4 becomes 60; a duration of 0 sets no upper limit.
    if (state.durationSeconds > 0.0) {
        t = std::min(t, state.durationSeconds);
    }
    return t;
}

}  // namespace localmedia
