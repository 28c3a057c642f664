/*
 * Runs one RTMP push at a time on a worker thread. A start call ends the previous run, checks the
 * endpoint and the encoders, and gives launch() a loop bound to the source's video encoder;
 * launch() stores endpoint and callback and starts the worker. The endpoint, state, error text and
 * callback are shared under mutex_, while two flags carry requests to the worker: stopRequested_
 * asks the loop to end, abortRequested_ also breaks off blocking FFmpeg calls. finishRun() and
 * stop() both clear the endpoint, and stop() joins the worker before the next run may begin.
 */
#include "livestream/publisher/rtmp/LocalMediaRtmpPublisher.h"

#include <cstdlib>
#include <cstring>
#include <system_error>
#include <type_traits>

#include <pthread.h>

#include <QtCore/QDebug>
#include <QtCore/QString>

#include "livestream/encoders/audio/LocalMediaRtmpAudioCapture.h"
#include "livestream/encoders/audio/LocalMediaRtmpAudioEncoder.h"
#include "livestream/encoders/common/EncodedPacketSignal.h"
#include "livestream/encoders/device/DeviceRtmpVideoEncoder.h"
#include "livestream/encoders/localmedia/LocalMediaRtmpVideoEncoder.h"
#include "livestream/publisher/SecretWipe.h"
#include "livestream/publisher/rtmp/FfmpegLogForwarding.h"
#include "livestream/publisher/rtmp/PublishLoop.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace livestream {

namespace {

// The wording that differs between sources; the logic is shared, so a new source needs a row in
// textsOf() and a case in withVideoEncoder().
struct SourceTexts {
    const char* label;  // "" for local media
    const char* videoStopped;
    const char* audioStopped;
    const char* captureStopped;
    const char* missing;
    const char* thread;
};

const SourceTexts& textsOf(PublishSource source) {
    static const SourceTexts kTexts[] = {
        {"", "H.264 encoder stopped while publishing", "AAC encoder stopped while publishing",
         "local-media streaming audio capture stopped", "RTMP server URL must not be empty",
         "cannot create RTMP publisher thread: "},
        {"Android-cable", "Android-cable H.264 encoder stopped while publishing",
         "AAC encoder stopped while Android-cable publishing",
         "Android-cable streaming audio capture stopped",
         "RTMP endpoint and Android-cable request ID are required",
         "cannot create Android-cable RTMP publisher thread: "},
        {"Android-WiFi", "Android-WiFi H.264 encoder stopped while publishing",
         "AAC encoder stopped while Android-WiFi publishing",
         "Android-WiFi streaming audio capture stopped",
         "RTMP endpoint and Android-WiFi request ID are required",
         "cannot create Android-WiFi RTMP publisher thread: "},
        {"Apple-cable", "Apple-cable H.264 encoder stopped while publishing",
         "AAC encoder stopped while Apple-cable publishing",
         "Apple-cable streaming audio capture stopped",
         "RTMP endpoint and Apple-cable request ID are required",
         "cannot create Apple-cable RTMP publisher thread: "},
        {"Apple-WiFi", "Apple-WiFi H.264 encoder stopped while publishing",
         "AAC encoder stopped while Apple-WiFi publishing",
         "Apple-WiFi streaming audio capture stopped",
         "RTMP endpoint and Apple-WiFi request ID are required",
         "cannot create Apple-WiFi RTMP publisher thread: "},
    };
    // The enum value is the row index, so the rows must stay in the order of PublishSource's
    // values.
    return kTexts[static_cast<int>(source)];
}

std::string withReason(const char* text, const std::string& reason) {
    return reason.empty() ? std::string(text) : std::string(text) + ": " + reason;
}

// Names the first stopped stage, asked in the order video encoder, audio encoder, audio capture;
// an empty result means that all three are running. The video encoder is a template parameter
// because each source has its own encoder class, which needs only isRunning() and lastError()
// here.
template <typename Video>
std::string stoppedMessageOf(PublishSource source, Video& video) {
    const SourceTexts& texts = textsOf(source);
    if (!video.isRunning()) {
        return withReason(texts.videoStopped, video.lastError());
    }
    LocalMediaRtmpAudioEncoder& audio = LocalMediaRtmpAudioEncoder::instance();
    if (!audio.isRunning()) {
        return withReason(texts.audioStopped, audio.lastError());
    }
    LocalMediaRtmpAudioCapture& capture = LocalMediaRtmpAudioCapture::instance();
    if (!capture.isRunning()) {
        return withReason(texts.captureStopped, capture.lastError());
    }
    return {};
}

// Calls `action` with the real H.264 encoder of a source.
template <typename Action>
auto withVideoEncoder(PublishSource source, Action action) {
    // The return type is deduced from all of these returns, so the action must give the same type
    // for every encoder class.
    switch (source) {
        case PublishSource::AndroidCable:
            return action(AndroidCableRtmpVideoEncoder::instance());
        case PublishSource::AndroidWifi:
            return action(AndroidWifiRtmpVideoEncoder::instance());
        case PublishSource::AppleCable:
            return action(AppleCableRtmpVideoEncoder::instance());
        case PublishSource::AppleWifi:
            return action(AppleWifiRtmpVideoEncoder::instance());
        case PublishSource::LocalMedia:
            break;
    }
    return action(LocalMediaRtmpVideoEncoder::instance());
}

void logState(LocalMediaRtmpPublisher::State state, const std::string& message) {
    // The texts carry no address or key (they are FFmpeg's error
    // descriptions and our own words).
    if (message.empty()) {
        qInfo().noquote() << "[livestream/publisher] state"
                          << LocalMediaRtmpPublisher::stateName(state);
    } else {
        qInfo().noquote() << "[livestream/publisher] state"
                          << LocalMediaRtmpPublisher::stateName(state) << "-"
                          << QString::fromStdString(message);
    }
}

}  // namespace

