#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QtCore/QProcess>
#include <QtCore/QString>

#include "livestream/encoders/audio/LocalMediaRtmpEncodedAudioPacket.h"
#include "livestream/encoders/device/DeviceRtmpEncodedVideoPacket.h"
#include "livestream/publisher/rtmp/LocalMediaRtmpPublisher.h"
#include "livestream/publisher/rtmp/PublishLoop.h"
#include "livestream/publisher/tests/support/PacedSource.h"

struct AVCodecParameters;

// Test peers and stand-ins of the publisher tests: real H.264 and AAC made
// by libavcodec, scripted encoders that hand them out in real time, nginx
// with its RTMP module as the server, a small HTTP receiver for nginx's
// on_publish notices, stunnel with a test CA for RTMPS, and a recorder of
// the publisher's state reports.
namespace livestream {

// The friend of the publisher that lets tests and benchmarks own one and
// start runs over stand-in components.
class PublisherTestAccess {
public:
    static std::unique_ptr<LocalMediaRtmpPublisher> create() {
        return std::unique_ptr<LocalMediaRtmpPublisher>(new LocalMediaRtmpPublisher());
    }
    static bool launch(LocalMediaRtmpPublisher& publisher, const std::string& url,
                       const std::string& key, LocalMediaRtmpPublisher::StateCallback callback,
                       std::function<void(LocalMediaRtmpPublisher&)> loop) {
        publisher.stop();
        LocalMediaRtmpPublisher::ensureNetworkInitialized();
        return publisher.launch(url, key, std::move(callback), std::move(loop),
                                "cannot create RTMP publisher thread: ");
    }
};

namespace testing {

// A short loop of real encoded media: 320x240 H.264 at 30 fps (key frame
// every 15 pictures, no B-frames) and 48 kHz stereo AAC-LC.
struct EncodedClip {
    std::vector<std::vector<std::uint8_t>> video;  // one access unit per picture
    std::vector<bool> videoKey;
    std::vector<std::uint8_t> videoExtradata;
    std::vector<std::vector<std::uint8_t>> audio;  // 1024-frame AAC units
    std::vector<std::uint8_t> audioExtradata;
    int width = 320;
    int height = 240;
};
const EncodedClip& encodedClip();

using VideoRecord = AndroidCableRtmpEncodedVideoPacket;
using AudioRecord = LocalMediaRtmpEncodedAudioPacket;

// The scripted H.264 encoder: once started, it queues the clip's pictures
// in real time (1/30 s ticks), looping, with rising times. Controls let a
// test skip sequence numbers, stamp another request id or generation,
// refuse key frames or halt the encoder.
class FakeVideoEncoder {
public:
    using Packet = VideoRecord;

    void start(std::uint64_t requestId);
    void stop() { source_.stop(); }  // halts: isRunning() false

    bool isRunning() const { return source_.isRunning(); }
    bool isEncoderReady() const { return isRunning(); }
    bool waitUntilReady(std::int64_t) { return isRunning(); }
    std::uint64_t encoderGeneration() const { return isRunning() ? generation_.load() : 0; }
    std::uint64_t lastPacketSequence() const { return source_.lastPacketSequence(); }
    bool requestKeyFrame();
    bool waitForPacket(std::uint64_t afterSequence, std::shared_ptr<Packet>* out,
                       std::int64_t timeoutMs) {
        return source_.waitForPacket(afterSequence, out, timeoutMs);
    }
    bool copyCodecParameters(AVCodecParameters* parameters) const;
    std::string lastError() const { return "scripted halt"; }

