// The whole road, phone send to camera sample, p50 and p99, at 1080x1920
// and 30 and 60 frames a second: the phone simulator (tools/phone_sim)
// casts a clip with painted frame indexes over TCP into the real ozracast
// (in a sandbox), and a camera client in another process (vcam_capture)
// pulls 1080x1920 NV12 samples at the clip's rate. For each frame, the time
// from its send (the simulator's send log) to the first sample that
// carries it (the client's arrival stamp).
//
// Peer, measured the same way in interleaved rounds: the ffmpeg program
// receiving the same access units at the same pace over TCP, decoding them
// with the same decoder thread setting and writing NV12 frames to a pipe
// that this process reads; the time from each send to the frame read.
//
// The first second of every cast is left out (connection, decoder start
// and window creation); the rest is the steady state a user watches.
//
//   taskset -c 0,1 bench_whole_road [rounds] [seconds per cast]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

#include "bench/support/Interleaved.h"
#include "media/decoder/DecoderThreads.h"
#include "media/tests/support/FrameIndexPattern.h"
#include "media/tests/support/TestStreamMaker.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace {

using shell::testing::Sandbox;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr std::size_t kFrameBytes = static_cast<std::size_t>(kWidth) * kHeight * 3 / 2;

std::int64_t monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// Waits until every port of `ports` is listened on; false after `boundMs`.
bool waitForListening(std::initializer_list<quint16> ports, int boundMs) {
    QDeadlineTimer deadline(boundMs);
    while (!std::all_of(ports.begin(), ports.end(), shell::testing::tcpPortListening)) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

// Reads whole NV12 frames on a thread of its own until the input ends; for
// each frame, the painted index and the moment its last byte was read.
// Read the results after join().
class FrameReader {
public:
    std::vector<int> indexes;
    std::vector<std::int64_t> readNs;

    // Reads from a named pipe, opened on the reading thread (the open waits
    // for the writer; release() ends a wait for a writer that never came).
    void start(const std::string& path) {
        path_ = path;
        thread_ = std::thread([this] {
            const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                readFrames(fd);
            }
        });
    }
    void start(int fd) {
        thread_ = std::thread([this, fd] { readFrames(fd); });
    }
    void release() {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
        }
    }
    void join() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    std::thread thread_;
    std::string path_;

    void readFrames(int fd) {
        std::vector<std::uint8_t> frame(kFrameBytes);
        std::size_t filled = 0;
        for (;;) {
            const ssize_t n = ::read(fd, frame.data() + filled, kFrameBytes - filled);
            if (n <= 0) {
                break;
            }
            filled += static_cast<std::size_t>(n);
            if (filled == kFrameBytes) {
                readNs.push_back(monotonicNs());
                indexes.push_back(
                    media::testing::readFrameIndex(frame.data(), kWidth, kHeight, kWidth));
                filled = 0;
            }
        }
        ::close(fd);
    }
};

// Latencies in ms of the frames from `first` on: the first arrival of each
// index after its send.
std::vector<double> latencies(const std::vector<int>& indexes,
                              const std::vector<std::int64_t>& arrivalNs,
                              const std::map<int, std::int64_t>& sentNs, int first) {
    std::vector<double> out;
    std::map<int, bool> seen;
    for (std::size_t k = 0; k < indexes.size() && k < arrivalNs.size(); ++k) {
        const int index = indexes[k];
        const auto sent = sentNs.find(index);
        if (index < first || sent == sentNs.end() || seen[index] || arrivalNs[k] < sent->second) {
            continue;
        }
        seen[index] = true;
        out.push_back(static_cast<double>(arrivalNs[k] - sent->second) / 1e6);
    }
    return out;
}

struct RoundFigures {
    std::vector<double> all;  // every latency of every round
    std::size_t framesMeasured = 0;
    std::size_t framesExpected = 0;
};

