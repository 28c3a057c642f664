// The phone simulator against two plain listeners that stand in for the
// receiver. The sound connection is opened only after the picture's
// handshake has gone out, however long the picture side takes to get there:
// here its clip is a named pipe the test fills only after 11.5 s (as a large
// clip read on a loaded machine). A sound connection the receiver closes
// while the picture still goes out is opened again.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Clock = std::chrono::steady_clock;

// A loopback listener on a port the system picks.
int listenOnLoopback() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int portOf(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// True when `fd` becomes readable (a connection waits, or bytes) within `ms`.
bool readableWithin(int fd, int ms) {
    pollfd entry{fd, POLLIN, 0};
    int ready = 0;
    while ((ready = ::poll(&entry, 1, ms)) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

int acceptWithin(int listener, int ms) {
    return readableWithin(listener, ms) ? ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
}

// Reads what is there (after at most `ms` of waiting); false at the end.
bool readSome(int fd, std::string& into, int ms) {
    if (!readableWithin(fd, ms)) {
        return true;
    }
    char buffer[65536];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) {
        into.append(buffer, static_cast<std::size_t>(n));
    }
    return n > 0 || (n < 0 && errno == EINTR);
}

// The writing end of the named pipe once its reader has opened it (within
// 60 s), -1 when it did not.
int openPipeWhenRead(const QString& path) {
    int fd = -1;
    for (int i = 0; i < 600 && fd < 0; ++i) {
        fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            ::usleep(100000);
        }
    }
    if (fd >= 0 && ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Writes `bytes` into the pipe and closes it.
bool fillPipe(int fd, const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written,
                                  static_cast<std::size_t>(bytes.size() - written));
        if (n < 0 && errno != EINTR) {
            break;
        }
        written += n > 0 ? n : 0;
    }
    ::close(fd);
    return written == bytes.size();
}

bool ffmpeg(const QStringList& arguments) {
    QStringList all = {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
    all += arguments;
    return QProcess::execute(QStringLiteral("ffmpeg"), all) == 0;
}

// The phone's media: a clip of `frames` 64x128 pictures and `seconds` of a
// 1 kHz tone.
bool makeMedia(const QString& clip, int frames, const QString& tone, const QString& seconds) {
    return ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x128:rate=30", "-frames:v",
                   QString::number(frames), "-c:v", "libx264", "-profile:v", "baseline", "-bf", "0",
                   "-pix_fmt", "yuv420p", clip}) &&
           ffmpeg({"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=44100", "-t", seconds,
                   "-ac", "2", "-c:a", "aac", tone});
}

// The simulator beside this test program; empty when this program's path
// cannot be read.
QString phoneSimScript() {
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        return {};
    }
    return QFileInfo(QString::fromLocal8Bit(self)).dir().filePath("phone_sim.py");
}

// Loopback listeners standing in for the receiver's picture and sound
// ports, and the phone simulator that casts to them.
struct StandIn {
    int videoListener = listenOnLoopback();
    int audioListener = listenOnLoopback();
    QProcess phone;

    StandIn() = default;
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;
    ~StandIn() {
        for (const int fd : {videoListener, audioListener}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }

    bool listening() const { return videoListener >= 0 && audioListener >= 0; }

    // Starts the simulator beside this test program with `arguments`,
    // casting to the listeners.
    bool startPhone(const QStringList& arguments) {
        const QString script = phoneSimScript();
        if (script.isEmpty()) {
            return false;
        }
        phone.start(QStringLiteral("python3"),
                    QStringList{script, "--video-port", QString::number(portOf(videoListener)),
                                "--audio-port", QString::number(portOf(audioListener))} +
                        arguments);
        return phone.waitForStarted(30000);
    }
};

// Reads the picture and the sound connection until the simulator has
// closed both (or `until`).
void readBothToTheEnd(int video, std::string& pictureBytes, int audio, std::string& soundBytes,
                      Clock::time_point until) {
    bool videoOpen = true;
    bool audioOpen = true;
    while ((videoOpen || audioOpen) && Clock::now() < until) {
        videoOpen = videoOpen && readSome(video, pictureBytes, 50);
        audioOpen = audioOpen && readSome(audio, soundBytes, 50);
    }
}

// The summary of a simulator that has ended (its standard output
// `output`), which ended with 0 and met no sound error.
QJsonObject expectCleanSummary(QProcess& phone, const QByteArray& output) {
    EXPECT_EQ(phone.exitCode(), 0) << output.toStdString() << phone.readAllStandardError().data();
    const QJsonObject summary = QJsonDocument::fromJson(output.trimmed()).object();
    EXPECT_FALSE(summary.contains("audio_error")) << output.toStdString();
    return summary;
}

TEST(PhoneSimTest, SoundWaitsForThePictureHandshakeHoweverLongItTakes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString clip = dir.filePath(QStringLiteral("clip.h264"));
    const QString tone = dir.filePath(QStringLiteral("tone.aac"));
    ASSERT_TRUE(makeMedia(clip, 3, tone, "0.5"));

    QFile clipFile(clip);
    ASSERT_TRUE(clipFile.open(QIODevice::ReadOnly));
    const QByteArray clipBytes = clipFile.readAll();
    const QString pipe = dir.filePath(QStringLiteral("clip.fifo"));
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);

