// The built ozracast under what anyone on the same network can send it: a
// flood of idle connections to each of its listeners while it may hold only
// 1024 descriptors, an idle connection kept open beside a casting phone,
// sound from another address during a cast, and many casts one after the
// other (resident memory must come back).
//
// The test process enters a network namespace of its own before it opens any
// socket, so the program's receivers listen on their usual ports (3299,
// 10186, the discovery description on 10187) with the discovery beacon on,
// and nothing reaches the machine's real network. The "phones" are the phone
// simulator and raw sockets bound to loopback addresses (127.0.0.1 is the
// phone, 127.0.0.2 another machine).

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iostream>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "media/tests/support/TestStreamMaker.h"
#include "receivers/framing/AndroidCastPacket.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"

namespace {

using shell::testing::ensureCoreApplication;
using shell::testing::Sandbox;
using shell::testing::waitWhilePumping;

constexpr quint16 kVideoPort = 3299;
constexpr quint16 kAudioPort = 10186;
constexpr quint16 kHttpPort = 10187;
constexpr int kWidth = 1080;
constexpr int kHeight = 2340;
constexpr int kFrames = 20;
constexpr int kFloodPerListener = 2000;
// The sanitizers' allocators hold freed memory back on purpose (quarantine),
// so resident memory says nothing about the program's own allocator there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kResidentMemoryIsMeaningful = false;
#else
constexpr bool kResidentMemoryIsMeaningful = true;
#endif
const QString kCastTaken = QStringLiteral("[androidwifi] cast session taken by 127.0.0.1:");
const QString kCastReset = QStringLiteral("重置投屏对象");

// A raw TCP connection from `from` to 127.0.0.1:`port`, not waited for.
class RawConnection {
public:
    RawConnection(const char* from, quint16 port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
            (::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof(remote)) != 0 &&
             errno != EINPROGRESS)) {
            close();
        }
    }
    ~RawConnection() { close(); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Connected (or refused, or reset): the connection attempt is over.
    bool settled() const {
        pollfd p{fd_, POLLOUT, 0};
        return fd_ < 0 || ::poll(&p, 1, 0) == 1;
    }
    // The other end closed or reset it.
    bool closedByPeer() const {
        if (fd_ < 0) {
            return true;
        }
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) != 1) {
            return false;
        }
        char byte = 0;
        const ssize_t n = ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }
    bool send(const QByteArray& bytes) const {
        return fd_ >= 0 && ::send(fd_, bytes.constData(), static_cast<std::size_t>(bytes.size()),
                                  MSG_NOSIGNAL) == bytes.size();
    }
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_ = -1;
};

QByteArray record(std::uint32_t type, const QByteArray& payload, std::int64_t ts = 0) {
    receivers::AndroidCastPacketHeader h;
    h.type = type;
    h.payloadLength = static_cast<std::int32_t>(payload.size());
    h.timestampUs = ts;
    QByteArray out(16, 0);
    h.write(reinterpret_cast<std::uint8_t*>(out.data()));
    return out + payload;
}

// The number after `field` ("VmRSS:", "Threads:") in /proc/<pid>/status.
qint64 statusFigure(qint64 pid, const QByteArray& field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

qint64 residentKiB(qint64 pid) {
    return statusFigure(pid, "VmRSS:");
}

int threadCount(qint64 pid) {
    return static_cast<int>(statusFigure(pid, "Threads:"));
}

int openDescriptors(qint64 pid) {
    return static_cast<int>(
        QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot).size());
}

bool runTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

struct Media {
    QTemporaryDir dir;
    QString clip;
    QString tone;
    bool ok = false;
};
Media* media = nullptr;
bool isolated = false;

class ReceiverLoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ensureCoreApplication();
        // A network of the test's own: only loopback, brought up here.
        isolated = ::unshare(CLONE_NEWNET) == 0 &&
                   QProcess::execute(QStringLiteral("ip"), {"link", "set", "lo", "up"}) == 0;
        // The flood needs a few thousand descriptors on this side.
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        media = new Media;
        media::testing::StreamRecipe recipe;
        recipe.width = kWidth;
        recipe.height = kHeight;
        recipe.frames = kFrames;
        recipe.gop = 10;
        const auto stream = media::testing::makeStream(recipe);
        media->clip = media->dir.path() + QStringLiteral("/clip.h264");
        media->tone = media->dir.path() + QStringLiteral("/tone.aac");
        media->ok = stream.ok() &&
                    media::testing::writeElementaryStream(stream, media->clip.toStdString()) &&
                    runTool(QStringLiteral("ffmpeg"),
                            {"-v", "error", "-y", "-f", "lavfi", "-i",
                             "sine=frequency=1000:sample_rate=44100:duration=2", "-ac", "2", "-c:a",
                             "aac", "-b:a", "128k", media->tone});
    }
    static void TearDownTestSuite() {
        delete media;
        media = nullptr;
    }

    void SetUp() override {
        if (!isolated) {
            GTEST_FAIL() << "a network namespace cannot be made here (needs root and iproute2)";
        }
        ASSERT_TRUE(media->ok) << "the test media could not be made";
        const QString bin = Sandbox::buildFolder();
        if (!QFile::exists(bin + QStringLiteral("/phone_sim.py"))) {
            GTEST_FAIL() << "phone_sim.py is not built";
        }
        ASSERT_TRUE(
            sandbox_.writeConfig(QStringLiteral("[Receivers]\ndiscovery=true\nandroidVideoPort=%1\n"
                                                "androidAudioPort=%2\ndiscoveryHttpPort=%3\n")
                                     .arg(kVideoPort)
                                     .arg(kAudioPort)
                                     .arg(kHttpPort)
                                     .toUtf8()));
        QDir().mkpath(sandbox_.configHome() + QStringLiteral("/Morvane"));
        QFile ini(sandbox_.settingsPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(
            "[FormatInfo]\nvcamName=Morvane\nvcamDefaultStatus=false\nfps=30\n"
            "resolution=1080\ntipWhenClose=false\npinTopCkbx=false\nwifiCast=720P\n"
            "[UserInfo]\nemail=load@example.test\nuserid=u-load\ntoken=tok-load-0001\n");
    }

    void TearDown() override {
        if (::testing::Test::HasFailure()) {
            std::cout << "program log:\n" << sandbox_.log().toStdString() << '\n';
        }
    }

    // Starts the program with `openFiles` as its soft and hard open-file
    // limit and waits until its three listeners answer.
    QProcess* start(quint64 openFiles = 0) {
        if (openFiles != 0) {
            sandbox_.setOpenFileLimit(openFiles, openFiles);
        }
        QProcess* program = sandbox_.launch();
        const bool up = sandbox_.waitForLog(QStringLiteral("BOOT: before exec"), 1, 30000) &&
                        sandbox_.waitForLog(QStringLiteral("UPnP HTTP端口:"), 1, 30000);
        EXPECT_TRUE(up);
        return up ? program : nullptr;
    }

    // One cast of the phone simulator; its summary line. `whileCasting` runs
    // again and again until the simulator ends.
    QJsonObject cast(const QStringList& extra, const std::function<void()>& whileCasting = {}) {
        QProcess sim;
        sim.start(QStringLiteral("python3"),
                  QStringList{Sandbox::buildFolder() + QStringLiteral("/phone_sim.py"), "--video",
                              media->clip, "--width", QString::number(kWidth), "--height",
                              QString::number(kHeight), "--video-port", QString::number(kVideoPort),
                              "--audio-port", QString::number(kAudioPort)} +
                      extra);
        const bool ended = waitWhilePumping(
            [&] {
                if (whileCasting) {
                    whileCasting();
                }
                return sim.state() == QProcess::NotRunning;
            },
            120000);
        EXPECT_TRUE(ended) << "the simulator did not end";
        if (!ended) {
            sim.kill();
            sim.waitForFinished(5000);
        }
        const QByteArray out = sim.readAllStandardOutput();
        EXPECT_EQ(sim.exitCode(), 0)
            << out.toStdString() << sim.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(out.trimmed().split('\n').last()).object();
    }

    bool descriptionServed() {
        RawConnection http("127.0.0.1", kHttpPort);
        if (!waitWhilePumping([&] { return http.settled(); }, 10000) ||
            !http.send("GET /description.xml HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) {
            return false;
        }
        QByteArray answer;
        waitWhilePumping(
            [&] {
                char buffer[4096];
                const ssize_t n = ::recv(http.fd(), buffer, sizeof(buffer), MSG_DONTWAIT);
                if (n > 0) {
                    answer.append(buffer, n);
                }
                return n == 0 || answer.contains("</root>");
            },
            10000);
        return answer.startsWith("HTTP/1.1 200 OK") && answer.contains("MediaRenderer");
    }

    Sandbox sandbox_;
};

TEST_F(ReceiverLoadTest, FloodsOfIdleConnectionsLeaveTheProgramUpAndAPhoneThenCasts) {
    // 1024 descriptors and no higher hard limit to raise the soft one to.
    QProcess* program = start(1024);
    ASSERT_NE(program, nullptr);
    const qint64 residentBefore = residentKiB(program->processId());
    const int threadsBefore = threadCount(program->processId());
    std::vector<std::unique_ptr<RawConnection>> flood;
    for (const quint16 port : {kVideoPort, kAudioPort, kHttpPort}) {
        for (int i = 0; i < kFloodPerListener; ++i) {
            flood.push_back(std::make_unique<RawConnection>("127.0.0.1", port));
            ASSERT_TRUE(flood.back()->valid()) << "this side ran out of descriptors";
        }
    }
    // Every attempt is accepted (and mostly closed at once) or still queued.
    ASSERT_TRUE(waitWhilePumping(
        [&] {
            for (const auto& c : flood) {
                if (!c->settled()) {
                    return false;
                }
            }
            return true;
        },
        120000));
    ASSERT_EQ(program->state(), QProcess::Running);
    EXPECT_LT(openDescriptors(program->processId()), 1024);
    // No thread went to a connection that sent nothing (a few may start
    // lazily beside the flood), and at most a few kilobytes of memory each:
    // resident memory still grows a little after start on its own.
    EXPECT_LE(threadCount(program->processId()), threadsBefore + 8);
    if (kResidentMemoryIsMeaningful) {
        EXPECT_LE(residentKiB(program->processId()), residentBefore + 32 * 1024);
    }

    // With the flood still open on this side, a phone casts picture and
    // sound, and the discovery description is still served.
    const QJsonObject summary = cast({"--audio", media->tone, "--fps", "30"});
    EXPECT_EQ(summary.value(QStringLiteral("frames_sent")).toInt(), kFrames);
    EXPECT_GT(summary.value(QStringLiteral("audio_frames_sent")).toInt(), 40);
    EXPECT_FALSE(summary.contains(QStringLiteral("audio_error")));
    EXPECT_TRUE(sandbox_.waitForLog(kCastTaken));
    EXPECT_TRUE(sandbox_.waitForLog(kCastReset));
    EXPECT_TRUE(descriptionServed());
    EXPECT_EQ(program->state(), QProcess::Running);
    EXPECT_LT(openDescriptors(program->processId()), 1024);
}

TEST_F(ReceiverLoadTest, AnIdleConnectionNeverHoldsTheCastSession) {
    QProcess* program = start();
    ASSERT_NE(program, nullptr);
    // For the 30 s of a slow cast an idle connection and one sending garbage
    // stay open: whenever the program closes one, it comes back at once.
    std::unique_ptr<RawConnection> idle;
    std::unique_ptr<RawConnection> garbage;
    int idleClosed = 0;
    const auto keepOpen = [&] {
        if (!idle || idle->closedByPeer()) {
            idleClosed += idle ? 1 : 0;
            idle = std::make_unique<RawConnection>("127.0.0.1", kVideoPort);
        }
        if (!garbage || garbage->closedByPeer()) {
            garbage = std::make_unique<RawConnection>("127.0.0.1", kVideoPort);
        }
        if (garbage->settled()) {
            garbage->send(QByteArray(97, '\xee'));
        }
    };
    keepOpen();
    ASSERT_TRUE(waitWhilePumping([&] { return idle->settled() && garbage->settled(); }, 10000));
    // 20 frames a second apart, then 10 s connected without a frame.
    const QJsonObject summary = cast({"--fps", "1", "--hold-ms", "10000"}, keepOpen);
    EXPECT_EQ(summary.value(QStringLiteral("frames_sent")).toInt(), kFrames);
    EXPECT_TRUE(sandbox_.waitForLog(kCastTaken));
    EXPECT_EQ(sandbox_.log().count(QStringLiteral("[androidwifi] cast session taken by")), 1);
    EXPECT_TRUE(sandbox_.waitForLog(kCastReset));
    // The idle connection is closed by the program after its time-out.
    EXPECT_TRUE(waitWhilePumping(
        [&] {
            if (idle->closedByPeer()) {
                ++idleClosed;
                idle = std::make_unique<RawConnection>("127.0.0.1", kVideoPort);
            }
            return idleClosed > 0;
        },
        20000));
    EXPECT_EQ(program->state(), QProcess::Running);
}

TEST_F(ReceiverLoadTest, SoundFromAnotherAddressIsRefusedDuringACast) {
    QProcess* program = start();
    ASSERT_NE(program, nullptr);
    const QByteArray aacRecord = record(5, QByteArray(200, '\x21'));
    bool tried = false;
    bool refused = false;
    std::unique_ptr<RawConnection> stranger;
    const auto fromAnotherMachine = [&] {
        if (!tried && sandbox_.log().contains(kCastTaken)) {
            tried = true;
            stranger = std::make_unique<RawConnection>("127.0.0.2", kAudioPort);
        }
        if (stranger && !refused) {
            if (stranger->settled()) {
                stranger->send(aacRecord);
            }
            refused = stranger->closedByPeer();
        }
    };
    const QJsonObject summary =
        cast({"--audio", media->tone, "--fps", "10", "--hold-ms", "8000"}, fromAnotherMachine);
    EXPECT_TRUE(tried);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(sandbox_.log().contains(QStringLiteral("sound connection from 127.0.0.2:")));
    EXPECT_TRUE(sandbox_.log().contains(
        QStringLiteral("refused: the picture session belongs to 127.0.0.1")));
    // The phone's own sound connection was taken throughout.
    EXPECT_GT(summary.value(QStringLiteral("audio_frames_sent")).toInt(), 40);
    EXPECT_FALSE(summary.contains(QStringLiteral("audio_error")));
    EXPECT_EQ(program->state(), QProcess::Running);
}

// After every cast the program gives the memory the cast freed back; 50
// casts later it is resident within 10% of what it was after the first. What
// a cast leaves in use differs a little from cast to cast (the last frames
// held for the view and the camera), so the first five casts and the last
// five are each read by their median.
// Built only where resident memory means something (no sanitizer).
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST_F(ReceiverLoadTest, ResidentMemoryStaysFlatOverFiftyCasts) {
    // The camera on, as a user who casts into a video call has it.
    ASSERT_TRUE(sandbox_.copyCameraLibraries());
    {
        QFile ini(sandbox_.settingsPath());
        ASSERT_TRUE(ini.open(QIODevice::ReadWrite));
        QByteArray text = ini.readAll();
        text.replace("vcamDefaultStatus=false", "vcamDefaultStatus=true");
        ASSERT_TRUE(ini.seek(0));
        ini.write(text);
    }
    QProcess* program = start();
    ASSERT_NE(program, nullptr);
    const QString returned = QStringLiteral("[shell/casts] cast memory returned");
    std::vector<qint64> resident;
    for (int i = 1; i <= 50; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject summary = cast(
            {"--audio", media->tone, "--fps", "30", "--audio-frames", "40", "--hold-ms", "200"});
        ASSERT_EQ(summary.value(QStringLiteral("frames_sent")).toInt(), kFrames);
        ASSERT_TRUE(sandbox_.waitForLog(kCastReset, i, 30000));
        // The cast is wholly gone and its memory given back.
        ASSERT_TRUE(sandbox_.waitForLog(returned, i, 30000));
        resident.push_back(residentKiB(program->processId()));
    }
    QStringList figures;
    for (const qint64 kib : resident) {
        figures.append(QString::number(kib / 1024));
    }
    std::cout << "resident MB after each cast: " << figures.join(' ').toStdString() << '\n';
    const auto median = [](std::vector<qint64> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const qint64 first = median({resident.begin(), resident.begin() + 5});
    const qint64 last = median({resident.end() - 5, resident.end()});
    EXPECT_LE(last, first * 11 / 10) << "first five " << first << " KiB, last five " << last;
    EXPECT_EQ(program->state(), QProcess::Running);
}
#endif

}  // namespace
