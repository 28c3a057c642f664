/*
 * Plays PCM through an SDL audio device by queueing buffers instead of using a callback. open must
 * succeed before queue accepts data; queue holds the caller back while the backlog is too large,
 * and drain waits for it to empty. Both rely on waitWhileAbove, which gives up when playback
 * stalls.
 */
#include "vcam/WaveOutQueue.h"

#include <chrono>
#include <thread>

#include <SDL.h>

namespace vcam {

WaveOutQueue::~WaveOutQueue() {
    close();
}

bool WaveOutQueue::open() {
    if (device_ != 0) {
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    subsystemStarted_ = true;
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = kChannels;
    wanted.samples = 1024;
    wanted.callback = nullptr;  // queued, not pulled
    SDL_AudioSpec obtained{};
    // With no format changes allowed, SDL converts to the device's own format, so callers can keep
    // to the wanted one.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted_ = false;
        return false;
    }
    // SDL opens devices paused; without this the queue would never shrink.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

std::uint32_t WaveOutQueue::queue(const std::uint8_t* bytes, std::size_t length) {
    if (device_ == 0) {
        return 6;
    }
    if (bytes == nullptr || length == 0 || length > 0xFFFFFFFFu) {
        return 87;
    }
    // Waits for the existing backlog only, so the queue may exceed the limit by this one buffer.
    if (!waitWhileAbove(kMaxQueuedBytes, 1)) {
        return 29;
    }
    if (SDL_QueueAudio(device_, bytes, static_cast<Uint32>(length)) != 0) {
        return 29;
    }
    return 0;
}

std::size_t WaveOutQueue::queuedBytes() const {
    return device_ == 0 ? 0 : SDL_GetQueuedAudioSize(device_);
}

bool WaveOutQueue::waitWhileAbove(std::size_t limit, int stepMs) const {
    using Clock = std::chrono::steady_clock;
    std::size_t lowest = queuedBytes();
    auto progressAt = Clock::now();
    while (true) {
        const std::size_t queued = queuedBytes();
        if (queued <= limit) {
            return true;
        }
        const auto now = Clock::now();
        // The time limit restarts at each new low, so a long backlog may take longer than stallMs_
        // in total as long as it keeps shrinking.
        if (queued < lowest) {
            lowest = queued;
            progressAt = now;
        } else if (now - progressAt >= std::chrono::milliseconds(stallMs_)) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    }
}

bool WaveOutQueue::drain() {
    if (device_ == 0) {
        return true;
    }
    if (!waitWhileAbove(0, 5)) {
        // Drops what is left after a stall, so a later wait starts from an empty queue.
        SDL_ClearQueuedAudio(device_);
        return false;
    }
    return true;
}

void WaveOutQueue::setPaused(bool paused) {
    if (device_ != 0) {
        SDL_PauseAudioDevice(device_, paused ? 1 : 0);
    }
}

void WaveOutQueue::close() {
    if (device_ != 0) {
        drain();
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (subsystemStarted_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted_ = false;
    }
}

}  // namespace vcam
