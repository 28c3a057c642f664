// The publisher against real servers: nginx with its RTMP module (recording
// every publish and announcing it to an HTTP receiver), stunnel with a test
// CA in front of it for RTMPS, and a listener that never answers.

#include <chrono>
#include <future>
#include <map>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include "livestream/encoders/tests/support/LiveStreamTestSupport.h"
#include "livestream/publisher/tests/support/PublishTestSupport.h"

namespace livestream {
namespace {

using Publisher = LocalMediaRtmpPublisher;
using Clock = std::chrono::steady_clock;
using testing::FakeAudioEncoder;
using testing::FakeCapture;
using testing::FakeVideoEncoder;
using testing::NginxRtmpServer;
using testing::StateLog;
using testing::TestPublisher;

constexpr std::uint64_t kRequest = 7;

// The message handler is a plain function pointer and cannot capture anything, so the lines it
// collects live in a static that the test reads and clears.
std::vector<std::string>& capturedLog() {
    static std::vector<std::string> lines;
    return lines;
}

void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    capturedLog().push_back(message.toStdString());
}
const std::string kKey = "sk-live-Q7v2MxR9pLw4";

class RtmpServerTest : public ::testing::Test {
public:
    // The encoders get the same request ID that start() hands to the publisher; packets under a
    // different ID would not be written and the run would never reach Publishing.
    void SetUp() override {
        video.start(kRequest);
        audio.start();
    }
    bool start(const std::string& url) {
        return publisher.start(url, kKey, kRequest, log, video, audio, capture);
    }

    livestream::testing::TempFolder folder;
    FakeVideoEncoder video;
    FakeAudioEncoder audio;
    FakeCapture capture;
    StateLog log;
    TestPublisher publisher;
};

// Checks one run from both ends: a viewer probes the live stream while it is being published, and
// the server's recording is examined afterwards.
TEST_F(RtmpServerTest, TwentySecondsReachTheServerAsH264AndAac) {
    // The receiver comes first because the server is configured with its port.
    testing::HttpNoticeReceiver notices;
    NginxRtmpServer server(folder.path(), notices.port());
    ASSERT_TRUE(server.start()) << server.errorLog();
    ASSERT_TRUE(start(server.url()));
    ASSERT_TRUE(log.waitFor(Publisher::Publishing)) << log.dump() << server.errorLog();
    const auto publishing = Clock::now();
    // The server announces the publish by stream name, so the probe below does not ask for a
    // stream that is not there yet.
    EXPECT_TRUE(notices.waitForBody("name=" + kKey));

    // The time-out is in microseconds, so 15000000 is 15 s.
    const QJsonObject probe =
        livestream::testing::ffprobe({"-v", "error", "-rw_timeout", "15000000", "-show_streams",
                                      QString::fromStdString(server.url() + "/" + kKey)});
    std::map<QString, QJsonObject> streams;
    for (const QJsonValue& value : probe.value("streams").toArray()) {
        // Keyed by type, so the order of the streams does not matter. A missing stream yields an
        // empty object below and fails the comparisons instead of crashing.
        streams[value.toObject().value("codec_type").toString()] = value.toObject();
    }
    EXPECT_EQ(streams["video"].value("codec_name").toString(), "h264");
    EXPECT_EQ(streams["audio"].value("codec_name").toString(), "aac");
    EXPECT_EQ(streams["audio"].value("sample_rate").toString(), "48000");
    EXPECT_EQ(streams["audio"].value("channels").toInt(), 2);

    // 20 s of publishing without a reconnect.
    const auto deadline = publishing + std::chrono::seconds(20);
    // The wait doubles as the sleep: it ends early only if a reconnect is reported. Time already
    // spent on the probe counts, so after a 4 s probe about 16 s remain.
    EXPECT_FALSE(log.waitFor(Publisher::Reconnecting, {}, 1,
                             static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  deadline - Clock::now())
                                                  .count())));
    // The publisher stops before the server, so the recording ends with an orderly finish and not
    // with a lost connection.
    publisher.publisher().stop();
    server.stop();

    const auto files = server.recordings();
    ASSERT_EQ(files.size(), 1u);
    const auto tags = testing::readFlvTags(files.front());
    std::int64_t lastVideo = -1;
    std::int64_t lastAudio = -1;
    bool firstVideo = true;
    int videoTags = 0;
    for (const auto& tag : tags) {
        // Type 9 with packet type 1 is a picture; the decoder configuration (0) and the end of
        // sequence (2) are video tags as well and would upset the checks on key frame and order.
        if (tag.type == 9 && tag.avcPacketType == 1) {
            if (firstVideo) {
                EXPECT_TRUE(tag.keyFrame);
                firstVideo = false;
            }
            EXPECT_GT(tag.timestampMs, lastVideo);
            lastVideo = tag.timestampMs;
            ++videoTags;
        } else if (tag.type == 8) {
            // Equal times are allowed here because the AAC configuration is also a type 8 tag and
            // can share its time with the first audio frame.
            EXPECT_GE(tag.timestampMs, lastAudio);
            lastAudio = tag.timestampMs;
        }
    }
    // One second of slack on the 20 s run: the last picture is at 19000 ms or later, and 19 * 30
    // asks for at least 570 pictures.
    EXPECT_GE(lastVideo, 19000);
    EXPECT_GE(videoTags, 19 * 30);
}

