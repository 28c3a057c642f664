/*
 * Sends each PCM block down two independent roads, first to the hub and then to the speaker, so a
 * device that fails to open does not silence the hub. The speaker road copies bytes into heap
 * chunks and passes them through a queue to the SDL callback, which mixes in volume and frees
 * them. The hub road works under the mutex: it resamples, applies gain and gathers fixed-size
 * blocks in a staging buffer that carries leftovers from one call to the next. Device, hub session
 * and converter are all created lazily by the first block that needs them.
 */
#include "airplay/frontend/AppleWifiAudioPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include <QDebug>
#include <SDL.h>
#include <concurrentqueue/concurrentqueue.h>

#include "media/audio/SpeakerLevels.h"
#include "media/audio/SpeakerVolume.h"
#include "media/pcmhub/SourcePcmBlock.h"
#include "media/pcmhub/SourcePcmHub.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace airplay {

// The queue carries raw pointers, so whoever dequeues a chunk owns it and must delete it: the
// callback after playing it, pushFrame when making room, or drainQueue. The read position is
// length - remaining.
struct AppleWifiAudioPlayer::Chunk {
    uint32_t length = 0;
    uint32_t remaining = 0;
    std::unique_ptr<uint8_t[]> data;
};

struct AppleWifiAudioPlayer::Queue {
    // 1024 is only the initial capacity; the waiting audio is limited in bytes by queueBudget_,
    // not by this number.
    moodycamel::ConcurrentQueue<Chunk*> chunks{1024};
};

namespace {

// Both roads take their volume from here, so a stored value outside 0 to 100 cannot amplify or
// invert the sound.
int clampedVolume(const media::SpeakerLevels& levels) {
    return std::clamp(levels.volumePercent.load(), 0, 100);
}

}  // namespace

AppleWifiAudioPlayer::AppleWifiAudioPlayer(media::SpeakerLevels& levels, media::SourcePcmHub& hub)
    : levels_(levels),
      hub_(hub),
      queue_(std::make_unique<Queue>()),
      staging_(static_cast<size_t>(kHubBlockFrames) * 2, 0) {
    // A failure is only logged: opening a device fails later, while the hub road needs no SDL.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        qWarning() << "SDL_InitSubSystem(SDL_INIT_AUDIO) failed:" << SDL_GetError();
    }
}

AppleWifiAudioPlayer::~AppleWifiAudioPlayer() {
    // The device goes first, so that the callback can no longer touch the queue or current_ when
    // the members are destroyed.
    closeDevice();
    std::lock_guard lock(mutex_);
    endHubSessionLocked();
}

void AppleWifiAudioPlayer::pushFrame(const AirplayPcmBlock& block) {
    if (block.bytes.empty()) {
        return;
    }
    feedPcmHub(block);
    // A negative sample rate becomes 0 here, which openDevice rejects, instead of wrapping to a
    // huge unsigned rate.
    if (!openDevice(static_cast<uint32_t>(std::max(block.sampleRate, 0)), block.channels,
                    block.bitsPerSample)) {
        return;
    }
    // Drops an odd last byte so that chunks hold whole 16-bit samples: 1921 bytes become 1920.
    const uint32_t n = static_cast<uint32_t>(block.bytes.size()) & ~1u;
    if (n == 0) {
        return;
    }
    const uint32_t budget = queueBudget_.load();
    if (budget != 0) {
        Chunk* old = nullptr;
        // Oldest chunks go first to keep the delay short. The loop also ends when the queue is
        // empty, so a block larger than the whole budget is still queued. The chunk being played
        // is not counted, because the callback subtracts it on taking it.
        while (queuedBytes_.load() + n > budget && queue_->chunks.try_dequeue(old)) {
            queuedBytes_.fetch_sub(old->length);
            delete old;
        }
    }
    auto* chunk = new (std::nothrow) Chunk();
    if (chunk == nullptr) {
        return;
    }
    chunk->data.reset(new (std::nothrow) uint8_t[n]);
    if (!chunk->data) {
        delete chunk;
        return;
    }
    memcpy(chunk->data.get(), block.bytes.data(), n);
    chunk->length = n;
    chunk->remaining = n;
    // Counted before it is enqueued: the callback may take the chunk at once, and subtracting
    // first would wrap the unsigned counter.
    queuedBytes_.fetch_add(n);
    queue_->chunks.enqueue(chunk);
}