class ProgramRoad {
public:
    bool start() {
        const QString bin = Sandbox::buildFolder();
        for (const char* needed : {"libMorvane.so", "vcam_capture", "phone_sim.py"}) {
            if (!QFile::exists(bin + QLatin1Char('/') + QLatin1String(needed))) {
                std::fprintf(stderr, "%s is not built\n", needed);
                return false;
            }
        }
        if (!sandbox_.copyCameraLibraries()) {
            return false;
        }
        QImage placeholder(kWidth / 3, kHeight / 3, QImage::Format_RGB888);
        placeholder.fill(QColor(90, 90, 90));
        placeholder.save(sandbox_.appFolder() + QStringLiteral("/verImg.bmp"), "BMP");
        videoPort_ = shell::testing::freeTcpPort();
        audioPort_ = shell::testing::freeTcpPort();
        const quint16 httpPort = shell::testing::freeTcpPort();
        sandbox_.writeConfig(QStringLiteral("[Receivers]\ndiscovery=false\n"
                                            "androidVideoPort=%1\nandroidAudioPort=%2\n"
                                            "discoveryHttpPort=%3\n")
                                 .arg(videoPort_)
                                 .arg(audioPort_)
                                 .arg(httpPort)
                                 .toUtf8());
        QDir().mkpath(sandbox_.configHome() + QStringLiteral("/Morvane"));
        QFile ini(sandbox_.settingsPath());
        if (!ini.open(QIODevice::WriteOnly)) {
            return false;
        }
        // A stored account (the receivers start) and the camera on; the
        // source size is the published size.
        ini.write(
            "[FormatInfo]\nvcamName=Morvane\nvcamDefaultStatus=true\nfps=60\n"
            "resolution=1080\ntipWhenClose=false\npinTopCkbx=false\nwifiCast=720P\n"
            "[CacheInfo]\nlastlanguage=0\nmicIndex=0\nspeakerVolume=100\nmicVolume=50\n"
            "noiseVolume=50\naudioSceneMode=0\n"
            "[UserInfo]\nemail=bench@example.test\nuserid=u-bench\ntoken=tok-bench-0001\n");
        ini.close();
        sandbox_.setEnvironmentValue(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        sandbox_.launch();
        if (!sandbox_.waitForLog(QStringLiteral("[shell/camera] camera library started"), 1,
                                 60000) ||
            !waitForListening({videoPort_, audioPort_}, 30000)) {
            std::fprintf(stderr, "ozracast did not start its receivers:\n%s\n",
                         sandbox_.log().toStdString().c_str());
            return false;
        }
        return true;
    }

    // One cast of `clip` at `fps`; latencies of its steady state.
    std::vector<double> cast(const QString& clip, int fps, int frames, RoundFigures& figures) {
        const QString bin = Sandbox::buildFolder();
        const QString fifo = sandbox_.tmpFolder() + QStringLiteral("/samples.fifo");
        const QString sendLog = sandbox_.tmpFolder() + QStringLiteral("/send.log");
        QFile::remove(fifo);
        QFile::remove(sendLog);
        if (::mkfifo(fifo.toLocal8Bit().constData(), 0600) != 0) {
            return {};
        }
        QProcess client;
        client.setProcessEnvironment(sandbox_.environment());
        client.start(
            bin + QStringLiteral("/vcam_capture"),
            {"--media-type", "0", "--size", QStringLiteral("%1x%2").arg(kWidth).arg(kHeight),
             "--interval", QString::number(10000000 / fps), "--raw", fifo, "--print-samples",
             "--count", "1000000", "--timeout-ms", "600000"});
        FrameReader reader;
        reader.start(fifo.toStdString());
        QByteArray clientOutput;
        QDeadlineTimer connectDeadline(30000);
        while (!clientOutput.contains("connected") && client.state() != QProcess::NotRunning &&
               !connectDeadline.hasExpired()) {
            client.waitForReadyRead(100);
            clientOutput += client.readAllStandardOutput();
        }
        QProcess sim;
        if (clientOutput.contains("connected")) {
            sim.start(QStringLiteral("python3"),
                      {bin + QStringLiteral("/phone_sim.py"), "--video", clip, "--video-port",
                       QString::number(videoPort_), "--audio-port", QString::number(audioPort_),
                       "--width", QString::number(kWidth), "--height", QString::number(kHeight),
                       "--fps", QString::number(fps), "--hold-ms", "500", "--send-log", sendLog});
            sim.waitForFinished((frames / fps + 60) * 1000);
        }
        if (sim.state() != QProcess::NotRunning) {
            sim.kill();
            sim.waitForFinished(5000);
        }
        client.terminate();
        if (!client.waitForFinished(5000)) {
            client.kill();
            client.waitForFinished(5000);
        }
        clientOutput += client.readAllStandardOutput();
        reader.release();
        reader.join();
        // The cast has ended once the program resets it.
        sandbox_.waitForLog(QStringLiteral("重置投屏对象"), ++casts_, 15000);

        std::map<int, std::int64_t> sentNs;
        QFile log(sendLog);
        if (log.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : log.readAll().split('\n')) {
                const QList<QByteArray> fields = line.split(' ');
                if (fields.size() == 2) {
                    sentNs[fields[0].toInt()] = fields[1].toLongLong();
                }
            }
        }
        std::vector<std::int64_t> arrivalNs;
        for (const QByteArray& line : clientOutput.split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() == 8 && fields[0] == "sample") {
                arrivalNs.push_back(fields[7].toLongLong() * 1000);
            }
        }
        std::vector<double> round = latencies(reader.indexes, arrivalNs, sentNs, fps);
        figures.all.insert(figures.all.end(), round.begin(), round.end());
        figures.framesMeasured += round.size();
        figures.framesExpected += static_cast<std::size_t>(std::max(0, frames - fps));
        QFile::remove(fifo);
        return round;
    }

    void stop() { sandbox_.killAll(); }

private:
    Sandbox sandbox_;
    quint16 videoPort_ = 0;
    quint16 audioPort_ = 0;
    int casts_ = 0;
};