// A first connect that fails ends the run; the reconnect schedule applies only after the run has
// been publishing, as the next test shows.
TEST_F(RtmpServerTest, NothingListeningFailsAtOnceWithoutRetry) {
    const std::uint16_t port = testing::freeTcpPort();
    ASSERT_TRUE(start("rtmp://127.0.0.1:" + std::to_string(port) + "/live"));
    ASSERT_TRUE(log.waitFor(Publisher::Failed)) << log.dump();
    EXPECT_EQ(log.entries().back().message,
              "cannot connect to RTMP/RTMPS server: the streaming server refused the TCP "
              "connection");
    EXPECT_EQ(log.count(Publisher::Reconnecting), 0);
    publisher.publisher().stop();
}

TEST_F(RtmpServerTest, LostServerIsReconnectedOnTheSchedule) {
    NginxRtmpServer server(folder.path());
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(start(server.url()));
    ASSERT_TRUE(log.waitFor(Publisher::Publishing)) << log.dump();
    // A loss, and the server still away at the first reopen.
    server.stop();
    // The expected text stops after the colon because the cause that follows is FFmpeg's and
    // depends on how the connection broke.
    ASSERT_TRUE(log.waitFor(Publisher::Reconnecting,
                            "Android-cable RTMP/RTMPS connection interrupted; reconnect attempt "
                            "1/8 will start in 1 seconds: cannot send FLV media packet: "))
        << log.dump();
    ASSERT_TRUE(log.waitFor(Publisher::Reconnecting,
                            "Android-cable RTMP/RTMPS reconnect attempt 2/8 will start in 2 "
                            "seconds: cannot connect to RTMP/RTMPS server: the streaming server "
                            "refused the TCP connection"))
        << log.dump();
    ASSERT_TRUE(server.start());
    // The number 2 asks for the second Publishing entry, since the first one is still in the log
    // and would match at once.
    ASSERT_TRUE(log.waitFor(Publisher::Publishing, {}, 2, 30000)) << log.dump();

    // A drop within 2 s of publishing keeps counting...
    server.stop();
    // Attempts 1 and 2 were used up by the first loss. The short recovery does not reset the
    // counter, so this loss continues with 3.
    ASSERT_TRUE(
        log.waitFor(Publisher::Reconnecting, "connection interrupted; reconnect attempt 3/8"))
        << log.dump();
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(log.waitFor(Publisher::Publishing, {}, 3, 30000)) << log.dump();
    // ...one after 2 s starts again at attempt 1.
    const auto resumed = Clock::now();
    // 2600 ms leaves a margin over the 2 s limit, because the test notices Publishing slightly
    // later than the loop does.
    ASSERT_TRUE(livestream::testing::waitFor(
        [&] { return Clock::now() - resumed > std::chrono::milliseconds(2600); }, 10000));
    server.stop();
    // The first loss already logged this same text, so only a second match proves that the counter
    // was reset.
    ASSERT_TRUE(
        log.waitFor(Publisher::Reconnecting, "connection interrupted; reconnect attempt 1/8", 2))
        << log.dump();
    publisher.publisher().stop();
    EXPECT_EQ(log.entries().back().state, Publisher::Idle);
}

