#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"

// The scriptable implementation of the endpoint layer, for tests and
// headless runs: endpoints are added by the test, capture packets (data,
// frame counts, device positions, timestamps, flags, packets without data)
// are queued by the test, render endpoints consume their queue on their own
// device clock and keep what they played, and any endpoint can be unplugged.
namespace platform::audio {

class ScriptedCaptureEndpoint {
public:
    struct Packet {
        std::vector<std::uint8_t> data;  // frames x blockAlign bytes
        bool hasData = true;             // false: the stream hands out a null pointer
        std::uint32_t frames = 0;
        std::uint32_t flags = 0;
        std::uint64_t devicePosition = 0;
        std::uint64_t counterPosition = 0;
    };

    ScriptedCaptureEndpoint(EndpointInfo info, AudioFormat format);

    const EndpointInfo& info() const { return info_; }
    AudioFormat format() const;
    void setBufferFrames(std::uint32_t frames);
    void setEnginePeriod(const EnginePeriod& period);
    EnginePeriod enginePeriod() const;

    // Queues one packet for the stream and wakes it.
    void queuePacket(Packet packet);
    // Queues several packets at once (the stream sees them in one wake).
    void queuePackets(std::vector<Packet> packets);
    // Queues `frames` frames continuing the device position, timestamped now
    // minus their duration (a normal on-time packet).
    void queueFrames(const void* data, std::uint32_t frames, std::uint32_t flags = 0);
    // The endpoint disappears: it leaves the enumeration and every call of
    // an open stream fails with DeviceInvalidated.
    void unplug();
    bool unplugged() const;

    // The next open fails with `result`.
    void failNextOpen(AudioResult result);

    int openCount() const;
    bool streaming() const;
    std::size_t pendingPackets() const;
    StreamOptions lastOptions() const;
    std::uint64_t nextDevicePosition() const;

private:
    friend class ScriptedCaptureStream;
    friend class ScriptedAudioBackend;

    const EndpointInfo info_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_:
    AudioFormat format_;
    std::uint32_t bufferFrames_ = 0;
    EnginePeriod enginePeriod_;
    std::deque<Packet> packets_;
    bool unplugged_ = false;
    AudioResult openFailure_ = AudioResult::Ok;
    int openCount_ = 0;
    bool streaming_ = false;
    bool stopping_ = false;
    StreamOptions lastOptions_;
    std::uint64_t nextPosition_ = 0;
};

class ScriptedRenderEndpoint {
public:
    ScriptedRenderEndpoint(EndpointInfo info, AudioFormat format);

    const EndpointInfo& info() const { return info_; }
    AudioFormat format() const;
    void setBufferFrames(std::uint32_t frames);
    void setDefaultPeriod100ns(std::int64_t period);

    // Everything the device played from the stream's queue, in the device
    // format (silence the device inserted on underrun is not included).
    std::vector<std::uint8_t> rendered() const;
    std::uint64_t renderedFrames() const;
    std::uint64_t underrunFrames() const;

    void unplug();
    void failNextOpen(AudioResult result);
    int openCount() const;
    bool streaming() const;

private:
    friend class ScriptedRenderStream;
    friend class ScriptedAudioBackend;

    // Lets the device clock consume queued frames up to now. Locked.
    void advanceClockLocked();

    const EndpointInfo info_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_:
    AudioFormat format_;
    std::uint32_t bufferFrames_ = 0;  // 0: 20 ms of the device rate
    std::int64_t defaultPeriod100ns_ = 100000;
    std::deque<std::uint8_t> queued_;
    std::vector<std::uint8_t> rendered_;
    std::uint64_t renderedFrames_ = 0;
    std::uint64_t underrunFrames_ = 0;
    std::uint64_t clockStart100ns_ = 0;
    std::uint64_t clockFrames_ = 0;  // frames the device clock has consumed
    bool unplugged_ = false;
    bool streaming_ = false;
    bool stopping_ = false;
    AudioResult openFailure_ = AudioResult::Ok;
    int openCount_ = 0;
};

// Threads: every method may be called from any thread.
class ScriptedAudioBackend : public AudioBackend {
public:
    ScriptedAudioBackend() = default;

    std::shared_ptr<ScriptedCaptureEndpoint> addCaptureEndpoint(const std::string& name,
                                                                const AudioFormat& format);
    std::shared_ptr<ScriptedRenderEndpoint> addRenderEndpoint(const std::string& name,
                                                              const AudioFormat& format);
    // The next enumerate() calls fail with `result` (Ok: no failure).
    void setEnumerateFailure(AudioResult result);

    std::string name() const override { return "scripted"; }
    AudioResult enumerate(Flow flow, std::vector<EndpointInfo>& out) override;
    AudioResult defaultEndpoint(Flow flow, EndpointInfo& out) override;
    AudioResult enginePeriod(const EndpointInfo& endpoint, EnginePeriod& out) override;
    std::unique_ptr<CaptureStream> openCapture(const EndpointInfo& endpoint,
                                               const StreamOptions& options,
                                               AudioResult& result) override;
    std::unique_ptr<RenderStream> openRender(const EndpointInfo& endpoint,
                                             const StreamOptions& options,
                                             AudioResult& result) override;

private:
    mutable std::mutex mutex_;
    // Guarded by mutex_:
    std::vector<std::shared_ptr<ScriptedCaptureEndpoint>> captures_;
    std::vector<std::shared_ptr<ScriptedRenderEndpoint>> renders_;
    AudioResult enumerateFailure_ = AudioResult::Ok;
    int nextId_ = 0;
};

}  // namespace platform::audio
