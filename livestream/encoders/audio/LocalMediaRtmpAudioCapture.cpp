/*
 * Runs one worker that paces itself by the clock and turns two queues, converted phone sound and
 * microphone samples, into 10 ms blocks for the sink. start() publishes the settings and the sink
 * under mutex_, launches the worker and waits for reportStartResult(); the worker copies them once
 * and later follows microphone changes through a generation counter. Gain, mute and the stop
 * request are atomics and need no lock. Each pass applies a microphone change, checks the session,
 * waits, drains both inputs, emits the blocks that are due and then checks the lag. stop() sets
 * the flag, wakes the worker and joins it.
 */
#include "livestream/encoders/audio/LocalMediaRtmpAudioCapture.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <deque>
#include <memory>
#include <system_error>
#include <vector>

#include <pthread.h>

#include <QtCore/QString>

#include "livestream/encoders/audio/AudioMix.h"
#include "livestream/encoders/audio/MicrophoneStream.h"
#include "livestream/encoders/common/EncodedPacketSignal.h"
#include "livestream/encoders/common/EncoderClock.h"
#include "media/mic/SourcePcmConverter.h"
#include "media/pcmhub/SourcePcmHub.h"
#include "platform/audio/AudioBackend.h"
#include "platform/thread/ThreadPriority.h"

