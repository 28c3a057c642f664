/*
 * Plays the mixer's blocks on the default output device. feed() pushes 16-bit stereo into ring_
 * while running_ is set; the render thread pulls it in 480-frame blocks, turns it into the
 * device's float format in a local ring and writes from there to the device. On each wake run()
 * works out how many frames the device queue lacks, fills what it can with audio, pads a short
 * queue with silence and smooths the joins with EdgeFade. Setup failures and loop errors both end
 * in finish(), which records the result, clears running_ and closes the stream.
 */
#include "vmic/sources/MonitorRenderer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include <pthread.h>

#include "vmic/sources/Resampler.h"

namespace vmic {

namespace audio = platform::audio;

namespace {

HResult renderFailure(audio::AudioResult result) {
    switch (result) {
        case audio::AudioResult::DeviceInvalidated:
            return kDeviceInvalidated;
        case audio::AudioResult::NotFound:
            return kNotFound;
        case audio::AudioResult::UnsupportedFormat:
            return kNotSupported;
        default:
            return kFail;
    }
}

// Cross-fades runs of data and of silence padding.
class EdgeFade {
public:
    // The fade lasts rate / 750 frames rounded up, about 1.33 ms: 64 frames at 48000 Hz, 59 at
    // 44100 Hz.
    EdgeFade(int channels, int rate)
        : channels_(channels),
          length_(std::max(1, (rate + 749) / 750)),
          last_(static_cast<std::size_t>(channels), 0.0f),
          from_(static_cast<std::size_t>(channels), 0.0f) {}

    // Blends from the last frame put out into the new run when data changes to silence or back.
    // With a length of 64 the first frame is all old value, the second keeps 63/64 of it, the last
    // 1/64. A run shorter than the fade leaves remaining_ for the next call. An empty run returns
    // at once, so it neither counts as an edge nor reads a frame before the buffer.
    void apply(float* frames, std::uint32_t count, bool data) {
        if (count == 0) {
            return;
        }
        if (data != lastWasData_) {
            from_ = last_;
            remaining_ = length_;
            lastWasData_ = data;
        }
        for (std::uint32_t i = 0; i < count && remaining_ > 0; ++i, --remaining_) {
            const float d = static_cast<float>(remaining_) / static_cast<float>(length_);
            for (int c = 0; c < channels_; ++c) {
                float& sample =
                    frames[static_cast<std::size_t>(i) * static_cast<std::size_t>(channels_) +
                           static_cast<std::size_t>(c)];
                sample = d * from_[static_cast<std::size_t>(c)] + (1.0f - d) * sample;
            }
        }
        // Kept after blending, so an edge that cuts a fade short starts from what was really put
        // out and makes no jump.
        std::memcpy(
            last_.data(),
            frames + static_cast<std::size_t>(count - 1) * static_cast<std::size_t>(channels_),
            sizeof(float) * static_cast<std::size_t>(channels_));
    }