bool AppleWifiAudioPlayer::openDevice(uint32_t rate, uint16_t channels, uint16_t bits) {
    if (rate == 0 || channels == 0) {
        return false;
    }
    if (bits != 16) {
        qWarning() << "Unsupported audio bitsPerSample:" << bits
                   << ", only 16-bit PCM is supported here.";
        return false;
    }
    if (channels != 1 && channels != 2) {
        qWarning() << "Unsupported audio channels:" << channels;
        return false;
    }
    // Runs for every block, so an unchanged format must return here; reopening would drop the
    // queued sound.
    if (deviceOpen_ && deviceRate_ == rate && deviceChannels_ == channels && deviceBits_ == 16) {
        return true;
    }
    closeDevice();
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(rate);
    wanted.format = AUDIO_S16LSB;
    wanted.channels = static_cast<Uint8>(channels);
    // About 20 ms of frames, within 256 to 2048: 44100 Hz gives 882, while 8000 Hz gives 160 and
    // is raised to 256.
    wanted.samples = static_cast<Uint16>(std::clamp<uint32_t>(rate / 50, 256, 2048));
    wanted.callback = &AppleWifiAudioPlayer::sdlCallback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // With no allowed changes SDL converts to the hardware format itself, so the callback receives
    // the requested format and the fields below can record the request rather than obtained.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        qCritical() << "无法打开音频设备:" << SDL_GetError();
        qCritical() << "sampleRate=" << rate << "channels=" << channels << "bits=" << 16;
        return false;
    }
    device_ = device;
    deviceRate_ = rate;
    deviceChannels_ = channels;
    deviceBits_ = 16;
    deviceBufferFrames_ = wanted.samples;
    // A quarter second in bytes: 44100 Hz stereo is 44100 * 2 * 2 / 4 = 44100 bytes.
    queueBudget_.store(rate * channels * 2 / 4);
    deviceOpen_ = true;
    // SDL opens devices paused; playback starts only now that the budget and device fields are
    // set.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

// Deletes current_ too, which belongs to the callback, so the callback must be locked out or no
// device open.
void AppleWifiAudioPlayer::drainQueue() {
    Chunk* chunk = nullptr;
    while (queue_->chunks.try_dequeue(chunk)) {
        delete chunk;
    }
    queuedBytes_.store(0);
    delete current_;
    current_ = nullptr;
}

void AppleWifiAudioPlayer::closeDevice() {
    if (deviceOpen_) {
        SDL_PauseAudioDevice(device_, 1);
        SDL_LockAudioDevice(device_);
        drainQueue();
        // Unlocked before closing, because closing waits for SDL's audio thread, which takes the
        // same lock around the callback.
        SDL_UnlockAudioDevice(device_);
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    } else {
        drainQueue();
    }
    deviceOpen_ = false;
    deviceRate_ = 0;
    deviceChannels_ = 0;
    deviceBits_ = 0;
    deviceBufferFrames_ = 0;
    queueBudget_.store(0);
}

void AppleWifiAudioPlayer::sdlCallback(void* player, uint8_t* buffer, int byteCount) {
    if (player == nullptr || buffer == nullptr || byteCount <= 0) {
        return;
    }
    static_cast<AppleWifiAudioPlayer*>(player)->fill(buffer, byteCount);
}