    StandIn standIn;
    ASSERT_TRUE(standIn.listening());
    ASSERT_TRUE(standIn.startPhone({"--video", pipe, "--audio", tone, "--fast", "--hold-ms", "0"}));
    const int videoListener = standIn.videoListener;
    const int audioListener = standIn.audioListener;
    QProcess& phone = standIn.phone;

    // The picture side is reading its clip, which comes 11.5 s later: no
    // connection at all meanwhile.
    const int pipeWriter = openPipeWhenRead(pipe);
    ASSERT_GE(pipeWriter, 0) << "the simulator did not open its clip";
    EXPECT_FALSE(readableWithin(audioListener, 11500))
        << "the sound connection came before the picture's handshake";
    EXPECT_FALSE(readableWithin(videoListener, 0));

    ASSERT_TRUE(fillPipe(pipeWriter, clipBytes));
    const int video = acceptWithin(videoListener, 60000);
    ASSERT_GE(video, 0) << "no picture connection";
    std::string pictureBytes;
    const Clock::time_point limit = Clock::now() + std::chrono::seconds(60);
    while (pictureBytes.find("deviceHeight") == std::string::npos && Clock::now() < limit &&
           readSome(video, pictureBytes, 500)) {
    }
    ASSERT_NE(pictureBytes.find("deviceHeight"), std::string::npos)
        << "the handshake did not arrive (" << pictureBytes.size() << " bytes)";

    const int audio = acceptWithin(audioListener, 60000);
    ASSERT_GE(audio, 0) << "no sound connection after the handshake";
    std::string soundBytes;
    readBothToTheEnd(video, pictureBytes, audio, soundBytes, limit + std::chrono::seconds(60));
    ASSERT_TRUE(phone.waitForFinished(60000));
    const QByteArray output = phone.readAllStandardOutput();
    const QJsonObject summary = expectCleanSummary(phone, output);
    EXPECT_GT(summary.value("audio_frames_sent").toInt(), 10) << output.toStdString();
    // The first sound record: type 5 (an AAC frame) in its 16-byte header.
    ASSERT_GE(soundBytes.size(), 16u);
    EXPECT_EQ(soundBytes[0], 5);
    ::close(audio);
    ::close(video);
}

// A receiver that has not yet taken the picture connection as its cast
// closes the sound connection after its first record: the simulator opens
// it again, as the phone app does, and the sound goes on there.
TEST(PhoneSimTest, ASoundConnectionClosedWhileThePictureGoesOutIsOpenedAgain) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString clip = dir.filePath(QStringLiteral("clip.h264"));
    const QString tone = dir.filePath(QStringLiteral("tone.aac"));
    ASSERT_TRUE(makeMedia(clip, 60, tone, "2"));
    StandIn standIn;
    ASSERT_TRUE(standIn.listening());
    ASSERT_TRUE(standIn.startPhone({"--video", clip, "--audio", tone, "--hold-ms", "0"}));
    const int videoListener = standIn.videoListener;
    const int audioListener = standIn.audioListener;
    QProcess& phone = standIn.phone;

    const int video = acceptWithin(videoListener, 60000);
    ASSERT_GE(video, 0) << "no picture connection";
    const int refused = acceptWithin(audioListener, 60000);
    ASSERT_GE(refused, 0) << "no sound connection";
    std::string firstBytes;
    const Clock::time_point limit = Clock::now() + std::chrono::seconds(60);
    while (firstBytes.size() < 16 && Clock::now() < limit && readSome(refused, firstBytes, 100)) {
    }
    ASSERT_GE(firstBytes.size(), 16u) << "no first sound record";
    ::close(refused);

    const int audio = acceptWithin(audioListener, 30000);
    ASSERT_GE(audio, 0) << "the sound connection was not opened again";
    std::string pictureBytes;
    std::string soundBytes;
    readBothToTheEnd(video, pictureBytes, audio, soundBytes, limit + std::chrono::seconds(60));
    ASSERT_TRUE(phone.waitForFinished(60000));
    const QByteArray output = phone.readAllStandardOutput();
    const QJsonObject summary = expectCleanSummary(phone, output);
    EXPECT_GE(summary.value("audio_reconnects").toInt(), 1) << output.toStdString();
    ASSERT_GE(soundBytes.size(), 16u) << "no sound on the connection opened again";
    EXPECT_EQ(soundBytes[0], 5);
    ::close(audio);
    ::close(video);
}

}  // namespace