    void resetToSilence() {
        std::fill(last_.begin(), last_.end(), 0.0f);
        remaining_ = 0;
        lastWasData_ = false;
    }

private:
    int channels_;
    int length_;
    std::vector<float> last_;
    std::vector<float> from_;
    int remaining_ = 0;
    // With this value audio that comes first plays unfaded, while silence that comes first counts
    // as an edge from zeros.
    bool lastWasData_ = true;
};

}  // namespace

bool MonitorRenderer::start() {
    stop();
    lastResult_.store(0);
    ring_.allocate(SourceRing::kDefaultCapacity);
    stopFlag_.store(false);
    try {
        thread_ = std::thread([this] { run(); });
    } catch (...) {
        lastResult_.store(kThreadFailed);
        return false;
    }
    for (int i = 0; i < 300; ++i) {
        if (running_.load() || lastResult_.load() != 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return running_.load();
}

bool MonitorRenderer::stop() {
    // Read before the join, so a thread that has already failed counts as not running.
    const bool was = running_.load();
    stopFlag_.store(true);
    if (thread_.joinable()) {
        thread_.join();
    }
    running_.store(false);
    return was;
}

void MonitorRenderer::feed(const std::int16_t* block, int frames) {
    if (running_.load()) {
        ring_.push(block, static_cast<std::int64_t>(frames) * 4);
    }
}

void MonitorRenderer::run() {
    pthread_setname_np(pthread_self(), "mic-monitor");
    HResult result = kOk;
    std::unique_ptr<audio::RenderStream> stream;
    Resampler resampler;

    auto finish = [&](HResult failure) {
        if (failure != kOk && !stopFlag_.load()) {
            lastResult_.store(failure);
        }
        running_.store(false);
        if (stream) {
            stream->stop();
            stream.reset();
        }
    };

    if (!backend_) {
        finish(kFail);
        return;
    }
    audio::EndpointInfo endpoint;
    if (const auto r = backend_->defaultEndpoint(audio::Flow::Render, endpoint);
        r != audio::AudioResult::Ok) {
        finish(renderFailure(r));
        return;
    }
    audio::AudioResult opened = audio::AudioResult::Ok;
    stream = backend_->openRender(endpoint, audio::StreamOptions{}, opened);
    if (!stream) {
        finish(renderFailure(opened));
        return;
    }
    const audio::AudioFormat format = stream->format();
    // The loop writes packed 32-bit floats, so a frame must be exactly channels x 4 bytes: 8 for
    // stereo.
    if (format.encoding != audio::SampleEncoding::Float || format.bitsPerSample != 32 ||
        format.sampleRate <= 0 || format.channels < 1 || format.blockAlign != format.channels * 4) {
        finish(kNotSupported);
        return;
    }
    const int rate = format.sampleRate;
    const int channels = format.channels;
    // Two channels with another mask are not a plain left/right pair and go through the resampler
    // even at 48000 Hz.
    const bool stereo =
        channels == 2 &&
        (format.channelMask == 0 ||
         format.channelMask == (audio::kChannelFrontLeft | audio::kChannelFrontRight));
    const bool convert = rate != 48000 || !stereo;
    if (convert && !resampler.open(48000, 2, Resampler::Sample::S16, rate, channels,
                                   Resampler::Sample::Float)) {
        finish(resampler.lastResult() != kOk ? resampler.lastResult() : kFail);
        return;
    }
    const std::uint32_t bufferFrames = stream->bufferFrames();
    if (bufferFrames == 0) {
        finish(kFail);
        return;
    }
    const std::int64_t frameBytes = static_cast<std::int64_t>(channels) * 4;
    SourceRing local;
    local.allocate(static_cast<std::int64_t>(rate) * frameBytes);
    const std::int64_t defaultPeriod = stream->defaultPeriod100ns();
    // The device period in frames, rounded up: 100000 units (10 ms) at 48000 Hz are 480, and
    // 101587 units at 44100 Hz give 448. Without a period the whole buffer stands in for it.
    const std::uint32_t devicePeriod =
        defaultPeriod > 0
            ? std::min<std::uint32_t>(
                  bufferFrames,
                  static_cast<std::uint32_t>(
                      (static_cast<std::int64_t>(rate) * defaultPeriod + 9999999) / 10000000))
            : bufferFrames;
    if (const auto started = stream->start(); started != audio::AudioResult::Ok) {
        finish(renderFailure(started));
        return;
    }
    running_.store(true);

    EdgeFade fade(channels, rate);
    std::uint64_t pullCounter = 0;
    std::uint64_t endTime = 0;
    std::vector<std::uint8_t> block(1920);
    std::vector<std::uint8_t> converted;
    converted.reserve(static_cast<std::size_t>(rate / 50) * static_cast<std::size_t>(frameBytes));

    while (!stopFlag_.load()) {
        // A timeout only goes round to look at stopFlag_ again, so stop() does not hang on a
        // device that asks for nothing.
        const auto waited = stream->waitForSpace(200);
        if (waited == audio::AudioResult::Timeout) {
            continue;
        }
        if (waited != audio::AudioResult::Ok) {
            result = renderFailure(waited);
            break;
        }
        std::uint32_t padding = 0;
        if (const auto r = stream->currentPadding(padding); r != audio::AudioResult::Ok) {
            result = renderFailure(r);
            break;
        }
        const std::uint64_t now = audio::monotonicNow100ns();
        // endTime is when the frames queued last should run out; 100000 units of 100 ns allow 10
        // ms more before the queue counts as drained. Setting it to 0 keeps this from repeating
        // until something is written again.
        if (padding == 0 && endTime != 0 && now > endTime + 100000) {
            // The device drained: drop the backlog and fade in again.
            local.clear();
            if (convert && !resampler.flush()) {
                result = resampler.lastResult() != kOk ? resampler.lastResult() : kFail;
                break;
            }
            fade.resetToSilence();
            endTime = 0;
        }
        // 10 ms plus one device period, at most the whole buffer: 480 + 480 = 960 frames at 48000
        // Hz.
        const std::uint32_t target = std::min<std::uint32_t>(
            static_cast<std::uint32_t>((rate + 99) / 100) + devicePeriod, bufferFrames);
        if (padding >= target) {
            continue;
        }
        const std::uint32_t want = target - padding;
        const std::int64_t need = static_cast<std::int64_t>(want) * frameBytes;
        bool failed = false;
        while (local.fillBytes() < need) {
            if (ring_.fillBytes() < 1920 || stopFlag_.load()) {
                break;
            }
            ++pullCounter;
            const std::int64_t framesNeeded = (need - local.fillBytes()) / frameBytes;
            // 10 ms blocks still needed, rounded up: 882 missing frames at 44100 Hz are 2 blocks,
            // so pull() is given 3840 bytes.
            const std::int64_t blocks = (framesNeeded * 100 + rate - 1) / rate;
            ring_.pull(block.data(), 1920, pullCounter, blocks * 1920, PullKind::Monitor, false);
            if (convert) {
                converted.clear();
                if (!resampler.process(block.data(), 480, converted) ||
                    converted.size() % static_cast<std::size_t>(frameBytes) != 0) {
                    result = resampler.lastResult() != kOk ? resampler.lastResult() : kUnexpected;
                    failed = true;
                    break;
                }
                local.push(converted.data(), static_cast<std::int64_t>(converted.size()));
            } else {
                float samples[960];
                const auto* s16 = reinterpret_cast<const std::int16_t*>(block.data());
                for (int i = 0; i < 960; ++i) {
                    samples[i] = static_cast<float>(s16[i]) * (1.0f / 32768.0f);
                }
                local.push(samples, sizeof samples);
            }
        }
        if (failed) {
            break;
        }
        const auto available = static_cast<std::uint32_t>(
            std::min<std::int64_t>(need, local.fillBytes()) / frameBytes);
        // Silence is added only to bring the queue up to one device period. With period 480,
        // padding 100 and 200 frames available, 380 are written, 180 of them silent; with 500
        // available there is no silence.
        const std::uint32_t minimum =
            std::min<std::uint32_t>(devicePeriod > padding ? devicePeriod - padding : 0, want);
        const std::uint32_t frames = std::max(available, minimum);
        if (frames == 0) {
            continue;
        }
        std::uint8_t* data = nullptr;
        const auto got = stream->getBuffer(frames, data);
        // Nothing has been taken from local yet, so the audio waits there for the next wake.
        if (got == audio::AudioResult::BufferPending || got == audio::AudioResult::BufferTooLarge) {
            continue;
        }
        if (got != audio::AudioResult::Ok) {
            result = renderFailure(got);
            break;
        }
        const std::int64_t bytes = static_cast<std::int64_t>(frames) * frameBytes;
        const std::int64_t copied = local.take(
            data, std::min<std::int64_t>(bytes, static_cast<std::int64_t>(available) * frameBytes));
        std::memset(data + copied, 0, static_cast<std::size_t>(bytes - copied));
        auto* samples = reinterpret_cast<float*>(data);
        const auto dataFrames = static_cast<std::uint32_t>(copied / frameBytes);
        // Data lies first in the buffer, then the padding, and the calls must keep that order
        // because fade carries its last frame from one to the next.
        fade.apply(samples, dataFrames, true);
        fade.apply(
            samples + static_cast<std::size_t>(dataFrames) * static_cast<std::size_t>(channels),
            frames - dataFrames, false);
        if (const auto released = stream->releaseBuffer(frames);
            released != audio::AudioResult::Ok) {
            result = renderFailure(released);
            break;
        }
        // Frames just written plus those already queued, in 100 ns units: 960 frames at 48000 Hz
        // end 200000 units, or 20 ms, after now.
        endTime = now + static_cast<std::uint64_t>(frames + padding) * 10000000u /
                            static_cast<std::uint64_t>(rate);
    }
    finish(result);
}

}  // namespace vmic
