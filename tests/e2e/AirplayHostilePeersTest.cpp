// The whole program's AirPlay receiver against peers that hold its server
// port or break off its mirroring stream. The built ozracast runs in a
// sandbox inside a network namespace the test makes, with the idle time-out
// of its server port set to 2 s in its configuration (AirplayHostilePeersTest)
// or as it ships, 30 s (AirplayDrippingPeersTest); the peers and the test
// sender (tools/airplay_sender) work from a second namespace. Checked: idle
// connections that each had one request left unanswered (12 of them, and
// 100) and a client that had its answer and then went silent do not keep a
// sender out past the time-out; a mirroring connection ended inside a
// payload gives the sender a signal at once, and the stream set up again on
// the same session brings pictures to the camera; a sender mirrors while
// 2000 connections flood the server port; clients that drip their requests
// a byte at a time (14 of them, and 100) do not keep a sender's "/info"
// unanswered for 10 s, and its pictures reach the camera.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include "airplay/tests/support/Drippers.h"
#include "airplay/tests/support/SenderRun.h"
#include "mdns/tests/NetnsHarness.h"
#include "media/tests/support/FrameIndexPattern.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"

namespace {

using shell::testing::ensureCoreApplication;
using shell::testing::Sandbox;
using shell::testing::waitWhilePumping;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 360;
constexpr int kHeight = 640;
constexpr int kFrames = 30;
constexpr int kAgainFirstIndex = 200;
constexpr quint16 kServerPort = 36201;
constexpr quint16 kMirrorPort = 36200;
constexpr int kIdleSeconds = 2;
// What the acceptance allows a sender beyond the idle time-out.
constexpr int kSenderGraceMs = 5000;
const QString kCastEnded = QStringLiteral("重置投屏对象");

// Runs `work` on a thread that has entered network namespace `ns`; the
// sockets it makes stay in that namespace.
void inNamespace(const std::string& ns, const std::function<void()>& work) {
    std::thread worker([&] {
        const int target = open(("/var/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
        if (target >= 0 && setns(target, CLONE_NEWNET) == 0) {
            work();
        }
        if (target >= 0) {
            close(target);
        }
    });
    worker.join();
}

// Raw TCP connections to the program's server port, made in the peers'
// namespace without waiting.
class Peers {
public:
    Peers(const std::string& ns, const std::string& address) : ns_(ns), address_(address) {}
    ~Peers() { closeAll(); }
    Peers(const Peers&) = delete;
    Peers& operator=(const Peers&) = delete;

    // Opens `count` more connections; false when this side ran out.
    bool open(int count) {
        bool ok = true;
        inNamespace(ns_, [&] {
            for (int i = 0; i < count && ok; i++) {
                const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_port = htons(kServerPort);
                inet_pton(AF_INET, address_.c_str(), &to.sin_addr);
                if (fd < 0 || (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 &&
                               errno != EINPROGRESS)) {
                    if (fd >= 0) {
                        close(fd);
                    }
                    ok = false;
                    break;
                }
                fds_.push_back(fd);
            }
        });
        return ok;
    }
    // Waits until every connection is established (or refused), then sends
    // `bytes` on each established one; the number that took them.
    int sendWhenConnected(const std::string& bytes, int boundMs) {
        std::vector<bool> done(fds_.size(), false);
        int sent = 0;
        const auto deadline = Clock::now() + std::chrono::milliseconds(boundMs);
        size_t left = fds_.size();
        while (left > 0 && Clock::now() < deadline) {
            for (size_t i = 0; i < fds_.size(); i++) {
                if (done[i]) {
                    continue;
                }
                pollfd p{fds_[i], POLLOUT, 0};
                if (poll(&p, 1, 0) != 1) {
                    continue;
                }
                done[i] = true;
                left--;
                sent += ::send(fds_[i], bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                                static_cast<ssize_t>(bytes.size())
                            ? 1
                            : 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return sent;
    }
    // Connections the program has closed (or reset).
    int closedByProgram() const {
        int closed = 0;
        for (int fd : fds_) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 0) != 1) {
                continue;
            }
            char byte = 0;
            const ssize_t n = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            closed += n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) ? 1 : 0;
        }
        return closed;
    }
    // Reads whatever answer bytes have come on connection `i`.
    std::string received(size_t i) const {
        std::string out;
        char buffer[4096];
        for (;;) {
            const ssize_t n = recv(fds_[i], buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0) {
                return out;
            }
            out.append(buffer, static_cast<size_t>(n));
        }
    }
    size_t size() const { return fds_.size(); }
    void closeAll() {
        for (int fd : fds_) {
            close(fd);
        }
        fds_.clear();
    }

private:
    std::string ns_;
    std::string address_;
    std::vector<int> fds_;
};

struct Suite {
    mdnstest::NamespacePair ns;
    Sandbox sandbox;
    std::string work;
    airplay::testing::Mp4Clip clip;
    airplay::testing::Mp4Clip again;
    QProcess* program = nullptr;
    std::string skip;
    int castsEnded = 0;
};
Suite* suite = nullptr;

// The program in its namespace with the AirPlay idle time-out of
// `idleSeconds` (0: as it ships), shared by the cases of one suite.
class HostilePeersFixture : public ::testing::Test {
protected:
    static void startSuite(int idleSeconds) {
        ensureCoreApplication();
        // Thousands of connections need descriptors on this side.
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        suite = new Suite;
        const QString bin = Sandbox::buildFolder();
        for (const char* needed :
             {"libMorvane.so", "vcam_capture", "morvane_mdns", "libMorvaneDnsResponder.so"}) {
            if (!QFile::exists(bin + QLatin1Char('/') + QLatin1String(needed))) {
                suite->skip = std::string(needed) + " is not built";
                return;
            }
        }
        if (!suite->ns.ok()) {
            suite->skip = "network namespaces cannot be made here (needs root and iproute2)";
            return;
        }
        Sandbox& sandbox = suite->sandbox;
        suite->work = sandbox.tmpFolder().toStdString();
        media::testing::StreamRecipe recipe;
        recipe.width = kWidth;
        recipe.height = kHeight;
        recipe.frames = kFrames;
        recipe.gop = 10;
        recipe.fps = 10;
        suite->clip = airplay::testing::makeMp4Clip(recipe, suite->work, "clip");
        recipe.firstIndex = kAgainFirstIndex;
        suite->again = airplay::testing::makeMp4Clip(recipe, suite->work, "again");
        if (!sandbox.copyCameraLibraries()) {
            return;
        }
        for (const char* companion : {"morvane_mdns", "libMorvaneDnsResponder.so"}) {
            sandbox.copyCompanion(QLatin1String(companion));
        }
        QImage placeholder(kWidth, kHeight, QImage::Format_RGB888);
        placeholder.fill(QColor(90, 90, 90));
        placeholder.save(sandbox.appFolder() + QStringLiteral("/verImg.bmp"), "BMP");
        QString config = QStringLiteral(
                             "[Receivers]\ndiscovery=false\n"
                             "androidVideoPort=0\nandroidAudioPort=0\n"
                             "discoveryHttpPort=0\n"
                             "airplayServerPort=%1\nairplayMirrorPort=%2\n"
                             "airplayTimingPort=%2\nairplayAudioControlPort=%1\n"
                             "airplayAudioDataPort=%3\n")
                             .arg(kServerPort)
                             .arg(kMirrorPort)
                             .arg(kServerPort + 1);
        if (idleSeconds > 0) {
            config += QStringLiteral("airplayIdleSeconds=%1\n").arg(idleSeconds);
        }
        sandbox.writeConfig(config.toUtf8());
        QDir().mkpath(sandbox.configHome() + QStringLiteral("/Morvane"));
        QFile ini(sandbox.settingsPath());
        if (ini.open(QIODevice::WriteOnly)) {
            ini.write(
                "[FormatInfo]\nvcamName=Morvane\nvcamDefaultStatus=true\nfps=30\n"
                "resolution=1080\ntipWhenClose=false\npinTopCkbx=false\nwifiCast=720P\n"
                "[UserInfo]\nemail=peers@example.test\nuserid=u-peers\n"
                "token=tok-peers-0001\n");
        }
        sandbox.setEnvironmentValue(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        std::thread launcher([&] {
            const int target =
                open(("/var/run/netns/" + suite->ns.a()).c_str(), O_RDONLY | O_CLOEXEC);
            if (target >= 0 && setns(target, CLONE_NEWNET) == 0) {
                suite->program = sandbox.launch();
            }
            if (target >= 0) {
                close(target);
            }
        });
        launcher.join();
    }
    static void stopSuite() {
        if (suite->program != nullptr) {
            suite->sandbox.killAll();
            Sandbox::waitForExit(suite->program);
        }
        delete suite;
        suite = nullptr;
    }

    void SetUp() override {
        if (!suite->skip.empty()) {
            GTEST_FAIL() << suite->skip;
        }
        ASSERT_TRUE(suite->clip.ok() && suite->again.ok()) << "ffmpeg with libx264 is needed";
        ASSERT_NE(suite->program, nullptr);
        ASSERT_TRUE(suite->sandbox.waitForLog(QStringLiteral("开始监听苹果无线投屏..."), 1, 30000))
            << suite->sandbox.log().toStdString();
        ASSERT_TRUE(
            suite->sandbox.waitForLog(QStringLiteral("[preview] virtual camera "), 1, 30000))
            << suite->sandbox.log().toStdString();
    }
    void TearDown() override {
        if (HasFailure()) {
            std::cout << "program log:\n" << suite->sandbox.log().toStdString() << '\n';
        }
    }

    std::vector<std::string> senderArgs(const std::vector<std::string>& extra,
                                        const std::string& clip = suite->clip.path) const {
        std::vector<std::string> args = {"mirror",
                                         "--host",
                                         suite->ns.addressA(),
                                         "--port",
                                         std::to_string(kServerPort),
                                         "--fps",
                                         "10",
                                         "--clip",
                                         clip};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    std::vector<std::string> inPeers() const { return {"ip", "netns", "exec", suite->ns.b()}; }

    // A whole mirroring run of the sender that must be under way (its
    // RECORD answered) within `withinMs` of its start; the cast it makes
    // ends in the program.
    void mirrorsWithin(int withinMs) {
        airplay::testing::SenderRun sender(senderArgs({}), inPeers());
        EXPECT_TRUE(sender.waitForStep("record", withinMs)) << sender.output();
        ASSERT_EQ(sender.wait(60000), 0) << sender.output();
        auto steps = sender.steps();
        EXPECT_EQ(steps["record"]["status"].toInt(), 200) << sender.output();
        EXPECT_EQ(steps["mirror"]["frames"].toInt(), kFrames);
        EXPECT_FALSE(steps["mirror"]["closed"].toBool()) << "the receiver dropped the stream";
        // The session's streams kept its quiet RTSP connection open.
        EXPECT_EQ(steps["teardown"]["status"].toInt(), 200) << sender.output();
        EXPECT_TRUE(suite->sandbox.waitForLog(kCastEnded, ++suite->castsEnded, 30000));
    }
};

// The program's AirPlay idle time-out cut to 2 s.
class AirplayHostilePeersTest : public HostilePeersFixture {
protected:
    static void SetUpTestSuite() { startSuite(kIdleSeconds); }
    static void TearDownTestSuite() { stopSuite(); }
};

// The program's time-outs as it ships: a request may take 30 s to come.
class AirplayDrippingPeersTest : public HostilePeersFixture {
protected:
    static void SetUpTestSuite() { startSuite(0); }
    static void TearDownTestSuite() { stopSuite(); }
};

// A capture client that opens the virtual camera like a video-call program
// and reads it 10 times a second into a file (`count` pictures at the most,
// for `timeoutMs` at the most); seen() tells the frame indices of the
// pictures read since the last call.
class CameraReader {
public:
    explicit CameraReader(const QString& raw, int count = 3000, int timeoutMs = 300000)
        : raw_(raw) {
        process_.setProcessEnvironment(suite->sandbox.environment());
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(
            Sandbox::buildFolder() + QStringLiteral("/vcam_capture"),
            {"--media-type", "0", "--size", QStringLiteral("%1x%2").arg(kWidth).arg(kHeight),
             "--interval", "1000000", "--count", QString::number(count), "--raw", raw,
             "--timeout-ms", QString::number(timeoutMs)});
    }
    ~CameraReader() {
        process_.kill();
        process_.waitForFinished(10000);
        QFile::remove(raw_);
    }
    CameraReader(const CameraReader&) = delete;
    CameraReader& operator=(const CameraReader&) = delete;

    bool connected() {
        waitWhilePumping(
            [&] {
                output_ += process_.readAll();
                return output_.contains("connected") || process_.state() == QProcess::NotRunning;
            },
            20000);
        return output_.contains("connected");
    }
    const QByteArray& output() const { return output_; }
    std::vector<int> seen() {
        std::vector<int> indices;
        QFile captured(raw_);
        if (!captured.open(QIODevice::ReadOnly) || !captured.seek(readUpTo_)) {
            return indices;
        }
        const qsizetype sampleBytes = qsizetype{kWidth} * kHeight * 3 / 2;
        const QByteArray bytes = captured.readAll();
        qsizetype at = 0;
        for (; at + sampleBytes <= bytes.size(); at += sampleBytes) {
            indices.push_back(media::testing::readFrameIndex(
                reinterpret_cast<const uint8_t*>(bytes.constData() + at), kWidth, kHeight, kWidth));
        }
        readUpTo_ += at;
        return indices;
    }

private:
    QString raw_;
    QProcess process_;
    QByteArray output_;
    qsizetype readUpTo_ = 0;
};

TEST_F(AirplayHostilePeersTest, IdleConnectionsWithUnansweredRequestsGiveWayToASender) {
    for (const int holders : {12, 100}) {
        SCOPED_TRACE(holders);
        Peers peers(suite->ns.b(), suite->ns.addressA());
        ASSERT_TRUE(peers.open(holders));
        // A request that gets no answer (video-URL support is off), then
        // nothing more.
        ASSERT_EQ(peers.sendWhenConnected("GET / HTTP/1.1\r\nHost: receiver\r\n\r\n", 10000),
                  holders);
        mirrorsWithin(kIdleSeconds * 1000 + kSenderGraceMs);
        // None of them is kept: the idle time-out (or a newer client) ends
        // each one.
        EXPECT_TRUE(waitWhilePumping([&] { return peers.closedByProgram() == holders; },
                                     kIdleSeconds * 1000 + kSenderGraceMs + 5000))
            << peers.closedByProgram() << " of " << holders << " closed";
    }
}

TEST_F(AirplayHostilePeersTest, AClientThatGoesSilentAfterItsAnswerLetsTheNextSenderIn) {
    Peers client(suite->ns.b(), suite->ns.addressA());
    ASSERT_TRUE(client.open(1));
    // The first RTSP request makes it the receiver's client; a second
    // client would now be answered 409 while this one stays.
    ASSERT_EQ(client.sendWhenConnected("GET /info RTSP/1.0\r\nCSeq: 1\r\n\r\n", 10000), 1);
    std::string answer;
    ASSERT_TRUE(waitWhilePumping(
        [&] {
            answer += client.received(0);
            return answer.find("\r\n\r\n") != std::string::npos;
        },
        10000));
    EXPECT_EQ(answer.rfind("RTSP/1.0 200 OK\r\n", 0), 0u) << answer;
    EXPECT_TRUE(waitWhilePumping([&] { return client.closedByProgram() == 1; },
                                 kIdleSeconds * 1000 + kSenderGraceMs))
        << "the silent client still holds the receiver";
    mirrorsWithin(kSenderGraceMs);
}

TEST_F(AirplayHostilePeersTest, MirrorCutShortThenTheSameSessionMirrorsAgainIntoTheCamera) {
    // The capture client reads the camera 10 times a second throughout.
    CameraReader camera(QString::fromStdString(suite->work) + QStringLiteral("/capture.raw"), 900,
                        120000);
    ASSERT_TRUE(camera.connected()) << camera.output().toStdString();

    const std::string goAhead = suite->work + "/go-ahead";
    const std::string done = suite->work + "/done";
    airplay::testing::SenderRun sender(
        senderArgs({"--cut-payload", "--again-after", goAhead, "--again-clip", suite->again.path,
                    "--hold-until", done}),
        inPeers());
    ASSERT_TRUE(sender.waitForStep("reconnect", 60000)) << sender.output();
    auto steps = sender.steps();
    EXPECT_EQ(steps["mirror"]["frames"].toInt(), kFrames);
    // A sender that connects again and sends its first header hears at once
    // that nobody serves the mirroring port: refused, or reset when it got
    // in before the listener closed.
    const QString heard = steps["reconnect"]["heard"].toString();
    EXPECT_TRUE(heard == "refused" || heard == "reset" || heard == "broken pipe")
        << sender.output();
    EXPECT_LT(steps["reconnect"]["ms"].toInt(), 2000) << sender.output();
    // The cast that the cut ended is over; the session sets its stream up
    // again.
    ASSERT_TRUE(suite->sandbox.waitForLog(kCastEnded, ++suite->castsEnded, 30000));
    QFile(QString::fromStdString(goAhead)).open(QIODevice::WriteOnly);
    ASSERT_TRUE(sender.waitForStep("holding", 60000)) << sender.output();
    steps = sender.steps();
    EXPECT_EQ(steps["setup-again"]["status"].toInt(), 200) << sender.output();
    EXPECT_EQ(steps["mirror-again"]["frames"].toInt(), kFrames);
    EXPECT_FALSE(steps["mirror-again"]["closed"].toBool());

    // The session holds (heartbeats) until the last picture of the stream set
    // up again is in the camera. The pictures before it come in order; how
    // many of them the capture client sees depends on the load (a sender
    // that falls behind sends in bursts, and the pipeline shows the newest
    // picture), so their number is not checked.
    const int lastIndex = kAgainFirstIndex + kFrames - 1;
    std::vector<int> againSeen;
    auto readCapture = [&] {
        for (const int index : camera.seen()) {
            if (index >= kAgainFirstIndex && index <= lastIndex &&
                (againSeen.empty() || againSeen.back() != index)) {
                againSeen.push_back(index);
            }
        }
    };
    EXPECT_TRUE(waitWhilePumping(
        [&] {
            readCapture();
            return !againSeen.empty() && againSeen.back() == lastIndex;
        },
        30000))
        << "the last picture of the stream set up again never reached the camera";
    QFile(QString::fromStdString(done)).open(QIODevice::WriteOnly);
    ASSERT_EQ(sender.wait(60000), 0) << sender.output();
    EXPECT_TRUE(suite->sandbox.waitForLog(kCastEnded, ++suite->castsEnded, 30000));
    QFile::remove(QString::fromStdString(goAhead));
    QFile::remove(QString::fromStdString(done));
    EXPECT_TRUE(std::is_sorted(againSeen.begin(), againSeen.end()))
        << "pictures of the stream set up again in the camera out of order";
}

TEST_F(AirplayHostilePeersTest, ASenderMirrorsDuringAConnectFlood) {
    constexpr int kFlood = 2000;
    Peers flood(suite->ns.b(), suite->ns.addressA());
    // Half before the sender comes, half while it mirrors.
    ASSERT_TRUE(flood.open(kFlood / 2)) << "this side ran out of descriptors";
    airplay::testing::SenderRun sender(senderArgs({}), inPeers());
    ASSERT_TRUE(flood.open(kFlood / 2)) << "this side ran out of descriptors";
    ASSERT_EQ(sender.wait(60000), 0) << sender.output();
    auto steps = sender.steps();
    EXPECT_EQ(steps["record"]["status"].toInt(), 200) << sender.output();
    EXPECT_EQ(steps["mirror"]["frames"].toInt(), kFrames);
    EXPECT_FALSE(steps["mirror"]["closed"].toBool());
    EXPECT_TRUE(suite->sandbox.waitForLog(kCastEnded, ++suite->castsEnded, 30000));
    EXPECT_EQ(suite->program->state(), QProcess::Running);
}

}  // namespace

namespace {

// Clients that each send a valid GET "/info" a byte every 4 s (each byte in
// time for the progress rule, the request never whole within the 30 s the
// program allows it) and connect again when dropped hold every slot of the
// server port, and the rest wait. A sender that asks "/info" first on the
// connection it then pairs on, sent whole or in four segments 700 ms apart
// (a sender on a poor link), is answered within 10 s, mirrors, and its
// pictures reach the camera; no dripper is ever answered.
TEST_F(AirplayDrippingPeersTest, ASenderIsAnsweredAndMirrorsWhileClientsDripTheirRequests) {
    CameraReader camera(QString::fromStdString(suite->work) + QStringLiteral("/drip.raw"));
    ASSERT_TRUE(camera.connected()) << camera.output().toStdString();
    struct Case {
        int drippers;
        int pieces;
    } cases[] = {{14, 1}, {14, 4}, {100, 1}, {100, 4}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.drippers) + " drippers, /info in " +
                     std::to_string(c.pieces) + " segments");
        // Each round's clip carries frame indices of its own.
        media::testing::StreamRecipe recipe;
        recipe.width = kWidth;
        recipe.height = kHeight;
        recipe.frames = kFrames;
        recipe.gop = 10;
        recipe.fps = 10;
        recipe.firstIndex = 400 + 100 * round;
        const airplay::testing::Mp4Clip clip =
            airplay::testing::makeMp4Clip(recipe, suite->work, "drip" + std::to_string(round));
        ASSERT_TRUE(clip.ok());
        const int lastIndex = recipe.firstIndex + kFrames - 1;
        round++;

        airplay::testing::Drippers::Options options;
        options.host = suite->ns.addressA();
        options.port = kServerPort;
        options.count = c.drippers;
        options.netnsPath = "/var/run/netns/" + suite->ns.b();
        airplay::testing::Drippers drippers(options);
        ASSERT_TRUE(waitWhilePumping([&] { return drippers.dripping() == c.drippers; }, 20000))
            << drippers.dripping() << " of " << c.drippers << " dripping";

        const std::string done = suite->work + "/drip-done";
        const uint64_t drippedBefore = drippers.bytesSent();
        airplay::testing::SenderRun sender(
            senderArgs({"--info-first", "--pieces", std::to_string(c.pieces), "--piece-gap-ms",
                        "700", "--hold-until", done},
                       clip.path),
            inPeers());
        ASSERT_TRUE(sender.waitForStep("info", 20000)) << sender.output();
        auto steps = sender.steps();
        EXPECT_EQ(steps["info"]["status"].toInt(), 200) << sender.output();
        EXPECT_LT(steps["info"]["ms"].toInt(), 10000) << sender.output();
        std::cout << c.drippers << " drippers, /info in " << c.pieces << " segments: status "
                  << steps["info"]["status"].toInt() << " after " << steps["info"]["ms"].toInt()
                  << " ms\n";
        ASSERT_TRUE(sender.waitForStep("holding", 60000)) << sender.output();
        // The session holds (heartbeats) until its last picture is in the
        // camera.
        std::vector<int> seen;
        EXPECT_TRUE(waitWhilePumping(
            [&] {
                for (int index : camera.seen()) {
                    if (index >= recipe.firstIndex && index <= lastIndex) {
                        seen.push_back(index);
                    }
                }
                return !seen.empty() && seen.back() == lastIndex;
            },
            30000))
            << "the last picture never reached the camera (" << seen.size() << " of the clip's)";
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        QFile(QString::fromStdString(done)).open(QIODevice::WriteOnly);
        ASSERT_EQ(sender.wait(60000), 0) << sender.output();
        QFile::remove(QString::fromStdString(done));
        steps = sender.steps();
        EXPECT_EQ(steps["record"]["status"].toInt(), 200) << sender.output();
        EXPECT_EQ(steps["mirror"]["frames"].toInt(), kFrames);
        EXPECT_FALSE(steps["mirror"]["closed"].toBool()) << "the receiver dropped the stream";
        EXPECT_EQ(steps["teardown"]["status"].toInt(), 200) << sender.output();
        EXPECT_TRUE(suite->sandbox.waitForLog(kCastEnded, ++suite->castsEnded, 30000));
        EXPECT_TRUE(drippers.ok());
        EXPECT_EQ(drippers.answerBytes(), 0u) << "a dripper was answered";
        // Each dripper went on sending throughout (a byte every 4 s).
        EXPECT_GE(drippers.bytesSent() - drippedBefore, static_cast<uint64_t>(c.drippers))
            << "the drippers stopped during the run";
    }
}

}  // namespace
