// Reader throughput of the Android Wi-Fi video connection on loopback, in
// MB/s and records/s, against a plain socket reader on the same loopback
// (a thread that only reads and discards). Each connection opens with an SPS
// record, as a phone's does (the server hands a connection to its reader
// only after a first valid record); the records after it are frames sent
// before the handshake is complete, which the reader frames, checks and
// drops, so the figure is the framing cost without decoding.
//
// Usage: AndroidWifiThroughputBench [total MiB per run]

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include "receivers/androidwifi/OzraVideoTcpServer.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/framing/AndroidCastPacket.h"

namespace {

using Clock = std::chrono::steady_clock;

// Sends `first` once and `bytes` `repeat` times to 127.0.0.1:port, then
// closes.
void sendAll(quint16 port, const std::vector<std::uint8_t>& first,
             const std::vector<std::uint8_t>& bytes, int repeat) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        std::perror("connect");
        close(fd);
        return;
    }
    for (int i = -1; i < repeat; ++i) {
        const std::vector<std::uint8_t>& part = i < 0 ? first : bytes;
        std::size_t off = 0;
        while (off < part.size()) {
            const ssize_t n = send(fd, part.data() + off, part.size() - off, MSG_NOSIGNAL);
            if (n <= 0) {
                close(fd);
                return;
            }
            off += static_cast<std::size_t>(n);
        }
    }
    close(fd);
}

// The reference: one thread per connection that reads until the peer closes.
class RawSinkServer : public QTcpServer {
public:
    std::atomic<int> finished{0};

protected:
    void incomingConnection(qintptr descriptor) override {
        std::thread([this, descriptor] {
            std::vector<char> buffer(1 << 20);
            while (recv(static_cast<int>(descriptor), buffer.data(), buffer.size(), 0) > 0) {
            }
            ::close(static_cast<int>(descriptor));
            ++finished;
        }).detach();
    }
};

double runSeconds(const std::function<void()>& send, const std::function<bool()>& done) {
    const auto start = Clock::now();
    std::thread sender(send);
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    sender.join();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int totalMiB = argc > 1 ? std::atoi(argv[1]) : 512;
    std::printf("%-10s %12s %14s %12s %8s\n", "record", "reader MB/s", "records/s", "raw MB/s",
                "ratio");
    // The phone's first record: a baseline SPS.
    const std::vector<std::uint8_t> sps = {0x67, 0x42, 0xc0, 0x1e, 0xda, 0x01, 0x40, 0x16, 0xe8};
    std::vector<std::uint8_t> opening(16);
    receivers::AndroidCastPacketHeader spsHeader;
    spsHeader.type = 1;
    spsHeader.payloadLength = static_cast<std::int32_t>(sps.size());
    spsHeader.write(opening.data());
    opening.insert(opening.end(), sps.begin(), sps.end());
    for (const int payload : {64, 1024, 16384, 262144, 1048576}) {
        receivers::AndroidCastPacketHeader h;
        h.type = 3;
        h.payloadLength = payload;
        std::vector<std::uint8_t> record(16 + static_cast<std::size_t>(payload), 0x11);
        h.write(record.data());
        record[16] = 0x41;  // a P slice
        // Batch records into one buffer of about 1 MiB per send loop.
        const int perBatch = std::max(1, (1 << 20) / static_cast<int>(record.size()));
        std::vector<std::uint8_t> batch;
        for (int i = 0; i < perBatch; ++i) {
            batch.insert(batch.end(), record.begin(), record.end());
        }
        const int repeat = std::max(1, static_cast<int>((static_cast<long long>(totalMiB) << 20) /
                                                        static_cast<long long>(batch.size())));
        const double megabytes = static_cast<double>(batch.size()) * repeat / 1e6;
        const double records = static_cast<double>(perBatch) * repeat;

        receivers::resetCastSource();
        receivers::OzraVideoTcpServer server(nullptr, 0);
        bool seen = false;
        const double readerSeconds =
            runSeconds([&] { sendAll(server.serverPort(), opening, batch, repeat); },
                       [&] {
                           seen = seen || server.connectionCount() > 0;
                           return seen && server.connectionCount() == 0;
                       });
        server.closeServer();
        receivers::resetCastSource();

        RawSinkServer raw;
        raw.listen(QHostAddress::LocalHost, 0);
        const double rawSeconds =
            runSeconds([&] { sendAll(raw.serverPort(), opening, batch, repeat); },
                       [&] { return raw.finished.load() > 0; });
        const double readerRate = megabytes / readerSeconds;
        const double rawRate = megabytes / rawSeconds;
        std::printf("%-10d %12.1f %14.0f %12.1f %8.2f\n", payload, readerRate,
                    records / readerSeconds, rawRate, readerRate / rawRate);
    }
    return 0;
}
