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
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted_ = false;
        return false;
    }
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
    while (queuedBytes() > kMaxQueuedBytes) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (SDL_QueueAudio(device_, bytes, static_cast<Uint32>(length)) != 0) {
        return 29;
    }
    return 0;
}

std::size_t WaveOutQueue::queuedBytes() const {
    return device_ == 0 ? 0 : SDL_GetQueuedAudioSize(device_);
}

void WaveOutQueue::drain() {
    while (queuedBytes() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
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
