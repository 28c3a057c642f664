// The mirroring receiver's listener and stream keys, driven over real TCP
// connections on loopback by a sender written here (the receiver's own
// cipher, run as the sender's keystream): a connection cut inside a payload
// ends the receiver and every sender that comes after is refused at once,
// also while a child process holds the descriptors this process had when it
// started; a sender that got in just before is reset; a SETUP while a sender
// streams leaves its stream as it was and keys the next connection; a SETUP
// just after a cut gives a port that serves.

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "airplay/log/LibLog.h"
#include "airplay/ntp/RaopNtp.h"
#include "airplay/server/Raop.h"
#include "airplay/streams/MirrorCipher.h"
#include "airplay/streams/RaopRtpMirror.h"

extern char** environ;

namespace airplay {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kKey[16] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                              0x98, 0xa9, 0xba, 0xcb, 0xdc, 0xed, 0xfe, 0x0f};
constexpr uint64_t kFirstStream = 987654321012345;
constexpr uint64_t kSecondStream = 123123123123;

struct Frames {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<uint8_t>> units;
};

void onVideo(void* context, raop_ntp*, mirror_video_frame* frame) {
    auto* frames = static_cast<Frames*>(context);
    std::lock_guard lock(frames->mutex);
    frames->units.emplace_back(frame->data, frame->data + frame->length);
    frames->changed.notify_all();
}

void onAudio(void*, decoded_audio_frame*) {
}

// The access unit a sender sends for picture `index`: one IDR slice NAL unit
// of 24 bytes whose body carries the index, as the receiver hands it on.
std::vector<uint8_t> annexB(int index) {
    std::vector<uint8_t> unit = {0, 0, 0, 1, 0x65};
    for (int i = 0; i < 23; i++) {
        unit.push_back(static_cast<uint8_t>(index * 7 + i));
    }
    return unit;
}

std::vector<uint8_t> header(uint32_t payloadSize, uint8_t type) {
    std::vector<uint8_t> h(128, 0);
    for (int i = 0; i < 4; i++) {
        h[static_cast<size_t>(i)] = static_cast<uint8_t>(payloadSize >> (8 * i));
    }
    h[4] = type;
    h[12] = 1;  // one second, in the timestamp's upper half
    return h;
}

// A connection to the port, or -1 with the error; a connection the system
// neither completes nor refuses within 3 s counts as timed out.
int connectTo(uint16_t port, int* error) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    *error = 0;
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        *error = errno;
        if (*error == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            socklen_t length = sizeof *error;
            *error =
                poll(&p, 1, 3000) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, error, &length) == 0
                    ? *error
                    : ETIMEDOUT;
        }
    }
    if (*error != 0) {
        close(fd);
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool sendAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        at += static_cast<size_t>(n);
    }
    return true;
}

// What a sender that connected hears within `boundMs` after sending the
// first bytes of its stream: the error that ended its connection, 0 for an
// orderly close, or -1 when the connection stayed open.
int heardWithin(int fd, int boundMs) {
    if (!sendAll(fd, header(0, 2))) {
        return errno;
    }
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, boundMs) != 1) {
        return -1;
    }
    char byte = 0;
    const ssize_t n = recv(fd, &byte, 1, MSG_DONTWAIT);
    return n == 0 ? 0 : n < 0 ? errno : -1;
}

// A mirroring sender: its own keystream for the stream id it was given.
class Sender {
public:
    Sender(uint16_t port, uint64_t streamId) : cipher_(mirror_cipher_init(kKey)) {
        mirror_cipher_init_aes(cipher_, streamId);
        int error = 0;
        fd_ = connectTo(port, &error);
    }
    ~Sender() {
        close();
        mirror_cipher_destroy(cipher_);
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool sendPicture(int index) {
        std::vector<uint8_t> unit = annexB(index);
        const uint32_t length = static_cast<uint32_t>(unit.size() - 4);
        for (int i = 0; i < 4; i++) {
            unit[static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * (3 - i)));
        }
        std::vector<uint8_t> packet = header(static_cast<uint32_t>(unit.size()), 0);
        std::vector<uint8_t> sealed(unit.size());
        mirror_cipher_decrypt(cipher_, unit.data(), sealed.data(), unit.size());
        packet.insert(packet.end(), sealed.begin(), sealed.end());
        return sendAll(fd_, packet);
    }
    // A video header announcing 4096 bytes, 1000 of them, then the close.
    void cutInsidePayload() {
        std::vector<uint8_t> packet = header(4096, 0);
        packet.resize(packet.size() + 1000, 0x5a);
        sendAll(fd_, packet);
        close();
    }
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    mirror_cipher* cipher_;
    int fd_ = -1;
};

class MirrorListener : public ::testing::Test {
protected:
    void SetUp() override {
        log_ = liblog_create();
        liblog_set_level(log_, 3);
        callbacks_.context = &frames_;
        callbacks_.video_data = onVideo;
        callbacks_.audio_data = onAudio;
        ntp_ = raop_ntp_init(log_, &callbacks_, "127.0.0.1", 4, 9, kNtpModeAbsent);
        ASSERT_NE(ntp_, nullptr);
        mirror_ = raop_rtp_mirror_init(log_, &callbacks_, ntp_, "127.0.0.1", 4, kKey);
        ASSERT_NE(mirror_, nullptr);
    }
    void TearDown() override {
        raop_rtp_mirror_destroy(mirror_);
        raop_ntp_destroy(ntp_);
        liblog_destroy(log_);
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
    }