    void skipSequences(std::uint64_t count) { source_.skipSequences(count); }
    void setRequestId(std::uint64_t requestId) { requestId_ = requestId; }
    void bumpGeneration() { ++generation_; }
    void setRefuseKeyFrames(bool refuse) { refuseKeyFrames_ = refuse; }
    int keyFrameRequests() const { return keyFrameRequests_.load(); }

private:
    std::atomic<std::uint64_t> requestId_{0};
    std::atomic<std::uint64_t> generation_{1};
    std::atomic<bool> refuseKeyFrames_{false};
    std::atomic<int> keyFrameRequests_{0};
    PacedSource<Packet> source_;
};

// The scripted AAC encoder: the clip's AAC frames in real time, looping.
class FakeAudioEncoder {
public:
    using Packet = AudioRecord;
    void start();
    void stop() { source_.stop(); }
    bool isRunning() const { return source_.isRunning(); }
    std::uint64_t lastPacketSequence() const { return source_.lastPacketSequence(); }
    bool waitForPacket(std::uint64_t afterSequence, std::shared_ptr<Packet>* out,
                       std::int64_t timeoutMs) {
        return source_.waitForPacket(afterSequence, out, timeoutMs);
    }
    bool copyCodecParameters(AVCodecParameters* parameters) const;
    std::string lastError() const { return {}; }

private:
    PacedSource<Packet> source_;
};

struct FakeCapture {
    std::atomic<bool> running{true};
    bool isRunning() const { return running.load(); }
    std::string lastError() const { return {}; }
};

// Every report of a run, in order, with waits on them.
class StateLog {
public:
    LocalMediaRtmpPublisher::StateCallback callback();
    struct Entry {
        LocalMediaRtmpPublisher::State state;
        std::string message;
    };
    std::vector<Entry> entries() const;
    // Waits until an entry with `state` (and, when given, a message holding
    // `fragment`) has arrived, at least `count` of them.
    bool waitFor(LocalMediaRtmpPublisher::State state, const std::string& fragment = {},
                 int count = 1, int boundMs = 30000) const;
    int count(LocalMediaRtmpPublisher::State state, const std::string& fragment = {}) const;
    std::string dump() const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Entry> entries_;
};

// Runs the publish loop of a device source with the fakes, as a start
// operation would, on the publisher the test owns.
class TestPublisher {
public:
    TestPublisher();
    ~TestPublisher();
    LocalMediaRtmpPublisher& publisher() { return *publisher_; }
    // Starts a device run (request id `requestId`) or a local-media run
    // (requestId 0) over the fakes.
    bool start(const std::string& serverUrl, const std::string& streamKey, std::uint64_t requestId,
               StateLog& log, FakeVideoEncoder& video, FakeAudioEncoder& audio,
               FakeCapture& capture) {
        return startChain(serverUrl, streamKey, requestId, log.callback(), video, audio, capture);
    }
    // The same over any components with the encoders' interface (device
    // run for a request id, local-media run for 0). The components must
    // outlive the run.
    template <typename Video, typename Audio, typename Capture>
    bool startChain(const std::string& serverUrl, const std::string& streamKey,
                    std::uint64_t requestId, LocalMediaRtmpPublisher::StateCallback callback,
                    Video& video, Audio& audio, Capture& capture) {
        auto loop = [requestId, &video, &audio, &capture](LocalMediaRtmpPublisher& publisher) {
            PublishChain<Video, Audio, Capture> chain{
                video, audio, capture,
                requestId == 0 ? std::string() : std::string("Android-cable"),
                [&video, &audio, &capture]() -> std::string {
                    if (!video.isRunning()) {
                        return "Android-cable H.264 encoder stopped while publishing: " +
                               video.lastError();
                    }
                    if (!audio.isRunning()) {
                        return "AAC encoder stopped while Android-cable publishing";
                    }
                    if (!capture.isRunning()) {
                        return "Android-cable streaming audio capture stopped";
                    }
                    return {};
                }};
            if (requestId == 0) {
                runPublishLoop<false>(publisher, 0, chain);
            } else {
                runPublishLoop<true>(publisher, requestId, chain);
            }
        };
        return PublisherTestAccess::launch(*publisher_, serverUrl, streamKey, std::move(callback),
                                           std::move(loop));
    }

private:
    std::unique_ptr<LocalMediaRtmpPublisher> publisher_;
};

std::uint16_t freeTcpPort();

// Receives nginx's on_publish notices: the request bodies, in order.
class HttpNoticeReceiver {
public:
    HttpNoticeReceiver();
    ~HttpNoticeReceiver();
    std::uint16_t port() const { return port_; }
    std::vector<std::string> bodies() const;
    bool waitForBody(const std::string& fragment, int boundMs = 20000) const;

private:
    void run();
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> bodies_;
};

// nginx with its RTMP module on a free loopback port, application "live",
// recording every publish into recordFolder(), on_publish to `notices`.
class NginxRtmpServer {
public:
    explicit NginxRtmpServer(const std::string& workFolder, std::uint16_t noticePort = 0);
    ~NginxRtmpServer();
    bool start();  // waits until the port accepts
    void stop();   // ends nginx; the port refuses afterwards
    std::uint16_t port() const { return port_; }
    std::string url() const;  // rtmp://127.0.0.1:<port>/live
    std::string recordFolder() const;
    std::vector<std::string> recordings() const;  // the .flv files written
    std::string errorLog() const;

private:
    std::string folder_;
    std::uint16_t port_;
    std::uint16_t noticePort_;
    std::unique_ptr<QProcess> process_;
};

// A test CA, a server certificate for "localhost" signed by it, and an
// unrelated CA; stunnel accepting TLS on a free port and passing it to
// `targetPort`.
class TlsFront {
public:
    TlsFront(const std::string& workFolder, std::uint16_t targetPort);
    ~TlsFront();
    bool start();
    std::uint16_t port() const { return port_; }
    std::string trustedCa() const;
    std::string otherCa() const;

private:
    std::string folder_;
    std::uint16_t targetPort_;
    std::uint16_t port_;
    std::unique_ptr<QProcess> process_;
};

bool tcpPortAccepts(std::uint16_t port);

// The tags of an FLV file: type (8 audio, 9 video), timestamp (ms) and, for
// video, the AVC packet type (0 header, 1 NALU, 2 end of sequence) and the
// key-frame flag.
struct FlvTag {
    int type = 0;
    std::int64_t timestampMs = 0;
    int avcPacketType = -1;
    bool keyFrame = false;
};
std::vector<FlvTag> readFlvTags(const std::string& path);

}  // namespace testing
}  // namespace livestream