namespace livestream {

namespace {

namespace audio = platform::audio;

constexpr std::int64_t kBlockNs = 10'000'000;
constexpr std::int64_t kResyncLagNs = 100'000'000;
// Limits catching up to 50 ms of sound per pass, so the inputs are drained again before more is
// emitted.
constexpr int kMaxBlocksPerPass = 5;
constexpr std::size_t kHubReadSamples = 16384;
// The phone's sound reaches the hub in 20 ms blocks at the pace of its own
// frames: a 1024-frame AAC frame at 44.1 kHz is 23.2 ms, so one block comes
// every 23.2 ms and a second one with about every seventh frame. After a
// 20 ms start the FIFO ran dry before the next block within a few frames,
// and every such underrun was 30 ms of silence (10 ms emitted, 20 ms primed
// again) in the push. Priming keeps 60 ms: the 20 ms such a cadence falls
// behind, a 10 ms tick and 30 ms for a late decoding thread. An overfull
// FIFO is cut back to the same 60 ms.
constexpr std::size_t kSourceFifoLimit = 15360;  // 160 ms of stereo samples
constexpr std::size_t kSourceFifoKept = 5760;    // 60 ms
constexpr std::size_t kPrimingSamples = 5760;    // 60 ms
// These count frames, unlike the source limits above, which count samples: 60 ms and 20 ms at 48
// kHz.
constexpr int kMicrophoneLargestFrames = 2880;
constexpr int kMicrophoneKeptFrames = 960;
constexpr auto kStartTimeout = std::chrono::seconds(3);

constexpr media::SourcePcmConverter::ErrorTexts kSourceConversionTexts{
    "invalid source PCM block", "initialize source PCM converter",
    "calculate source PCM conversion size", "allocate source PCM conversion buffer",
    "convert source PCM to 48 kHz stereo"};

double sanitizedGain(double gain) {
    // The finite check comes first because a NaN compares false with both bounds and would not be
    // clamped.
    return std::isfinite(gain) ? std::clamp(gain, 0.0, 4.0) : 1.0;
}

std::string utf8(const std::wstring& text) {
    return QString::fromStdWString(text).toStdString();
}

// Opens and starts the microphone `id` of the process-wide backend; false
// with the reason (`switchText` when no backend or device could be had).
bool openMicrophone(MicrophoneStream& microphone, const std::wstring& id, bool atStart,
                    std::string* error) {
    const std::shared_ptr<audio::AudioBackend> backend = audio::defaultAudioBackend();
    if (!backend) {
        *error = atStart ? "create audio device enumerator: " +
                               hresultText(audio::endpointHResult(audio::AudioResult::Failed))
                         : "cannot switch RTMP microphone";
        return false;
    }
    audio::EndpointInfo endpoint;
    const audio::AudioResult found = findCaptureEndpoint(*backend, utf8(id), &endpoint);
    if (found != audio::AudioResult::Ok) {
        *error = atStart ? "open selected microphone: " + hresultText(audio::endpointHResult(found))
                         : "cannot switch RTMP microphone";
        return false;
    }
    if (!microphone.open(*backend, endpoint, error) || !microphone.start(error)) {
        // start() can fail after open() has succeeded, so the stream is closed here; the run loop
        // takes isOpen() as the sign of a usable microphone.
        microphone.close();
        return false;
    }
    return true;
}

// Needs count <= fifo.size(). The source side checks the size first and the microphone side passes
// the smaller of the two sizes; a count of 0 is fine.
void takeSamples(std::deque<std::int16_t>& fifo, std::int16_t* out, std::size_t count) {
    std::copy_n(fifo.begin(), count, out);
    fifo.erase(fifo.begin(), fifo.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace

LocalMediaRtmpAudioCapture& LocalMediaRtmpAudioCapture::instance() {
    // The hub lives in static storage for the whole process.
    static LocalMediaRtmpAudioCapture capture;
    return capture;
}

LocalMediaRtmpAudioCapture::~LocalMediaRtmpAudioCapture() {
    // Joins the worker; destroying a std::thread that is still joinable would end the program.
    stop();
}

bool LocalMediaRtmpAudioCapture::start(const LocalMediaRtmpAudioCaptureSettings& settings,
                                       PcmSink sink) {
    stop();
    std::unique_lock<std::mutex> lock(mutex_);
    if (!sink) {
        lastError_ = "RTMP audio PCM sink is empty";
        return false;
    }
    settings_ = settings;
    settings_.volume = sanitizedGain(settings.volume);
    pendingMicrophoneDeviceId_ = settings.microphoneDeviceId;
    // The worker copies this number at start-up, so the device chosen here is opened once; only a
    // later setMicrophoneDeviceId() makes the numbers differ.
    ++microphoneGeneration_;
    sink_ = std::move(sink);
    stopRequested_.store(false);
    volume_.store(settings_.volume);
    muted_.store(settings.muted);
    initialized_ = false;
    running_ = false;
    lastError_.clear();
    microphoneError_.clear();
    try {
        // mutex_ is still held, so the worker blocks at its first lock until wait_for() below
        // releases it. Its report therefore cannot come before the wait, and the predicate covers
        // an early or spurious wake-up.
        worker_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        sink_ = nullptr;
        lastError_ = "cannot create RTMP audio capture thread";
        return false;
    }
    if (!initCondition_.wait_for(lock, kStartTimeout, [&] { return initialized_; })) {
        lastError_ = "RTMP audio capture initialization timed out";
    }
    const bool started = initialized_ && running_;
    lock.unlock();
    if (!started) {
        // Called after unlocking, because stop() takes mutex_ itself. It also joins a worker that
        // reported failure or has not reported in time.
        stop();
    }
    return started;
}

void LocalMediaRtmpAudioCapture::stop() {
    // Set before mutex_ is taken below. A worker that has just tested the flag under the lock is
    // then already waiting when the notification comes, so the wake-up is not lost.
    stopRequested_.store(true);
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Moved out so that the join happens without mutex_; the worker needs that lock to finish.
        worker = std::move(worker_);
    }
    wake_.notify_all();
    // A publisher sleeping on the encoders' wake-up sees the capture stopped.
    EncodedPacketSignal::instance().notify();
    if (worker.joinable()) {
        worker.join();
    }
    // Declared before the lock guard and so destroyed after it: whatever the callback owns is
    // released with mutex_ free.
    PcmSink sink;
    std::lock_guard<std::mutex> lock(mutex_);
    initialized_ = false;
    running_ = false;
    sink = std::move(sink_);
    sink_ = nullptr;
}

bool LocalMediaRtmpAudioCapture::isRunning() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Turns false as soon as a stop is requested, even while the worker is still finishing its
    // pass.
    return running_ && !stopRequested_.load();
}

std::string LocalMediaRtmpAudioCapture::lastError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastError_;
}

std::string LocalMediaRtmpAudioCapture::microphoneError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return microphoneError_;
}