TEST_F(RtmpServerTest, RtmpsVerifiesTheCertificateAndHostName) {
    NginxRtmpServer server(folder.path());
    ASSERT_TRUE(server.start());
    testing::TlsFront tls(folder.path(), server.port());
    ASSERT_TRUE(tls.start());
    const std::string port = std::to_string(tls.port());
    struct Case {
        const char* name;
        std::string url;
        std::string ca;
        bool publishes;
    };
    const Case cases[] = {
        {"trusted CA", "rtmps://localhost:" + port + "/live", tls.trustedCa(), true},
        {"scheme in capitals", "RTMPS://localhost:" + port + "/live", tls.trustedCa(), true},
        {"untrusted CA", "rtmps://localhost:" + port + "/live", tls.otherCa(), false},
        {"untrusted CA, scheme in capitals", "RTMPS://localhost:" + port + "/live", tls.otherCa(),
         false},
        {"wrong host name", "rtmps://127.0.0.1:" + port + "/live", tls.trustedCa(), false},
    };
    for (const Case& c : cases) {
        StateLog caseLog;
        // All cases share one publisher, so the CA file is set anew before every start, ahead of
        // the connection that uses it.
        publisher.publisher().setTlsCaFile(c.ca);
        ASSERT_TRUE(publisher.start(c.url, kKey, kRequest, caseLog, video, audio, capture))
            << c.name;
        if (c.publishes) {
            EXPECT_TRUE(caseLog.waitFor(Publisher::Publishing)) << c.name << caseLog.dump();
        } else {
            ASSERT_TRUE(caseLog.waitFor(Publisher::Failed)) << c.name << caseLog.dump();
            EXPECT_EQ(
                caseLog.entries().back().message.rfind("cannot connect to RTMP/RTMPS server: ", 0),
                0u)
                << c.name;
            EXPECT_EQ(caseLog.count(Publisher::Publishing), 0) << c.name;
        }
        // Joins the run before `caseLog` goes out of scope; the run reports its states to that
        // log.
        publisher.publisher().stop();
    }
}

TEST_F(RtmpServerTest, StopWhileConnectingToASilentListenerReturnsSoon) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port lets the kernel pick a free one, which getsockname then reads back for the
    // address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_TRUE(start("rtmp://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/live"));
    ASSERT_TRUE(log.waitFor(Publisher::Connecting));
    // While the run holds the key, FFmpeg's own log reaches the program's
    // log with the key and address queries masked.
    capturedLog().clear();
    const QtMessageHandler previous = qInstallMessageHandler(&captureMessage);
    av_log(nullptr, AV_LOG_ERROR, "publish of live/%s refused by rtmp://h/a?token=%s\n",
           kKey.c_str(), kKey.c_str());
    // A debug message must not be forwarded at all, which is why exactly one line is expected
    // below.
    av_log(nullptr, AV_LOG_DEBUG, "debug detail %s\n", kKey.c_str());
    qInstallMessageHandler(previous);
    ASSERT_EQ(capturedLog().size(), 1u);
    EXPECT_EQ(capturedLog().front(), "[ffmpeg] publish of live/**** refused by rtmp://h/a?****");
    // The connection is accepted by the kernel and the handshake waits for
    // an answer that never comes; the stop aborts it long before the 15 s
    // read/write time-out would.
    auto stopped = std::async(std::launch::async, [&] { publisher.publisher().stop(); });
    // The stop runs on another thread so that its duration can be measured; the wait() after it
    // makes sure that it has finished before the log is read.
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    stopped.wait();
    EXPECT_EQ(log.entries().back().state, Publisher::Idle);
    // A connect aborted by a stop counts as an orderly end, not as a failed connection.
    EXPECT_EQ(log.count(Publisher::Failed), 0) << log.dump();
    ::close(listener);
}

}  // namespace
}  // namespace livestream
