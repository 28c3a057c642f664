/*
 * Captures audio from one input endpoint on its own thread and pushes it to a SourceRing as 16-bit
 * stereo at 48 kHz. start() launches run() and waits briefly for it to report running or an error
 * through the shared control_ fields. run() opens the endpoint, tries for a shorter period, and
 * then gathers the packets of each wake into one block. Along the way it measures how late packets
 * arrive and where the stream breaks, and it hands both to the ring with the samples. Every way
 * out of run() goes through finish(), which records the error and releases the stream.
 */
#include "vmic/sources/CaptureWorker.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <limits>
#include <vector>

#include <pthread.h>

#include "vmic/sources/Resampler.h"
#include "vmic/sources/SampleConversion.h"

namespace vmic {

namespace audio = platform::audio;

namespace {

// Timeout and BufferEmpty count as success because they only mean that no data is there yet. A
// caller that needs an error must check for kOk itself.
HResult toHResult(audio::AudioResult result) {
    switch (result) {
        case audio::AudioResult::Ok:
        case audio::AudioResult::Timeout:
        case audio::AudioResult::BufferEmpty:
            return kOk;
        case audio::AudioResult::NotFound:
            return kNotFound;
        case audio::AudioResult::UnsupportedFormat:
            return kUnsupportedFormat;
        case audio::AudioResult::DeviceInvalidated:
            return kDeviceInvalidated;
        case audio::AudioResult::BufferTooLarge:
            return kBufferTooLarge;
        case audio::AudioResult::BufferPending:
            return kBufferPending;
        case audio::AudioResult::WrongState:
            return kUnexpected;
        case audio::AudioResult::Failed:
            return kFail;
    }
    return kFail;
}

// The largest packet delays of the last 8 fully timed wakes.
class DelayHistory {
public:
    // Once eight values are stored, the oldest is overwritten. Delays are in units of 100 ns.
    void add(std::int64_t delay) {
        values_[next_] = delay;
        next_ = (next_ + 1) % values_.size();
        count_ = std::min(count_ + 1, values_.size());
    }
    // The old values can stay, since threshold() looks back no further than count_ entries.
    void clear() { count_ = 0; }
    // With fewer than four wakes the largest delay says too little, and packets are then not
    // judged late.
    bool hasThreshold() const { return count_ >= 4; }
    // For example, delays of 1, 3, 2 and 1 ms give a threshold of 8 ms.
    std::int64_t threshold() const {
        std::int64_t largest = 0;
        for (std::size_t i = 0; i < count_; ++i) {
            // Walks back from the newest entry. Adding the size first keeps the unsigned index
            // from wrapping: with next_ at 0, the newest entry is 7.
            largest = std::max(largest, values_[(next_ + values_.size() - 1 - i) % values_.size()]);
        }
        return largest + 50000;  // + 5 ms
    }

private:
    std::array<std::int64_t, 8> values_{};
    std::size_t next_ = 0;
    std::size_t count_ = 0;
};

// Larger than a block can be, so taking the minimum with the block length yields the whole block.
constexpr std::int64_t kNoDiscontinuity = std::numeric_limits<std::int64_t>::max();

}  // namespace

// A failed enumeration is reported as no endpoints.
int CaptureWorker::countActiveEndpoints(audio::AudioBackend& backend) {
    std::vector<audio::EndpointInfo> endpoints;
    if (backend.enumerate(audio::Flow::Capture, endpoints) != audio::AudioResult::Ok) {
        return 0;
    }
    return static_cast<int>(endpoints.size());
}

bool CaptureWorker::start(int index, SourceRing* ring) {
    // An earlier run has to end first, because assigning to a std::thread that is still joinable
    // terminates the process.
    stop();
    control_.lastResult.store(0);
    if (index < 0 || ring == nullptr || !backend_) {
        control_.lastResult.store(kInvalidArg);
        return false;
    }
    // The ring and the stop flag must be set before the thread exists, since run() reads both.
    control_.ring = ring;
    control_.stopFlag.store(false);
    try {
        control_.thread = std::thread([this, index] { run(index); });
    } catch (...) {
        control_.ring = nullptr;
        control_.lastResult.store(kThreadFailed);
        return false;
    }
    // Waits up to about 400 ms (200 times 2 ms) and leaves early on success or error. If setup
    // takes longer, start() returns false while the thread goes on.
    for (int i = 0; i < 200; ++i) {
        if (control_.running.load() || control_.lastResult.load() != 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return control_.running.load();
}

void CaptureWorker::stop() {
    control_.stopAndJoin();
}

void CaptureWorker::run(int index) {
    pthread_setname_np(pthread_self(), "mic-capture");
    HResult result = kOk;
    bool setupDone = false;
    std::unique_ptr<audio::CaptureStream> stream;
    Resampler resampler;
    SourceRing* ring = control_.ring;

    // The common exit of run(). The error is stored before running is cleared, so whoever sees the
    // worker stopped can already read the reason.
    auto finish = [&](HResult failure) {
        // A failure inside the loop after a stop request is not reported.
        if (failure != kOk && (!setupDone || !control_.stopFlag.load())) {
            control_.lastResult.store(failure);
        }
        control_.running.store(false);
        if (stream) {
            stream->stop();
            stream.reset();
        }
        resampler.close();
    };

    std::vector<audio::EndpointInfo> endpoints;
    // A failed enumeration is treated as an empty list and so ends in kNotFound.
    if (backend_->enumerate(audio::Flow::Capture, endpoints) != audio::AudioResult::Ok) {
        endpoints.clear();
    }
    if (index >= static_cast<int>(endpoints.size())) {
        finish(kNotFound);
        return;
    }
    const audio::EndpointInfo endpoint = endpoints[static_cast<std::size_t>(index)];
    audio::AudioResult opened = audio::AudioResult::Ok;
    stream = backend_->openCapture(endpoint, audio::StreamOptions{}, opened);
    if (!stream) {
        // No stream together with a result that maps to kOk would otherwise end the thread without
        // an error.
        finish(toHResult(opened) == kOk ? kFail : toHResult(opened));
        return;
    }
    const audio::AudioFormat format = stream->format();
    if (!isSupportedCaptureFormat(format)) {
        finish(kUnsupportedFormat);
        return;
    }
    const int rate = format.sampleRate;
    // Audio already at 48 kHz is converted straight to 16 bits. Other rates go through the
    // resampler as stereo float.
    if (rate != 48000 &&
        !resampler.open(rate, 2, Resampler::Sample::Float, 48000, 2, Resampler::Sample::S16)) {
        finish(resampler.lastResult());
        return;
    }

    // Low-latency attempt: a period of at least 5 ms, a multiple of the
    // fundamental period, when it is shorter than the engine's default.
    audio::EnginePeriod period;
    if (backend_->enginePeriod(endpoint, period) == audio::AudioResult::Ok &&
        period.fundamentalFrames > 0 && period.minimumFrames > 0 &&
        period.minimumFrames <= period.defaultFrames &&
        period.defaultFrames <= period.maximumFrames) {
        // 5 ms rounded up to whole frames, then up to a multiple of the fundamental period. At
        // 44100 Hz that is 221 frames, and with a fundamental period of 32 it becomes 224.
        std::uint32_t frames = std::max<std::uint32_t>(
            period.minimumFrames, static_cast<std::uint32_t>((rate + 199) / 200));
        frames = (frames + period.fundamentalFrames - 1) / period.fundamentalFrames *
                 period.fundamentalFrames;
        if (frames < period.defaultFrames) {
            audio::StreamOptions lowLatency;
            lowLatency.periodFrames = frames;
            audio::AudioResult lowResult = audio::AudioResult::Ok;
            // The default stream is kept while this one is tried, and is replaced only once the
            // new one has started. A failed attempt therefore costs nothing but the lower latency.
            auto low = backend_->openCapture(endpoint, lowLatency, lowResult);
            if (low && low->start() == audio::AudioResult::Ok) {
                stream = std::move(low);
            }
        }
    }
    if (const auto started = stream->start(); started != audio::AudioResult::Ok) {
        finish(toHResult(started));
        return;
    }

    // Read after the final choice of stream, as the two may have different buffers.
    const std::uint32_t bufferFrames = stream->bufferFrames();
    std::vector<float> floatBuffer;
    std::vector<std::uint8_t> output;  // 16-bit stereo 48 kHz frames of one wake
    std::vector<std::uint8_t> resampled;
    output.reserve(static_cast<std::size_t>(std::max<std::uint32_t>(bufferFrames, 4800)) * 4 * 2);
    if (rate != 48000) {
        floatBuffer.resize(static_cast<std::size_t>(std::max<std::uint32_t>(bufferFrames, 1)) * 2);
    }
    // Limits what one wake reads, so a steady flow of packets can't hold the inner loop forever.
    // Without a known buffer size the limit is 20 ms, or 882 frames at 44100 Hz.
    const std::uint64_t limit =
        bufferFrames != 0 ? bufferFrames : static_cast<std::uint64_t>(std::max(1, rate / 50));
    // From here on, finish() no longer reports failures that follow a stop request.
    setupDone = true;
    control_.running.store(true);

    DelayHistory history;
    bool hasPrevious = false;
    std::uint64_t expectedPosition = 0;
    bool previousTimestampValid = false;
    std::uint64_t previousCounter = 0;
    bool pendingDiscontinuity = false;

    while (!control_.stopFlag.load()) {
        // The timeout bounds how long a stop request goes unnoticed when no audio arrives.
        const audio::AudioResult waited = stream->waitForData(200);
        if (waited == audio::AudioResult::Timeout) {
            continue;
        }
        if (waited != audio::AudioResult::Ok) {
            result = toHResult(waited);
            break;
        }
        // One time is taken for the whole wake, so the delays of its packets are comparable.
        const std::uint64_t now = audio::monotonicNow100ns();
        // The threshold is fixed before the packets are read, so a late wake is judged by earlier
        // ones and not by its own delay.
        const bool haveThreshold = history.hasThreshold();
        const std::int64_t lateThreshold = haveThreshold ? history.threshold() : 0;

        bool allTimed = true;
        std::int64_t maxDelay = 0;
        bool onTimeSeen = false;
        std::int64_t staleFrames = 0;
        std::int64_t beforeDiscontinuity = kNoDiscontinuity;
        std::int64_t maxPacketFrames = 0;
        std::uint64_t framesRead = 0;
        output.clear();
        HResult failure = kOk;

        while (framesRead < limit && !control_.stopFlag.load()) {
            std::uint32_t next = 0;
            if (const auto r = stream->nextPacketFrames(next); r != audio::AudioResult::Ok) {
                failure = toHResult(r);
                break;
            }
            if (next == 0) {
                break;
            }
            audio::CapturePacket packet;
            const auto got = stream->getBuffer(packet);
            if (got == audio::AudioResult::BufferEmpty) {
                break;
            }
            if (got != audio::AudioResult::Ok) {
                failure = toHResult(got);
                break;
            }
            const bool silent = (packet.flags & audio::kPacketSilent) != 0;
            const bool timestampValid = (packet.flags & audio::kPacketTimestampError) == 0;
            // The flag alone is not enough: when both timestamps are valid and the position
            // continues exactly where the last packet ended, no frames were lost and it is
            // ignored. The first packet has nothing to be compared with.
            const bool discontinuity = hasPrevious &&
                                       (packet.flags & audio::kPacketDiscontinuity) != 0 &&
                                       (!previousTimestampValid || !timestampValid ||
                                        packet.devicePosition != expectedPosition);
            // The packet is given back before leaving, so that the buffer isn't left held.
            if (packet.frames > 0 && !silent && packet.data == nullptr) {
                stream->releaseBuffer(packet.frames);
                failure = kUnexpected;
                break;
            }
            const std::size_t framesBefore = output.size() / 4;
            if (rate == 48000) {
                output.resize(output.size() + static_cast<std::size_t>(packet.frames) * 4);
                convertToStereo16(
                    packet.data, packet.frames, silent, format,
                    reinterpret_cast<std::int16_t*>(output.data() + framesBefore * 4));
            } else {
                if (floatBuffer.size() < static_cast<std::size_t>(packet.frames) * 2) {
                    floatBuffer.resize(static_cast<std::size_t>(packet.frames) * 2);
                }
                convertToStereoFloat(packet.data, packet.frames, silent, format,
                                     floatBuffer.data());
            }
            // The packet memory belongs to the stream, so it may be released only after the
            // conversion has copied it.
            stream->releaseBuffer(packet.frames);

            bool timed = false;
            if (packet.frames > 0) {
                const bool contiguous =
                    !hasPrevious ||
                    (previousTimestampValid && packet.devicePosition == expectedPosition &&
                     previousCounter < packet.counterPosition);
                // Once one packet with frames fails these tests, no later packet of the wake
                // counts as timed. Checking that now is not behind the packet keeps the unsigned
                // difference from wrapping; the limit is 2 s.
                timed = allTimed && timestampValid && !discontinuity && contiguous &&
                        packet.counterPosition != 0 && now >= packet.counterPosition &&
                        now - packet.counterPosition <= 20000000u;
                if (timed) {
                    // The delay is the packet's age beyond its own length. 480 frames at 48 kHz
                    // span 100000 units (10 ms), so a packet stamped 13 ms ago is 3 ms late.
                    const std::int64_t span =
                        static_cast<std::int64_t>(packet.frames) * 10000000 / rate;
                    const std::int64_t delay = std::max<std::int64_t>(
                        0, static_cast<std::int64_t>(now - packet.counterPosition) - span);
                    maxDelay = std::max(maxDelay, delay);
                    // Until there is a threshold, a timed packet counts as on time, and so nothing
                    // is marked stale.
                    if (!haveThreshold || delay <= lateThreshold) {
                        onTimeSeen = true;
                    }
                } else {
                    allTimed = false;
                }
            }
            // Updated before resampling, because the continue below must not skip it: the next
            // packet is compared with these values.
            framesRead += packet.frames;
            hasPrevious = true;
            expectedPosition = packet.devicePosition + packet.frames;
            previousTimestampValid = timestampValid;
            previousCounter = packet.counterPosition;
            // Kept until frames come out, possibly in a later wake, since the resampler may return
            // nothing for this packet.
            if (discontinuity) {
                pendingDiscontinuity = true;
            }

            if (rate != 48000) {
                // Clears the resampler so that audio from before the break does not run into what
                // follows. Capture ends only if reopening fails as well.
                if (discontinuity && !resampler.flush() &&
                    !resampler.open(rate, 2, Resampler::Sample::Float, 48000, 2,
                                    Resampler::Sample::S16)) {
                    failure = resampler.lastResult();
                    break;
                }
                resampled.clear();
                // A failed conversion loses this one packet. The gap is marked as a discontinuity
                // and capture goes on with a resampler that was flushed or reopened.
                if (!resampler.process(floatBuffer.data(), static_cast<int>(packet.frames),
                                       resampled)) {
                    if (!resampler.flush() && !resampler.open(rate, 2, Resampler::Sample::Float,
                                                              48000, 2, Resampler::Sample::S16)) {
                        failure = resampler.lastResult();
                        break;
                    }
                    pendingDiscontinuity = true;
                    continue;
                }
                output.insert(output.end(), resampled.begin(), resampled.end());
            }

            const std::size_t framesNow = output.size() / 4;
            if (framesNow > framesBefore) {
                maxPacketFrames = std::max<std::int64_t>(
                    maxPacketFrames, static_cast<std::int64_t>(framesNow - framesBefore));
                // Covers the late packets at the start of the wake, counted in output frames. Two
                // late packets of 480 frames before the first one on time give 960.
                if (timed && !onTimeSeen) {
                    staleFrames = static_cast<std::int64_t>(framesNow);
                }
                // A second break in the same wake overwrites the first, so the position kept is
                // that of the last one.
                if (pendingDiscontinuity) {
                    beforeDiscontinuity = static_cast<std::int64_t>(framesBefore);
                    pendingDiscontinuity = false;
                }
            }
        }

        // One wake with an untimed packet discards the history, and it takes four timed wakes to
        // get a threshold again. Wakes without frames leave it alone.
        if (framesRead > 0) {
            if (allTimed) {
                history.add(maxDelay);
            } else {
                history.clear();
            }
        }
        const auto outFrames = static_cast<std::int64_t>(output.size() / 4);
        if (outFrames > 0 && !control_.stopFlag.load()) {
            // Frames count as stale only when the timing of the whole wake is known and fresher
            // audio follows them. A block that is late throughout is passed on with a stale count
            // of 0.
            const std::int64_t stale =
                (allTimed && onTimeSeen && staleFrames < outFrames) ? staleFrames : 0;
            const std::int64_t before = std::min(outFrames, beforeDiscontinuity);
            ring->capturePush(reinterpret_cast<const std::int16_t*>(output.data()), outFrames,
                              maxPacketFrames, before, stale);
        }
        // Checked after the push, so packets read before the failure still reach the ring.
        if (failure != kOk) {
            result = failure;
            break;
        }
    }
    finish(result);
}

}  // namespace vmic