LocalMediaRtmpPublisher& LocalMediaRtmpPublisher::instance() {
    static LocalMediaRtmpPublisher publisher;
    return publisher;
}

// A std::thread destroyed while joinable ends the process, so the worker is joined here first.
LocalMediaRtmpPublisher::~LocalMediaRtmpPublisher() {
    stop();
}

const char* LocalMediaRtmpPublisher::stateName(State state) {
    switch (state) {
        case Idle:
            return "Idle";
        case Connecting:
            return "Connecting";
        case Publishing:
            return "Publishing";
        case Reconnecting:
            return "Reconnecting";
        case Stopping:
            return "Stopping";
        case Failed:
            return "Failed";
    }
    // Reached only by a value outside the enum; leaving the switch without a default lets the
    // compiler warn about a state that has no name yet.
    return "Unknown";
}

// Puts exactly one slash at the seam when both parts are given: live and key give live/key, and
// live/ with /key drops one slash for the same result. If either part is empty, the other is
// returned unchanged.
std::string LocalMediaRtmpPublisher::joinPublishUrl(const std::string& serverUrl,
                                                    const std::string& streamKey) {
    std::string joined = serverUrl;
    if (!serverUrl.empty() && !streamKey.empty()) {
        const bool urlSlash = serverUrl.back() == '/';
        const bool keySlash = streamKey.front() == '/';
        if (!urlSlash && !keySlash) {
            joined.push_back('/');
        } else if (urlSlash && keySlash) {
            joined.pop_back();
        }
    }
    joined += streamKey;
    return joined;
}

void LocalMediaRtmpPublisher::secureClear(std::string& text) {
    wipeString(text);
}

// Used twice in a run's life: the start calls refuse to launch on a non-empty text, and the
// publish chain carries it as a callable for the loop to ask again later.
std::string LocalMediaRtmpPublisher::encoderStoppedMessage(PublishSource source) {
    return withVideoEncoder(source, [&](auto& video) { return stoppedMessageOf(source, video); });
}

void LocalMediaRtmpPublisher::ensureNetworkInitialized() {
    static std::once_flag once;
    try {
        std::call_once(once, [] {
            avformat_network_init();
            installFfmpegLogForwarding();
        });
    } catch (...) {
        // An exception from the setup ends the process, so no run goes on without the log
        // forwarder in place.
        std::abort();
    }
}

// Has the form of FFmpeg's interrupt callback, where 1 makes a blocking call give up. It looks at
// abortRequested_ alone, so a graceful stop, which sets only stopRequested_, does not cut off a
// write in progress.
int LocalMediaRtmpPublisher::shouldAbortIo(void* opaque) {
    const auto* publisher = static_cast<const LocalMediaRtmpPublisher*>(opaque);
    return publisher != nullptr && publisher->abortRequested_.load() ? 1 : 0;
}

