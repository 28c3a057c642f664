#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// The one live-stream publisher of the process, for all five cast sources.
// It encodes nothing: the source's H.264 encoder, the shared AAC encoder and
// the shared audio capture must already run when a push starts. A start
// takes the server address and stream key, reports Connecting and starts
// the publish thread "rtmp-send", which opens FLV sessions to the server,
// writes the encoders' packets from a key frame on, rebuilds the session
// when the device encoder re-opens, and reconnects after a loss (1, 2, 4, 8,
// 15, 15, 15, 15 s; the counter restarts once a session held for 2 s).
//
// States reach the caller's StateCallback (state, English UTF-8 text)
// outside the publisher's mutex, on the thread that caused them: the
// starting thread (Connecting), the stopping thread (Stopping, then Idle)
// and the publish thread (Publishing, Reconnecting, Failed). A callback must
// not block and must not call start or stop; it may call lastError().
//
// The address and key are secrets: every copy the publisher makes (and the
// address joined with the key) is wiped when dropped; neither is logged,
// and while a run holds them FFmpeg's own log masks them.
//
// Threads: the start operations, stop() and lastError() on the GUI thread
// (any one thread); the publish thread is owned and joined by stop().
namespace livestream {

enum class PublishSource { LocalMedia, AndroidCable, AndroidWifi, AppleCable, AppleWifi };

class PublisherTestAccess;

class LocalMediaRtmpPublisher {
public:
    enum State : std::int32_t {
        Idle = 0,
        Connecting = 1,
        Publishing = 2,
        Reconnecting = 3,
        Stopping = 4,
        Failed = 5,
    };
    using StateCallback = std::function<void(State state, const std::string& message)>;

    static LocalMediaRtmpPublisher& instance();

    // Ends any previous run first. False with lastError() set for an empty
    // address, a stopped encoder, AAC encoder or audio capture, or a thread
    // that cannot be created; the callback is then dropped without a call.
    bool startLocalMedia(const std::string& serverUrl, const std::string& streamKey,
                         StateCallback callback);
    // As startLocalMedia for a device source's encoder, and also false for
    // request id 0 and while another run owns the publisher ("RTMP publisher
    // is already owned by another source").
    bool startAndroidCable(const std::string& serverUrl, const std::string& streamKey,
                           std::uint64_t requestId, StateCallback callback);
    bool startAndroidWifi(const std::string& serverUrl, const std::string& streamKey,
                          std::uint64_t requestId, StateCallback callback);
    bool startAppleCable(const std::string& serverUrl, const std::string& streamKey,
                         std::uint64_t requestId, StateCallback callback);
    bool startAppleWifi(const std::string& serverUrl, const std::string& streamKey,
                        std::uint64_t requestId, StateCallback callback);

    // Ends the run: a publishing run gets up to 1500 ms to write the FLV
    // trailer, then every network call is aborted; joins the thread, wipes
    // the address and key, reports Stopping and Idle. Returns at once when
    // nothing runs.
    void stop();

    std::string lastError() const;
    State state() const;

    // The CA file RTMPS connections verify the server against; empty (the
    // default) uses the system's trust store. Applies from the next session.
    void setTlsCaFile(const std::string& path);

    // State name as the preview shows it ("Idle" .. "Failed", "Unknown").
    static const char* stateName(State state);

    // The publish address: the key appended to the server address as its
    // last path segment, with exactly one "/" between them.
    static std::string joinPublishUrl(const std::string& serverUrl, const std::string& streamKey);
    // Zero-fills and empties a secret (wipeString).
    static void secureClear(std::string& text);
    // The English text of the first stopped component of `source` (H.264
    // encoder, AAC encoder, audio capture), empty when all three run.
    static std::string encoderStoppedMessage(PublishSource source);
    static void ensureNetworkInitialized();

    // --- For the publish loop (publish thread) ---
    void setState(State state, const std::string& message);
    void finishRun(State state, const std::string& message);
    // Waits up to `delayMs` for a stop; true when a stop was requested.
    bool sleepUnlessStopped(std::int64_t delayMs);
    bool stopRequested() const { return stopRequested_.load(); }
    bool abortRequested() const { return abortRequested_.load(); }
    // Copies of the run's address and key (the caller wipes them).
    void copyEndpoint(std::string* serverUrl, std::string* streamKey) const;
    std::string tlsCaFile() const;
    // FFmpeg's interrupt callback; `opaque` is the publisher.
    static int shouldAbortIo(void* opaque);

    ~LocalMediaRtmpPublisher();
    LocalMediaRtmpPublisher(const LocalMediaRtmpPublisher&) = delete;
    LocalMediaRtmpPublisher& operator=(const LocalMediaRtmpPublisher&) = delete;
    LocalMediaRtmpPublisher(LocalMediaRtmpPublisher&&) = delete;
    LocalMediaRtmpPublisher& operator=(LocalMediaRtmpPublisher&&) = delete;

private:
    friend class PublisherTestAccess;
    LocalMediaRtmpPublisher() = default;

    using Loop = std::function<void(LocalMediaRtmpPublisher&)>;
    bool startDevice(PublishSource source, const std::string& serverUrl,
                     const std::string& streamKey, std::uint64_t requestId, StateCallback callback);
    // Steps common to every accepted start: takes the endpoint, reports
    // Connecting and starts `loop` on the publish thread.
    bool launch(const std::string& serverUrl, const std::string& streamKey, StateCallback callback,
                Loop loop, const std::string& threadText);
    void refuse(const std::string& text);

    mutable std::mutex mutex_;
    std::condition_variable wakeup_;  // with mutex_
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> abortRequested_{false};
    // Guarded by mutex_:
    std::thread worker_;
    bool runFinished_ = true;
    bool runActive_ = false;
    State state_ = Idle;
    StateCallback callback_;
    std::string serverUrl_;
    std::string streamKey_;
    std::string lastErrorText_;
    std::string tlsCaFile_;
    std::uint64_t logSecretId_ = 0;
};

}  // namespace livestream