// The ffmpeg program as the receiving end.
std::vector<double> ffmpegCast(const media::testing::EncodedStream& stream, int fps,
                               RoundFigures& figures) {
    const quint16 port = shell::testing::freeTcpPort();
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        return {};
    }
    const std::string command =
        "exec ffmpeg -hide_banner -loglevel error -nostdin " +
        media::ffmpegDecoderThreadOptions(stream.codecId) +
        " -fflags nobuffer -probesize 65536 -analyzeduration 0 -f h264 -i "
        "'tcp://127.0.0.1:" +
        std::to_string(port) +
        "?listen=1' -fps_mode passthrough -f rawvideo -pix_fmt nv12 -flush_packets 1 pipe:1 "
        "2>/dev/null";
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    FrameReader reader;
    reader.start(out[0]);
    std::map<int, std::int64_t> sentNs;
    if (waitForListening({port}, 15000)) {
        const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int one = 1;
        ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(sock, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
            const auto start = Clock::now();
            for (std::size_t i = 0; i < stream.units.size(); ++i) {
                std::this_thread::sleep_until(
                    start +
                    std::chrono::microseconds(static_cast<std::int64_t>(i) * 1000000 / fps));
                // An access unit delimiter after each picture tells ffmpeg's
                // parser that the picture is complete, rather than waiting
                // for the next one (the phone's records are framed).
                std::vector<std::uint8_t> bytes = stream.units[i].bytes;
                bytes.insert(bytes.end(), {0, 0, 0, 1, 9, 0xF0});
                std::size_t sent = 0;
                while (sent < bytes.size()) {
                    const ssize_t n =
                        ::send(sock, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0) {
                        break;
                    }
                    sent += static_cast<std::size_t>(n);
                }
                sentNs[stream.units[i].index] = monotonicNs();
            }
        }
        ::close(sock);
    }
    reader.join();
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    const int frames = static_cast<int>(stream.units.size());
    std::vector<double> round = latencies(reader.indexes, reader.readNs, sentNs, fps);
    figures.all.insert(figures.all.end(), round.begin(), round.end());
    figures.framesMeasured += round.size();
    figures.framesExpected += static_cast<std::size_t>(std::max(0, frames - fps));
    return round;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int seconds = argc > 2 ? std::max(2, std::atoi(argv[2])) : 5;
    ::signal(SIGPIPE, SIG_IGN);
    ProgramRoad program;
    if (!program.start()) {
        return 1;
    }
    const QString clipDir = QDir::tempPath() + QStringLiteral("/ozra-road-%1").arg(::getpid());
    QDir().mkpath(clipDir);
    std::printf(
        "whole road 1080x1920, phone send to camera sample, %d interleaved rounds of %d s "
        "casts (first second left out); decoder threads: %s\n",
        rounds, seconds, media::decoderThreadSettingText(AV_CODEC_ID_H264).c_str());
    for (const int fps : {30, 60}) {
        media::testing::StreamRecipe recipe;
        recipe.width = kWidth;
        recipe.height = kHeight;
        recipe.fps = fps;
        recipe.frames = fps * seconds;
        recipe.gop = fps;
        recipe.bitrateKbps = 8000;
        std::fprintf(stderr, "encoding %d frames of %dx%d...\n", recipe.frames, kWidth, kHeight);
        const auto stream = media::testing::makeStream(recipe);
        const QString clip = clipDir + QStringLiteral("/clip%1.h264").arg(fps);
        if (!stream.ok() || !media::testing::writeElementaryStream(stream, clip.toStdString())) {
            std::fprintf(stderr, "no clip\n");
            return 1;
        }
        RoundFigures ourFigures;
        RoundFigures peerFigures;
        bench::Contender ours{
            "ozracast + camera client",
            [&] { return bench::median(program.cast(clip, fps, recipe.frames, ourFigures)); },
            {}};
        bench::Contender peer{"ffmpeg tcp -> nv12 pipe",
                              [&] { return bench::median(ffmpegCast(stream, fps, peerFigures)); },
                              {}};
        bench::runInterleaved({&ours, &peer}, rounds);
        std::printf(
            "%d fps: ours %zu of %zu steady-state frames reached the camera client, "
            "peer %zu of %zu reached its reader\n",
            fps, ourFigures.framesMeasured, ourFigures.framesExpected, peerFigures.framesMeasured,
            peerFigures.framesExpected);
        const std::string p50 = std::to_string(fps) + " fps send->sample p50";
        const std::string p99 = std::to_string(fps) + " fps send->sample p99";
        bench::printRatio(p50.c_str(), bench::percentile(ourFigures.all, 0.5), peer.name,
                          bench::percentile(peerFigures.all, 0.5), "ms");
        bench::printRatio(p99.c_str(), bench::percentile(ourFigures.all, 0.99), peer.name,
                          bench::percentile(peerFigures.all, 0.99), "ms");
    }
    program.stop();
    QDir(clipDir).removeRecursively();
    return 0;
}