std::string LocalMediaRtmpPublisher::lastError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastErrorText_;
}

LocalMediaRtmpPublisher::State LocalMediaRtmpPublisher::state() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

// The path belongs to the publisher, not to a run: neither stop() nor launch() resets it.
void LocalMediaRtmpPublisher::setTlsCaFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    tlsCaFile_ = path;
}

std::string LocalMediaRtmpPublisher::tlsCaFile() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tlsCaFile_;
}

// Both parts are copied under one lock, so they belong to the same run. The copies hold the key in
// clear and are the caller's to wipe.
void LocalMediaRtmpPublisher::copyEndpoint(std::string* serverUrl, std::string* streamKey) const {
    std::lock_guard<std::mutex> lock(mutex_);
    *serverUrl = serverUrl_;
    *streamKey = streamKey_;
}

void LocalMediaRtmpPublisher::setState(State state, const std::string& message) {
    StateCallback callback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_ = state;
        // A message replaces the error text; without one, Idle, Connecting and Publishing clear
        // it, while Reconnecting, Stopping and Failed keep the earlier text readable through
        // lastError().
        if (!message.empty()) {
            lastErrorText_ = message;
        } else if (state == Idle || state == Connecting || state == Publishing) {
            lastErrorText_.clear();
        }
        callback = callback_;
    }
    logState(state, message);
    // Called on a copy and outside the lock, because mutex_ is not recursive and a callback that
    // asks state() or lastError() would otherwise deadlock.
    if (callback) {
        callback(state, message);
    }
}

// Ends a run without joining its thread: worker_ stays joinable until the next stop(). Setting
// runFinished_ is what releases a stop() that is waiting gracefully.
void LocalMediaRtmpPublisher::finishRun(State state, const std::string& message) {
    StateCallback callback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        runFinished_ = true;
        runActive_ = false;
        state_ = state;
        if (!message.empty()) {
            lastErrorText_ = message;
        }
        secureClear(serverUrl_);
        secureClear(streamKey_);
        removeLogSecret(logSecretId_);
        logSecretId_ = 0;
        callback = callback_;
    }
    wakeup_.notify_all();
    // Once a stop is requested the final state is not reported from here; stop() reports Idle
    // itself, so the callback does not hear of two endings.
    if (!stopRequested_.load()) {
        logState(state, message);
        if (callback) {
            callback(state, message);
        }
    }
}

// Returns true if a stop was requested, false if the delay ran out. With a delay of 3000, a stop
// after 200 ms returns true at about 200 ms. The flag is tested before the first wait, so an
// earlier request returns at once, and the fixed steady-clock deadline keeps spurious wake-ups and
// clock changes from altering the delay.
bool LocalMediaRtmpPublisher::sleepUnlessStopped(std::int64_t delayMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
    wakeup_.wait_until(lock, deadline, [this] { return stopRequested_.load(); });
    return stopRequested_.load();
}

// Records why a start was turned down before launch(). No callback is made; the caller learns of
// it from the false return and lastError().
void LocalMediaRtmpPublisher::refuse(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    lastErrorText_ = text;
    state_ = Failed;
}