    uint16_t setUpStream(uint64_t streamId) {
        raop_rtp_mirror_init_aes(mirror_, streamId);
        uint16_t port = 0;
        raop_rtp_mirror_start(mirror_, &port, false);
        return port;
    }
    bool waitForUnits(size_t count) {
        std::unique_lock lock(frames_.mutex);
        return frames_.changed.wait_for(lock, std::chrono::seconds(10),
                                        [&] { return frames_.units.size() >= count; });
    }
    bool waitUntilEnded() {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (raop_rtp_mirror_is_running(mirror_)) {
            if (Clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // A program started now, as the desktop program starts its helpers; it
    // gets every descriptor of this process that is not close-on-exec.
    void startChild() {
        char sleepProgram[] = "/bin/sleep";
        char seconds[] = "60";
        char* argv[] = {sleepProgram, seconds, nullptr};
        ASSERT_EQ(posix_spawn(&child_, "/bin/sleep", nullptr, nullptr, argv, environ), 0);
    }

    liblog* log_ = nullptr;
    raop_host_callbacks callbacks_{};
    Frames frames_;
    raop_ntp* ntp_ = nullptr;
    raop_rtp_mirror* mirror_ = nullptr;
    pid_t child_ = -1;
};

TEST_F(MirrorListener, ACutInsideAPayloadTurnsEveryLaterSenderAway) {
    const uint16_t port = setUpStream(kFirstStream);
    ASSERT_NE(port, 0);
    startChild();
    Sender sender(port, kFirstStream);
    ASSERT_TRUE(sender.connected());
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(sender.sendPicture(i));
    }
    ASSERT_TRUE(waitForUnits(3));
    // A second sender gets in (the system completes its connection into the
    // backlog) while the first one is served.
    int error = 0;
    const int early = connectTo(port, &error);
    ASSERT_GE(early, 0) << strerror(error);
    sender.cutInsidePayload();
    ASSERT_TRUE(waitUntilEnded());
    // Nobody serves the port any more: a sender is refused from the moment
    // the receiver has ended, and the one that got in before is reset.
    for (int attempt = 0; attempt < 3; attempt++) {
        const int late = connectTo(port, &error);
        EXPECT_EQ(late, -1);
        EXPECT_EQ(error, ECONNREFUSED) << strerror(error);
        if (late >= 0) {
            close(late);
        }
    }
    const int heard = heardWithin(early, 2000);
    EXPECT_TRUE(heard == ECONNRESET || heard == EPIPE || heard == 0)
        << (heard < 0 ? "still open" : strerror(heard));
    close(early);
    // The same stream set up again listens anew and is served.
    const uint16_t again = setUpStream(kSecondStream);
    ASSERT_NE(again, 0);
    Sender next(again, kSecondStream);
    ASSERT_TRUE(next.connected());
    ASSERT_TRUE(next.sendPicture(10));
    ASSERT_TRUE(waitForUnits(4));
    std::lock_guard lock(frames_.mutex);
    EXPECT_EQ(frames_.units[3], annexB(10));
}

TEST_F(MirrorListener, ASetupWhileASenderStreamsKeysOnlyTheNextConnection) {
    const uint16_t port = setUpStream(kFirstStream);
    ASSERT_NE(port, 0);
    Sender first(port, kFirstStream);
    ASSERT_TRUE(first.connected());
    ASSERT_TRUE(first.sendPicture(0));
    ASSERT_TRUE(first.sendPicture(1));
    ASSERT_TRUE(waitForUnits(2));
    // The stream is set up again while the first sender streams; its answer
    // names the port the receiver listens on.
    EXPECT_EQ(setUpStream(kSecondStream), port);
    for (int i = 2; i < 40; i++) {
        ASSERT_TRUE(first.sendPicture(i));
    }
    ASSERT_TRUE(waitForUnits(40));
    // Between packets: the receiver waits for the next connection, which
    // streams with the keystream of the second stream id.
    first.close();
    Sender second(port, kSecondStream);
    ASSERT_TRUE(second.connected());
    for (int i = 100; i < 103; i++) {
        ASSERT_TRUE(second.sendPicture(i));
    }
    ASSERT_TRUE(waitForUnits(43));
    std::lock_guard lock(frames_.mutex);
    for (int i = 0; i < 40; i++) {
        EXPECT_EQ(frames_.units[static_cast<size_t>(i)], annexB(i)) << i;
    }
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(frames_.units[static_cast<size_t>(40 + i)], annexB(100 + i)) << 100 + i;
    }
}

TEST_F(MirrorListener, ASetupRightAfterACutServesTheNextSender) {
    // The SETUP comes while the receiver may still be on its way out; the
    // port it answers with must serve the sender either way.
    uint16_t port = setUpStream(kFirstStream);
    for (int round = 0; round < 20; round++) {
        SCOPED_TRACE(round);
        Sender sender(port, round % 2 == 0 ? kFirstStream : kSecondStream);
        ASSERT_TRUE(sender.connected());
        ASSERT_TRUE(sender.sendPicture(round));
        ASSERT_TRUE(waitForUnits(static_cast<size_t>(round) + 1));
        sender.cutInsidePayload();
        port = setUpStream(round % 2 == 0 ? kSecondStream : kFirstStream);
        ASSERT_NE(port, 0);
    }
    Sender last(port, kFirstStream);
    ASSERT_TRUE(last.connected());
    ASSERT_TRUE(last.sendPicture(99));
    ASSERT_TRUE(waitForUnits(21));
    std::lock_guard lock(frames_.mutex);
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(frames_.units[static_cast<size_t>(i)], annexB(i)) << i;
    }
    EXPECT_EQ(frames_.units[20], annexB(99));
}

}  // namespace
}  // namespace airplay
