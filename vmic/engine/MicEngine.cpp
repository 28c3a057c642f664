/*
 * Pushed PCM, system audio, captured microphone sound and a media file meet in separate rings that
 * one mixer thread works from, with sound going out through a microphone section and a speaker
 * section. Turning on a source starts the mixer on demand and opens the section it needs; turning
 * off the last one stops and joins the thread. Starts and stops take controlMutex_ first and
 * apiMutex_ second, and that order must hold. Setters that touch sections or workers take
 * apiMutex_ alone, while volumes, the noise level and pushes take neither lock. Results come back
 * as codes, with the HRESULT detail left in a per-thread last error.
 */
#include "vmic/engine/MicEngine.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/base/TextCodec.h"
#include "vmic/AudioSectionFormat.h"
#include "vmic/mix/DriftInterpolator.h"
#include "vmic/naming/DeviceNaming.h"

namespace vmic {

namespace {

// Being thread_local, an error must be read on the thread whose call failed; another thread sees
// its own value.
thread_local HResult tlsLastError = 0;

std::shared_ptr<MixerClock> clockOrDefault(std::shared_ptr<MixerClock> clock) {
    return clock ? std::move(clock) : std::make_shared<SteadyMixerClock>();
}

std::shared_ptr<platform::audio::AudioBackend> audioOrDefault(
    std::shared_ptr<platform::audio::AudioBackend> audio) {
    return audio ? std::move(audio) : platform::audio::defaultAudioBackend();
}

int fail(int code, HResult hr) {
    MicEngine::setLastError(hr);
    return code;
}

}  // namespace

HResult MicEngine::lastError() {
    return tlsLastError;
}

void MicEngine::setLastError(HResult value) {
    tlsLastError = value;
}

// Members are initialised in declaration order, so audio_ must stay declared ahead of capture_ and
// monitor_, which are built from it.
MicEngine::MicEngine(MicEngineOptions options)
    : clock_(clockOrDefault(std::move(options.clock))),
      audio_(audioOrDefault(std::move(options.audio))),
      registry_(std::move(options.registry)),
      capture_(audio_),
      monitor_(audio_) {
    SincTable::instance();
    micRing_.allocate(SourceRing::kDefaultCapacity);
    materialRing_.allocate(SourceRing::kDefaultCapacity);
    pcmRing_.allocate(SourceRing::kDefaultCapacity);
    systemAudioRing_.allocate(SourceRing::kDefaultCapacity);
}

// With the on flags down, applyStopRule has no reason to keep the mixer and joins it. It may
// return with api already unlocked, which unique_lock accepts on destruction.
MicEngine::~MicEngine() {
    std::lock_guard control(controlMutex_);
    std::unique_lock api(apiMutex_);
    micOn_ = speakerOn_ = pcmOn_ = systemAudioOn_ = false;
    micSection_.close();
    speakerSection_.close();
    monitor_.stop();
    applyStopRule(api);
}

bool MicEngine::micSectionOpen() {
    std::lock_guard api(apiMutex_);
    return micSection_.isOpen();
}

bool MicEngine::speakerSectionOpen() {
    std::lock_guard api(apiMutex_);
    return speakerSection_.isOpen();
}

// ---- settings without locks ----

int MicEngine::changeMicNoise(int level) {
    setLastError(0);
    // Out-of-range values are clamped and still succeed: 150 is stored as 100 and -5 as 0.
    noiseLevel_.store(std::clamp(level, 0, 100));
    return MicResultSuccess;
}

int MicEngine::changeMicVolume(int percent) {
    setLastError(0);
    micVolume_.store(std::clamp(percent, 0, 400));
    return MicResultSuccess;
}

int MicEngine::changePcmVolume(int percent) {
    setLastError(0);
    pcmVolume_.store(std::clamp(percent, 0, 400));
    return MicResultSuccess;
}

int MicEngine::changeSpeakerVolume(int percent) {
    setLastError(0);
    speakerSectionVolume_.store(std::clamp(percent, 0, 400));
    return MicResultSuccess;
}

int MicEngine::changeVideoMaterialVolume(int percent) {
    setLastError(0);
    materialVolume_.store(std::clamp(percent, 0, 400));
    return MicResultSuccess;
}

// ---- device naming ----

int MicEngine::getDeviceName(wchar_t* buffer, int capacity) {
    setLastError(0);
    if (buffer == nullptr || capacity <= 0) {
        return fail(MicResultInvalidArgument, kInvalidArg);
    }
    // registry_ is a factory called per request, so no store is held between calls.
    DeviceNaming naming(registry_ ? registry_() : platform::RegistryStore::fromEnvironment());
    const HResult hr = naming.readName(buffer, capacity);
    if (hr == kOk) {
        return MicResultSuccess;
    }
    // Only two causes get their own code here. Another one, such as kAccessDenied, returns
    // MicResultFailed, and the last error still tells which it was.
    return fail(hr == kInvalidArg ? MicResultInvalidArgument
                : hr == kNotFound ? MicResultDeviceNotFound
                                  : MicResultFailed,
                hr);
}

int MicEngine::setDeviceName(const wchar_t* name) {
    setLastError(0);
    if (name == nullptr || name[0] == L'\0') {
        return fail(MicResultInvalidArgument, kInvalidArg);
    }
    DeviceNaming naming(registry_ ? registry_() : platform::RegistryStore::fromEnvironment());
    const HResult hr = naming.writeName(name);
    if (hr == kOk) {
        return MicResultSuccess;
    }
    int code = MicResultFailed;
    if (hr == kInvalidArg) {
        code = MicResultInvalidArgument;
    } else if (hr == kAccessDenied) {
        code = MicResultAccessDenied;
    } else if (hr == kNotFound) {
        code = MicResultDeviceNotFound;
    }
    return fail(code, hr);
}

// ---- push exports ----

int MicEngine::playPcm(const void* pcm, int bytes) {
    setLastError(0);
    if (pcm == nullptr || bytes < 4) {
        return fail(MicResultInvalidArgument, kInvalidArg);
    }
    // Four bytes make one frame, and a trailing partial frame is dropped, not kept for the next
    // call: 10 bytes push 8. Whether PCM playing is on is not checked; startSource discards what
    // was queued before a fresh start.
    pcmRing_.push(pcm, bytes & ~3);
    return MicResultSuccess;
}

int MicEngine::playSystemAudio(const void* pcm, int bytes) {
    setLastError(0);
    if (pcm == nullptr || bytes < 4) {
        return fail(MicResultInvalidArgument, kInvalidArg);
    }
    systemAudioRing_.push(pcm, bytes & ~3);
    return MicResultSuccess;
}

// ---- setters under the API lock ----

int MicEngine::setRealMicIndex(int index) {
    setLastError(0);
    // A negative index means no capture and skips the device count. With two endpoints, 0 and 1
    // pass and 2 is refused.
    if (index >= 0 && index >= CaptureWorker::countActiveEndpoints(*audio_)) {
        return fail(MicResultDeviceNotFound, kNotFound);
    }
    // Stored before the capture is tried and kept if that fails, so the next startMixer tries this
    // index again.
    realMicIndex_.store(index);
    std::lock_guard api(apiMutex_);
    int result = MicResultSuccess;
    if (mixerRunning_.load()) {
        // Stop comes before clear; otherwise the old device could still put samples into the
        // emptied ring.
        capture_.stop();
        micRing_.clear();
        if (index >= 0 && !capture_.start(index, &micRing_)) {
            const HResult hr = capture_.lastResult();
            // A worker that failed without giving a reason must not leave the last error at 0 next
            // to a failure code.
            setLastError(hr != kOk ? hr : kNotFound);
            result = MicResultDeviceNotFound;
        }
        micSection_.requestReset();
        speakerSection_.requestReset();
    }
    return result;
}

int MicEngine::setVideoMaterial(const wchar_t* path) {
    setLastError(0);
    std::lock_guard api(apiMutex_);
    // A null or empty path turns the material off. While the mixer is stopped the path is only
    // remembered, and startMixer opens it.
    materialPath_ = path != nullptr ? platform::utf8FromWide(path) : std::string();
    int result = MicResultSuccess;
    if (mixerRunning_.load()) {
        media_.stop();
        materialRing_.clear();
        if (!materialPath_.empty() && !media_.start(materialPath_, &materialRing_)) {
            const HResult hr = media_.lastResult();
            setLastError(hr != kOk ? hr : kFail);
            result = MicResultMediaFileFailed;
        }
        micSection_.requestReset();
        speakerSection_.requestReset();
    }
    return result;
}

int MicEngine::setMonitorEnabled(int enabled) {
    setLastError(0);
    std::lock_guard api(apiMutex_);
    // The monitor depends on an open microphone section; startSource stops it when it closes that
    // section.
    if (!micSection_.isOpen()) {
        return MicResultNotReady;  // last error stays 0
    }
    if (enabled == 0) {
        monitor_.stop();
        return MicResultSuccess;
    }
    if (monitor_.running()) {
        return MicResultSuccess;
    }
    if (!monitor_.start()) {
        const HResult hr = monitor_.lastResult();
        return fail(MicResultFailed, hr != kOk ? hr : kFail);
    }
    return MicResultSuccess;
}

int MicEngine::setWorkingMode(int mode) {
    setLastError(0);
    // Besides updating both sections below, the stored mode is what startSource and startSpeaker
    // pass when they open a section later.
    workingMode_.store(mode);
    std::lock_guard api(apiMutex_);
    micSection_.setDirect(mode != 0);
    speakerSection_.setDirect(mode != 0);
    return MicResultSuccess;
}

int MicEngine::flushPcm() {
    {
        std::lock_guard api(apiMutex_);
        pcmRing_.clear();
        // The new count lets getPcmQueueState notice a flush that came between its two locked
        // passes.
        flushCounter_.fetch_add(1);
        // The section is reset only when PCM is playing with system audio off and no material set.
        // Otherwise the ring alone is emptied and the pending flag is dropped.
        if (pcmOn_ && pcmPlaying_.load() && !systemAudioOn_ && materialPath_.empty()) {
            flushResetPending_ = true;
            micSection_.requestReset();
        } else {
            flushResetPending_ = false;
        }
    }
    setLastError(0);
    return MicResultSuccess;
}

// ---- starting and stopping ----

bool MicEngine::startMixer() {
    // Both callers hold apiMutex_, which guards mixerThread_ and the paths read here.
    if (mixerRunning_.load()) {
        return true;
    }
    micRing_.clear();
    materialRing_.clear();
    voice_.reset();
    const int index = realMicIndex_.load();
    // A capture or material that fails to open does not stop the mixer. The start call can
    // therefore return success with a non-zero last error.
    if (index >= 0 && !capture_.start(index, &micRing_)) {
        setLastError(capture_.lastResult());
    }
    if (!materialPath_.empty() && !media_.start(materialPath_, &materialRing_)) {
        setLastError(media_.lastResult());
    }
    // Set before the thread exists, so the new mixer cannot see the stop request left by the
    // previous run.
    mixerStop_.store(false);
    mixerRunning_.store(true);
    try {
        // mixerThread_ must not be joinable here, since assigning over a joinable std::thread
        // terminates the program. applyStopRule ensures this by moving the old thread out.
        mixerThread_ = std::thread([this] { mixerMain(); });
    } catch (...) {
        mixerRunning_.store(false);
        // Nothing mixes their rings now; do not leave them running.
        capture_.stop();
        media_.stop();
        setLastError(kThreadFailed);
        return false;
    }
    return true;
}

void MicEngine::applyStopRule(std::unique_lock<std::mutex>& api) {
    // The mixer is shared, so one source still on keeps it running. On this return and the next,
    // api stays locked.
    if (micOn_ || speakerOn_ || pcmOn_ || systemAudioOn_) {
        return;
    }
    if (!mixerRunning_.load() && !mixerThread_.joinable()) {
        return;
    }
    mixerStop_.store(true);
    // A setter that gets the lock during the join sees the mixer as not running, so it stores its
    // value without restarting a worker that is about to be stopped.
    mixerRunning_.store(false);
    std::thread mixer = std::move(mixerThread_);
    // The mixer takes apiMutex_ every tick: release it (once) before joining.
    api.unlock();
    // The wake follows the stop flag, so a mixer roused from its wait finds the request instead of
    // waiting again.
    clock_->wake();
    if (mixer.joinable()) {
        mixer.join();
    }
    // The lock is not taken again, so callers must not touch state guarded by apiMutex_ after this
    // function. controlMutex_, which they still hold, keeps another start or stop from coming in
    // meanwhile.
    capture_.stop();
    media_.stop();
    micRing_.clear();
    materialRing_.clear();
    pcmRing_.clear();
    systemAudioRing_.clear();
}

int MicEngine::startMic(int on) {
    return startSource(Source::Mic, on);
}

int MicEngine::startPcmPlaying(int on) {
    return startSource(Source::Pcm, on);
}

int MicEngine::startSystemAudioPlaying(int on) {
    return startSource(Source::SystemAudio, on);
}

int MicEngine::startSource(Source source, int on) {
    setLastError(0);
    std::lock_guard control(controlMutex_);
    std::unique_lock api(apiMutex_);
    bool& flag = source == Source::Mic ? micOn_ : source == Source::Pcm ? pcmOn_ : systemAudioOn_;
    // The microphone has no playing flag and no pushed ring, so both pointers are null for it;
    // ring is used only where playing is not null.
    std::atomic<bool>* playing = source == Source::Pcm           ? &pcmPlaying_
                                 : source == Source::SystemAudio ? &systemAudioPlaying_
                                                                 : nullptr;
    SourceRing* ring = source == Source::Pcm           ? &pcmRing_
                       : source == Source::SystemAudio ? &systemAudioRing_
                                                       : nullptr;
    const bool direct = workingMode_.load() != 0;

    if (on != 0) {
        if (source == Source::Mic && micOn_ && micSection_.isOpen()) {
            return MicResultSuccess;
        }
        // The earlier value is kept so that a failure undoes only what this call did: PCM that was
        // already playing stays marked as playing.
        const bool wasPlaying = playing != nullptr && playing->exchange(true);
        if (!startMixer()) {
            const HResult hr = lastError();
            if (playing != nullptr && !wasPlaying) {
                playing->store(false);
            }
            applyStopRule(api);
            return fail(MicResultFailed, hr);
        }
        const bool wasOpen = micSection_.isOpen();
        // The on flag is raised only after this succeeds. On failure applyStopRule then stops a
        // mixer that was started just for this source.
        if (!micSection_.open(direct, static_cast<int>(kDefaultRingMilliseconds))) {
            const HResult hr = micSection_.lastResult();
            applyStopRule(api);
            if (playing != nullptr && !wasPlaying) {
                playing->store(false);
            }
            return fail(MicResultSectionFailed, hr);
        }
        // A section already open for another source is left without a reset.
        if (!wasOpen) {
            micSection_.requestReset();
        }
        flag = true;
        // A fresh start drops sound pushed while the source was off; repeating the start keeps the
        // queue.
        if (playing != nullptr && !wasPlaying) {
            ring->clear();
            if (source == Source::Pcm) {
                flushCounter_.fetch_add(1);
                flushResetPending_ = false;
            }
        }
        return MicResultSuccess;
    }

    flag = false;
    // Three sources share this section. With the microphone and PCM on, stopping PCM leaves it
    // open for the microphone.
    if (!micOn_ && !pcmOn_ && !systemAudioOn_) {
        micSection_.close();
        monitor_.stop();
    }
    applyStopRule(api);
    // The lock may be gone by now, so this relies on the atomic exchange, which also limits the
    // clearing to a real change from playing to stopped.
    if (playing != nullptr && playing->exchange(false)) {
        ring->clear();
    }
    return MicResultSuccess;
}

int MicEngine::startSpeaker(int on) {
    setLastError(0);
    std::lock_guard control(controlMutex_);
    std::unique_lock api(apiMutex_);
    if (on != 0) {
        if (speakerOn_ && speakerSection_.isOpen()) {
            return MicResultSuccess;
        }
        if (!startMixer()) {
            const HResult hr = lastError();
            applyStopRule(api);
            return fail(MicResultFailed, hr);
        }
        if (!speakerSection_.open(workingMode_.load() != 0,
                                  static_cast<int>(kDefaultRingMilliseconds))) {
            const HResult hr = speakerSection_.lastResult();
            applyStopRule(api);
            return fail(MicResultSectionFailed, hr);
        }
        speakerSection_.requestReset();
        speakerOn_ = true;
        return MicResultSuccess;
    }
    speakerOn_ = false;
    speakerSection_.close();
    applyStopRule(api);
    return MicResultSuccess;
}

// ---- queue state ----

int MicEngine::getPcmQueueState(MicPcmQueueState* out, int size) {
    setLastError(0);
    if (out == nullptr || size < static_cast<int>(sizeof(MicPcmQueueState))) {
        return fail(MicResultInvalidArgument, kInvalidArg);
    }
    // Filled in before the state checks, so a busy or not-ready answer still leaves zeroed counts
    // and unknown ages in out.
    std::memset(out, 0, sizeof(MicPcmQueueState));
    out->cbSize = sizeof(MicPcmQueueState);
    out->statsAgeMs = out->lastFillAgeMs = MicPcmQueueAgeUnknown;

    // Trying instead of waiting keeps a polling caller from blocking behind a mixer tick or a
    // device start.
    std::unique_lock api(apiMutex_, std::try_to_lock);
    if (!api.owns_lock()) {
        return fail(MicResultBusy, kBusy);
    }
    if (!pcmOn_ || !pcmPlaying_.load() || !micSection_.isOpen()) {
        return fail(MicResultNotReady, kNotReady);
    }
    std::int64_t fill = 0;
    std::uint64_t silent = 0;
    if (!pcmRing_.tryReadCounters(fill, silent)) {
        return fail(MicResultBusy, kBusy);
    }
    // The fill is in bytes: 1920 bytes are 480 frames.
    out->queueFrames = static_cast<std::uint32_t>(fill / 4);
    out->queueUnderrunFrames = static_cast<std::uint32_t>(silent);
    const std::uint32_t flushCount = flushCounter_.load();
    out->flushCount = flushCount;
    const bool buffered = workingMode_.load() == 0;
    if (buffered) {
        out->flags |= MicPcmQueueFlagBufferedMode;
    }
    const SharedAudioWriter::HeaderView view = micSection_.headerView();
    const std::uint32_t ringSize = micSection_.ringSize();
    // The statistics are read unlocked so that the mixer is not held up; what was noted under the
    // lock is compared again below.
    api.unlock();

    if (view) {
        SharedAudioWriter::readStatistics(static_cast<SharedAudioHeader*>(view->data()), ringSize,
                                          *out, sectionPerformanceCounter());
    }

    // Re-validate without blocking.
    std::unique_lock again(apiMutex_, std::try_to_lock);
    if (!again.owns_lock()) {
        out->flags = 0;
        return fail(MicResultBusy, kBusy);
    }
    // A stop, flush, mode change or different section view in between means the figures may belong
    // to two states, so the caller gets busy. Only the flags are cleared then; the numbers already
    // written stay.
    const bool same = pcmOn_ && pcmPlaying_.load() && flushCounter_.load() == flushCount &&
                      micSection_.headerView() == view && (workingMode_.load() == 0) == buffered;
    if (!same) {
        out->flags = 0;
        return fail(MicResultBusy, kBusy);
    }
    return MicResultSuccess;
}

int MicEngine::getBufferedMs() {
    MicPcmQueueState state{};
    const int result = getPcmQueueState(&state, sizeof state);
    if (result != MicResultSuccess) {
        return result;
    }
    // Without a recent driver fill the section and driver counts are not used, and no partial sum
    // is returned.
    if ((state.flags & MicPcmQueueFlagDriverFilledRecently) == 0) {
        return fail(MicResultNoStatistics, kNotReady);
    }
    // The first operand is widened so that the sum of 32-bit counts cannot wrap.
    const std::uint64_t frames = static_cast<std::uint64_t>(state.queueFrames) +
                                 state.sectionFrames + state.driverStagingFrames;
    // At 48 frames per millisecond this rounds up: 480 frames give 10 ms, 481 give 11, and a
    // single frame gives 1, so a queue that is not empty does not read as 0.
    const std::uint64_t ms = (frames + 47) / 48;
    return ms > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(ms);
}

}  // namespace vmic