// Ends any run and returns with the worker joined, so it must not be called on the worker thread
// itself. It is also valid with nothing running: then it only resets the state and stays silent
// unless a callback is still stored.
void LocalMediaRtmpPublisher::stop() {
    bool graceful = false;
    bool hasThread = false;
    bool active = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hasThread = worker_.joinable();
        active = runActive_;
        // Read before setState(Stopping) overwrites state_. Only a run that is publishing gets
        // time to finish; one still connecting or reconnecting is aborted at once.
        graceful = hasThread && runActive_ && state_ == Publishing;
    }
    // A run that ended by itself still has a joinable worker, so its callback also hears Stopping
    // and then Idle here.
    if (active || hasThread) {
        setState(Stopping, {});
    }
    stopRequested_.store(true);
    if (!graceful) {
        abortRequested_.store(true);
    }
    {
        // Taking the mutex orders the flag before a waiter's re-check.
        std::lock_guard<std::mutex> lock(mutex_);
    }
    wakeup_.notify_all();
    // The publish loop may sleep on the encoders' shared wake-up.
    EncodedPacketSignal::instance().notify();
    if (hasThread) {
        std::thread worker;
        if (graceful) {
            std::unique_lock<std::mutex> lock(mutex_);
            // The run has 1500 ms to reach finishRun(); after that abortRequested_ breaks off
            // blocking I/O, so that the join below can complete.
            if (!wakeup_.wait_for(lock, std::chrono::milliseconds(1500),
                                  [this] { return runFinished_; })) {
                abortRequested_.store(true);
                lock.unlock();
                wakeup_.notify_all();
            }
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Moved out under the lock but joined outside it: the worker needs mutex_ to finish,
            // and joining while holding it would deadlock. The move also leaves worker_ empty,
            // ready for the next launch().
            worker = std::move(worker_);
        }
        worker.join();
    }
    StateCallback callback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        runFinished_ = true;
        runActive_ = false;
        // Set directly and not through setState(), which would clear the error text; the reason of
        // a failed run thus stays readable after stop().
        state_ = Idle;
        secureClear(serverUrl_);
        secureClear(streamKey_);
        // finishRun() may have done this cleanup already; the id is then 0 and the second removal
        // does nothing.
        removeLogSecret(logSecretId_);
        logSecretId_ = 0;
        callback = std::move(callback_);
        // A moved-from callback has no specified value, so it is reset explicitly; a second stop()
        // then reports nothing.
        callback_ = nullptr;
    }
    if (callback) {
        logState(Idle, {});
        callback(Idle, {});
    }
}

// Expects stop() to have run just before: assigning to a worker_ that is still joinable would end
// the process. Returns false only if the thread cannot be created.
bool LocalMediaRtmpPublisher::launch(const std::string& serverUrl, const std::string& streamKey,
                                     StateCallback callback, Loop loop,
                                     const std::string& threadText) {
    ensureNetworkInitialized();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        serverUrl_ = serverUrl;
        streamKey_ = streamKey;
        // Registered before the worker exists, so the log forwarder knows the key from the run's
        // first FFmpeg message. An empty key yields id 0.
        logSecretId_ = addLogSecret(streamKey);
        lastErrorText_.clear();
        runActive_ = true;
        state_ = Connecting;
        callback_ = std::move(callback);
        // The preceding stop() left stopRequested_ set; without this reset the new loop's first
        // sleepUnlessStopped() would report a stop at once.
        stopRequested_.store(false);
        abortRequested_.store(false);
        runFinished_ = false;
    }
    // Reported from the calling thread before the worker starts, so Connecting comes ahead of any
    // state the loop reports. It has to stay outside the lock, which setState() takes itself.
    setState(Connecting, {});
    // Held while the thread is created, so a worker that asks for mutex_ waits until worker_ has
    // been assigned.
    std::lock_guard<std::mutex> lock(mutex_);
    try {
        worker_ = std::thread([this, loop = std::move(loop)] {
            // Linux takes thread names of at most 15 characters and refuses longer ones.
            pthread_setname_np(pthread_self(), "rtmp-send");
            loop(*this);
        });
    } catch (const std::system_error& error) {
        // No worker exists to call finishRun(), so its cleanup is done here. The callback has
        // heard Connecting but not this failure, which is told by the return value and
        // lastError().
        lastErrorText_ = threadText + error.code().message();
        runActive_ = false;
        state_ = Failed;
        stopRequested_.store(true);
        abortRequested_.store(true);
        runFinished_ = true;
        secureClear(serverUrl_);
        secureClear(streamKey_);
        removeLogSecret(logSecretId_);
        logSecretId_ = 0;
        return false;
    }
    return true;
}