void AppleWifiAudioPlayer::fill(uint8_t* buffer, int byteCount) {
    // Zero is silence in signed 16-bit, so an early return for mute or an empty queue leaves the
    // rest of the buffer silent.
    memset(buffer, 0, static_cast<size_t>(byteCount));
    // Nothing is taken from the queue while muted; pushFrame keeps it fresh by discarding the
    // oldest chunks.
    if (!levels_.outputAvailable.load() || levels_.muted.load()) {
        return;
    }
    const int volume = clampedVolume(levels_);
    int filled = 0;
    while (filled < byteCount) {
        if (current_ == nullptr) {
            Chunk* next = nullptr;
            if (!queue_->chunks.try_dequeue(next)) {
                return;
            }
            if (!next->data || next->length == 0 || next->remaining == 0 ||
                next->remaining > next->length) {
                delete next;
                continue;
            }
            queuedBytes_.fetch_sub(next->length);
            current_ = next;
        }
        // A chunk may span several callbacks and a callback several chunks. With length 1000 and
        // remaining 400, reading resumes at byte 600.
        const uint32_t copy =
            std::min<uint32_t>(current_->remaining, static_cast<uint32_t>(byteCount - filled));
        memcpy(buffer + filled, current_->data.get() + (current_->length - current_->remaining),
               copy);
        media::applySpeakerVolume(reinterpret_cast<int16_t*>(buffer + filled), copy, volume);
        filled += static_cast<int>(copy);
        current_->remaining -= copy;
        if (current_->remaining == 0) {
            delete current_;
            current_ = nullptr;
        }
    }
}

void AppleWifiAudioPlayer::setHubFeedEnabled(bool on) {
    std::lock_guard lock(mutex_);
    if (hubFeedOn_ == on) {
        return;
    }
    // Switching on opens no session; the next block does that in feedPcmHub.
    hubFeedOn_ = on;
    if (!on) {
        endHubSessionLocked();
    }
}

void AppleWifiAudioPlayer::freeConverterLocked() {
    // swr_free also nulls the pointer, which makes the next block build a new converter. Samples
    // still delayed inside the old one are lost.
    swr_free(&resampler_);
    inputRate_ = 0;
    inputChannels_ = 0;
    converted_.clear();
}

void AppleWifiAudioPlayer::endHubSessionLocked() {
    if (hubToken_ != 0) {
        hub_.endSession(hubToken_);
        hubToken_ = 0;
        if (sessionBlocks_ > 0) {
            qInfo().noquote() << "[airplay] PCM hub session ended after" << sessionBlocks_
                              << "blocks of 960 frames at 48000 Hz, peak" << sessionPeak_;
        }
        sessionBlocks_ = 0;
        sessionPeak_ = 0;
    }
    // Fewer than 960 staged frames are discarded, so they cannot leak into the next session.
    stagingFill_ = 0;
    freeConverterLocked();
}

void AppleWifiAudioPlayer::endHubSession() {
    std::lock_guard lock(mutex_);
    endHubSessionLocked();
}

void AppleWifiAudioPlayer::flush() {
    std::lock_guard lock(mutex_);
    stagingFill_ = 0;
    freeConverterLocked();
}

uint64_t AppleWifiAudioPlayer::hubToken() const {
    std::lock_guard lock(mutex_);
    return hubToken_;
}

// Called with mutex_ held. The new converter is built completely before the old one is released,
// so a failure leaves the old one and its recorded format untouched.
bool AppleWifiAudioPlayer::normalizeFormat(uint32_t rate, uint16_t channels) {
    if (rate == 0 || (channels != 1 && channels != 2)) {
        return false;
    }
    AVChannelLayout input{};
    AVChannelLayout output{};
    av_channel_layout_default(&input, channels);
    av_channel_layout_default(&output, 2);
    SwrContext* resampler = nullptr;
    int result = input.nb_channels == channels && output.nb_channels == 2
                     ? swr_alloc_set_opts2(&resampler, &output, AV_SAMPLE_FMT_S16, kHubRate, &input,
                                           AV_SAMPLE_FMT_S16, static_cast<int>(rate), 0, nullptr)
                     : AVERROR(EINVAL);
    if (result >= 0) {
        result = swr_init(resampler);
    }
    av_channel_layout_uninit(&input);
    av_channel_layout_uninit(&output);
    if (result < 0) {
        swr_free(&resampler);
        qWarning() << "Apple Wi-Fi source PCM converter initialization failed:" << result;
        return false;
    }
    swr_free(&resampler_);
    resampler_ = resampler;
    inputRate_ = rate;
    inputChannels_ = channels;
    qInfo() << "Apple Wi-Fi source PCM normalized from" << rate << "Hz," << channels
            << "channels, S16"
            << "to 48000 Hz S16 stereo";
    return true;
}