void LocalMediaRtmpAudioCapture::setMicrophoneDeviceId(const std::wstring& id) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A choice made while stopped would be lost anyway, as start() overwrites the pending
    // identifier with the one in its settings.
    if (!running_) {
        return;
    }
    pendingMicrophoneDeviceId_ = id;
    ++microphoneGeneration_;
}

void LocalMediaRtmpAudioCapture::setVolume(double gain) {
    volume_.store(sanitizedGain(gain));
}

void LocalMediaRtmpAudioCapture::setMuted(bool muted) {
    muted_.store(muted);
}

LocalMediaRtmpAudioCapture::Counters LocalMediaRtmpAudioCapture::counters() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return counters_;
}

void LocalMediaRtmpAudioCapture::reportStartResult(bool ok, const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        initialized_ = true;
        running_ = ok;
        // On success the text may still hold a microphone error, which then shows in lastError()
        // although the capture runs. An empty text keeps what is there.
        if (!text.empty()) {
            lastError_ = text;
        }
    }
    initCondition_.notify_all();
}

void LocalMediaRtmpAudioCapture::setLastError(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    lastError_ = text;
}

void LocalMediaRtmpAudioCapture::run() {
    pthread_setname_np(pthread_self(), "push-audio");
    LocalMediaRtmpAudioCaptureSettings settings;
    PcmSink sink;
    std::uint64_t microphoneGeneration = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        settings = settings_;
        sink = sink_;
        microphoneGeneration = microphoneGeneration_;
    }
    media::SourcePcmHub& hub = media::SourcePcmHub::instance();
    const bool optional = settings.sourcePcmOptional;
    std::uint64_t followedSession = settings.sourcePcmSessionId;
    if (!optional && (followedSession == 0 || followedSession != hub.currentSession())) {
        reportStartResult(false, "source PCM session is unavailable");
        return;
    }
    MicrophoneStream microphone;
    // A microphone that cannot be opened does not keep the phone's sound
    // off the push: the capture starts without it and says why.
    std::string microphoneError;
    if (!settings.microphoneDeviceId.empty() &&
        !openMicrophone(microphone, settings.microphoneDeviceId, true, &microphoneError)) {
        microphone.close();
    }
    // Asked a second time because the session may have ended while the microphone was being
    // opened.
    if (!optional && followedSession != hub.currentSession()) {
        microphone.close();
        reportStartResult(false, "source PCM session ended");
        return;
    }
    // Enabled only after the last early return, so those paths have nothing to undo; from here on
    // control reaches the matching disable below the loop.
    hub.setConsumerEnabled(media::SourcePcmConsumer::RtmpAudio, true);
    {
        // Capture runs in the "Pro Audio" class: the highest level we use.
        platform::thread::ScopedThreadPriority priority(
            platform::thread::ThreadPriority::AudioCritical, "push-audio");
        {
            std::lock_guard<std::mutex> lock(mutex_);
            microphoneError_ = microphoneError;
        }
        reportStartResult(true, microphoneError);

        media::SourcePcmConverter converter(kSourceConversionTexts);
        std::vector<std::int16_t> readBuffer(kHubReadSamples);
        std::deque<std::int16_t> sourceFifo;
        std::deque<std::int16_t> microphoneFifo;
        std::array<std::int16_t, kBlockSamples> sourceBlock{};
        std::array<std::int16_t, kBlockSamples> microphoneBlock{};
        std::array<std::int16_t, kBlockSamples> outputBlock{};
        std::int64_t nextBlockTime = clockNowNs() + kBlockNs;
        bool sessionWasCurrent = followedSession != 0 && followedSession == hub.currentSession();
        bool sourcePrimed = false;
        double mixGain = 1.0;
        std::string loopError;

        while (!stopRequested_.load()) {
            // A new microphone choice.
            std::wstring switchTo;
            bool switched = false;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (microphoneGeneration_ != microphoneGeneration) {
                    microphoneGeneration = microphoneGeneration_;
                    switchTo = pendingMicrophoneDeviceId_;
                    switched = true;
                }
            }
            if (switched) {
                microphone.close();
                // Samples still queued from the old device must not be heard after the switch.
                microphoneFifo.clear();
                std::string error;
                if (!switchTo.empty() && !openMicrophone(microphone, switchTo, false, &error)) {
                    // A failed switch leaves the capture without a microphone. microphoneError_ is
                    // not touched, as it describes the start only.
                    setLastError(error);
                }
            }

            const bool current = followedSession != 0 && followedSession == hub.currentSession();
            if (optional) {
                // Acts once, on the pass where the followed session stops being current. Its
                // leftover sound is dropped, and silence or the microphone carries the push on.
                if (sessionWasCurrent && !current) {
                    sourceFifo.clear();
                    sourcePrimed = false;
                    mixGain = 1.0;
                }
                sessionWasCurrent = current;
            } else if (!current) {
                loopError = "source PCM session ended";
                break;
            }

            // Until the next block is due, at most 10 ms; a microphone packet
            // ends the wait early, and so does stop() without a microphone.
            const std::int64_t untilDue = nextBlockTime - clockNowNs();
            // The division rounds down, so the wait does not run past the due time: 7.6 ms left
            // gives 7, and less than 1 ms gives 0.
            const int timeoutMs =
                untilDue <= 0 ? 0
                              : static_cast<int>(std::min<std::int64_t>(10, untilDue / 1'000'000));
            if (microphone.isOpen()) {
                microphone.waitForData(timeoutMs);
            } else if (timeoutMs > 0) {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [&] { return stopRequested_.load(); });
            }
            if (stopRequested_.load()) {
                break;
            }

            media::SourcePcmBlockHeader header;
            while (hub.read(media::SourcePcmConsumer::RtmpAudio, readBuffer.data(),
                            readBuffer.size(), &header)) {
                // Only a capture started without a session adopts one, from the first block read;
                // after that the token stays fixed.
                if (optional && followedSession == 0) {
                    followedSession = header.sessionToken;
                    sessionWasCurrent = true;
                } else if (header.sessionToken != followedSession) {
                    // Blocks of another session are still read, which takes them out of the hub's
                    // queue, but they are not converted.
                    continue;
                }
                const std::int16_t* converted = nullptr;
                std::uint32_t convertedFrames = 0;
                if (!converter.convert(readBuffer.data(), header.frames, header.sampleRate,
                                       header.channels, &converted, &convertedFrames, loopError)) {
                    break;
                }
                // Two samples per frame: 960 converted frames add 1920 entries.
                sourceFifo.insert(sourceFifo.end(), converted, converted + convertedFrames * 2);
                // Drops the oldest sound and keeps the newest 60 ms, which bounds the delay. Both
                // limits are even, so left and right stay in step.
                if (sourceFifo.size() > kSourceFifoLimit) {
                    sourceFifo.erase(
                        sourceFifo.begin(),
                        sourceFifo.end() - static_cast<std::ptrdiff_t>(kSourceFifoKept));
                }
            }
            // The break above leaves only the read loop; this one ends the capture after a failed
            // conversion.
            if (!loopError.empty()) {
                break;
            }

            if (microphone.isOpen()) {
                std::string error;
                if (!microphone.drain(microphoneFifo, kMicrophoneLargestFrames,
                                      kMicrophoneKeptFrames, &error)) {
                    // The phone's sound goes on alone. With the stream closed, later passes wait
                    // on wake_ instead of the device.
                    microphone.close();
                    microphoneFifo.clear();
                    setLastError(error);
                }
            }

            const std::int64_t now = clockNowNs();
            if (!sourcePrimed && sourceFifo.size() >= kPrimingSamples) {
                sourcePrimed = true;
                // A required source emits nothing while it fills, so the schedule starts now;
                // otherwise the filling time would count as lag. An optional one has been sending
                // blocks all along, and its schedule must not jump.
                if (!optional) {
                    nextBlockTime = now;
                }
            }

            int emitted = 0;
            // The time is read once per pass. With now 35 ms past the due time, the blocks due at
            // 0, 10, 20 and 30 ms go out and the next is due in 5 ms.
            while ((sourcePrimed || optional) && now >= nextBlockTime &&
                   emitted < kMaxBlocksPerPass && !stopRequested_.load()) {
                if (sourcePrimed && sourceFifo.size() >= sourceBlock.size()) {
                    takeSamples(sourceFifo, sourceBlock.data(), sourceBlock.size());
                } else if (sourcePrimed && !optional) {
                    // The schedule stands still while a required source runs short. A brief gap is
                    // made up by several blocks in one pass; once the lag exceeds 100 ms, the
                    // restart below asks for priming again.
                    break;
                } else {
                    // An optional source that runs dry is replaced by silence until 60 ms are
                    // queued again. Fewer than 960 leftover samples stay queued and count towards
                    // that.
                    sourcePrimed = false;
                    sourceBlock.fill(0);
                }
                // Cleared first, so a microphone that delivers less than a full block is padded
                // with silence.
                microphoneBlock.fill(0);
                const std::size_t fromMicrophone =
                    std::min(microphoneBlock.size(), microphoneFifo.size());
                takeSamples(microphoneFifo, microphoneBlock.data(), fromMicrophone);
                applyMicrophoneGain(microphoneBlock.data(), microphoneBlock.size(), volume_.load(),
                                    muted_.load());
                mixBlock(sourceBlock.data(), microphoneBlock.data(), outputBlock.data(),
                         outputBlock.size(), &mixGain);
                // Called without mutex_, so the sink may query the capture; a slow sink delays the
                // whole loop.
                sink(outputBlock.data(), kBlockFrames);
                // Advances by a fixed step rather than from the current time, so small delays do
                // not add up.
                nextBlockTime += kBlockNs;
                ++emitted;
            }
            if (emitted > 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                counters_.blocksEmitted += static_cast<std::uint64_t>(emitted);
            }

            // Tested after emitting. A lag of 140 ms shrinks to 90 with five blocks and is worked
            // off in the next passes, while 160 ms leaves 110 and restarts the schedule.
            if (now - nextBlockTime > kResyncLagNs) {
                sourceFifo.clear();
                microphoneFifo.clear();
                sourcePrimed = false;
                mixGain = 1.0;
                nextBlockTime = now + kBlockNs;
                std::lock_guard<std::mutex> lock(mutex_);
                ++counters_.resynchronisations;
            }
        }

        microphone.close();
        // Off before the capture reports itself stopped: whoever sees it
        // stopped may rely on the hub no longer keeping sound for it.
        hub.setConsumerEnabled(media::SourcePcmConsumer::RtmpAudio, false);
        std::lock_guard<std::mutex> lock(mutex_);
        // An error met while stopping is not recorded, so a requested stop does not look like a
        // failure.
        if (!loopError.empty() && !stopRequested_.load()) {
            lastError_ = loopError;
        }
        running_ = false;
    }
    // Sent after running_ is false and the lock is released, so a woken publisher finds the
    // capture ended.
    EncodedPacketSignal::instance().notify();
}

}  // namespace livestream