bool LocalMediaRtmpPublisher::startLocalMedia(const std::string& serverUrl,
                                              const std::string& streamKey,
                                              StateCallback callback) {
    // Local media takes over from whatever is running, unlike startDevice(), which refuses while
    // another run is active.
    stop();
    const SourceTexts& texts = textsOf(PublishSource::LocalMedia);
    if (serverUrl.empty()) {
        refuse(texts.missing);
        return false;
    }
    if (std::string stopped = encoderStoppedMessage(PublishSource::LocalMedia); !stopped.empty()) {
        refuse(stopped);
        return false;
    }
    Loop loop = [](LocalMediaRtmpPublisher& publisher) {
        // Built inside the loop, on the worker thread. Local media has no label and no request id;
        // it passes 0, the value startDevice() rejects for devices.
        PublishChain<LocalMediaRtmpVideoEncoder, LocalMediaRtmpAudioEncoder,
                     LocalMediaRtmpAudioCapture>
            chain{LocalMediaRtmpVideoEncoder::instance(), LocalMediaRtmpAudioEncoder::instance(),
                  LocalMediaRtmpAudioCapture::instance(), std::string(),
                  [] { return encoderStoppedMessage(PublishSource::LocalMedia); }};
        runPublishLoop<false>(publisher, 0, chain);
    };
    return launch(serverUrl, streamKey, std::move(callback), std::move(loop), texts.thread);
}

bool LocalMediaRtmpPublisher::startDevice(PublishSource source, const std::string& serverUrl,
                                          const std::string& streamKey, std::uint64_t requestId,
                                          StateCallback callback) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A run already asked to stop does not count as an owner; the stop() below waits for it.
        // Only the error text is set, since refuse() would mark the running push as Failed.
        if (runActive_ && !stopRequested_.load()) {
            lastErrorText_ = "RTMP publisher is already owned by another source";
            return false;
        }
    }
    stop();
    const SourceTexts& texts = textsOf(source);
    // The same text covers both cases, as a device run needs an endpoint and a non-zero request
    // id.
    if (serverUrl.empty() || requestId == 0) {
        refuse(texts.missing);
        return false;
    }
    if (std::string stopped = encoderStoppedMessage(source); !stopped.empty()) {
        refuse(stopped);
        return false;
    }
    // Captured by value, because the loop runs on the worker after this function has returned.
    Loop loop = [source, requestId](LocalMediaRtmpPublisher& publisher) {
        withVideoEncoder(source, [&](auto& video) {
            using Video = std::remove_reference_t<decltype(video)>;
            // withVideoEncoder() compiles this lambda for the local-media encoder too; the
            // constexpr test keeps the device loop from being instantiated for it. The four
            // callers below pass device sources only, so that branch is not taken.
            if constexpr (!std::is_same_v<Video, LocalMediaRtmpVideoEncoder>) {
                PublishChain<Video, LocalMediaRtmpAudioEncoder, LocalMediaRtmpAudioCapture> chain{
                    video, LocalMediaRtmpAudioEncoder::instance(),
                    LocalMediaRtmpAudioCapture::instance(), textsOf(source).label,
                    [source] { return encoderStoppedMessage(source); }};
                runPublishLoop<true>(publisher, requestId, chain);
            }
        });
    };
    return launch(serverUrl, streamKey, std::move(callback), std::move(loop), texts.thread);
}

// This and the next three entry points differ only in the source they pass; startDevice() sets the
// rules for all of them, including the refusal to replace an active run.
bool LocalMediaRtmpPublisher::startAndroidCable(const std::string& serverUrl,
                                                const std::string& streamKey,
                                                std::uint64_t requestId, StateCallback callback) {
    return startDevice(PublishSource::AndroidCable, serverUrl, streamKey, requestId,
                       std::move(callback));
}

bool LocalMediaRtmpPublisher::startAndroidWifi(const std::string& serverUrl,
                                               const std::string& streamKey,
                                               std::uint64_t requestId, StateCallback callback) {
    return startDevice(PublishSource::AndroidWifi, serverUrl, streamKey, requestId,
                       std::move(callback));
}

bool LocalMediaRtmpPublisher::startAppleCable(const std::string& serverUrl,
                                              const std::string& streamKey, std::uint64_t requestId,
                                              StateCallback callback) {
    return startDevice(PublishSource::AppleCable, serverUrl, streamKey, requestId,
                       std::move(callback));
}

bool LocalMediaRtmpPublisher::startAppleWifi(const std::string& serverUrl,
                                             const std::string& streamKey, std::uint64_t requestId,
                                             StateCallback callback) {
    return startDevice(PublishSource::AppleWifi, serverUrl, streamKey, requestId,
                       std::move(callback));
}

}  // namespace livestream