void AppleWifiAudioPlayer::feedPcmHub(const AirplayPcmBlock& block) {
    const int channels = block.channels;
    if (block.bytes.empty() || block.sampleRate <= 0 || block.bitsPerSample != 16 ||
        (channels != 1 && channels != 2)) {
        return;
    }
    const uint32_t frames = static_cast<uint32_t>(block.bytes.size() / (channels * 2u));
    if (frames == 0) {
        return;
    }
    std::lock_guard lock(mutex_);
    if (!hubFeedOn_) {
        return;
    }
    // The session begins before the consumer check, so a token exists even while nobody listens. A
    // token of 0 means none was given, and the next block tries again.
    if (hubToken_ == 0) {
        hubToken_ = hub_.beginSession();
        if (hubToken_ == 0) {
            return;
        }
    }
    if (!hub_.isConsumerEnabled(media::SourcePcmConsumer::RtmpAudio) &&
        !hub_.isConsumerEnabled(media::SourcePcmConsumer::VirtualMicrophone)) {
        return;
    }
    const uint32_t rate = static_cast<uint32_t>(block.sampleRate);
    // A format change rebuilds only the converter; staged frames are already 48000 Hz stereo and
    // stay usable.
    if (resampler_ == nullptr || inputRate_ != rate || inputChannels_ != channels) {
        if (!normalizeFormat(rate, static_cast<uint16_t>(channels))) {
            return;
        }
    }
    const int64_t delay = swr_get_delay(resampler_, rate);
    // Upper bound for the output, including input the converter still holds. 480 frames at 44100
    // Hz with no delay give 522.4, rounded up to 523.
    const int64_t out = av_rescale_rnd(delay + frames, kHubRate, rate, AV_ROUND_UP);
    if (out < 1 || out > 2147483647) {
        return;
    }
    try {
        converted_.resize(static_cast<size_t>(out) * 2);
    } catch (const std::bad_alloc&) {
        qWarning() << "Apple Wi-Fi source PCM buffer allocation failed";
        return;
    }
    uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(converted_.data())};
    const uint8_t* inPlanes[1] = {block.bytes.data()};
    const int f = swr_convert(resampler_, outPlanes, static_cast<int>(out), inPlanes,
                              static_cast<int>(frames));
    if (f < 0) {
        qWarning() << "Apple Wi-Fi source PCM frame conversion failed:" << f;
        stagingFill_ = 0;
        freeConverterLocked();
        return;
    }
    // The converter may keep a short input for itself and return it with later blocks.
    if (f == 0) {
        return;
    }
    converted_.resize(static_cast<size_t>(f) * 2);
    if (levels_.muted.load()) {
        // Mute writes zeros instead of skipping, so the hub keeps receiving blocks at the normal
        // pace.
        std::fill(converted_.begin(), converted_.end(), 0);
    } else {
        const float gain = static_cast<float>(clampedVolume(levels_)) / 100.0f;
        if (std::fabs(gain - 1.0f) >= 0.000001f) {
            for (int16_t& sample : converted_) {
                const long scaled = std::lround(static_cast<float>(sample) * gain);
                sample = static_cast<int16_t>(std::clamp<long>(scaled, -32768, 32767));
            }
        }
    }
    uint32_t taken = 0;
    const uint32_t total = static_cast<uint32_t>(f);
    // With 700 frames staged and 523 new ones, 260 complete a block that is written, and the other
    // 263 wait for the next call.
    while (taken < total) {
        const uint32_t room = kHubBlockFrames - stagingFill_;
        const uint32_t n = std::min(room, total - taken);
        std::copy_n(converted_.data() + static_cast<size_t>(taken) * 2, n * 2,
                    staging_.data() + static_cast<size_t>(stagingFill_) * 2);
        stagingFill_ += n;
        taken += n;
        if (stagingFill_ == kHubBlockFrames) {
            for (const int16_t sample : staging_) {
                // Measured after volume and mute. Widening to int first lets -32768 yield 32768.
                sessionPeak_ = std::max(sessionPeak_, std::abs(static_cast<int>(sample)));
            }
            hub_.write(hubToken_, staging_.data(), kHubBlockFrames, kHubRate, 2,
                       media::kSourcePcmNoTimestamp);
            hubBlocksWritten_++;
            sessionBlocks_++;
            stagingFill_ = 0;
        }
    }
}

}  // namespace airplay
