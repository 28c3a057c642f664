// The Android USB read loop's throughput, in MB/s and frames/s: video
// records of several sizes come from a device on the simulated USB bus in
// 16384-byte writes (as the phone writes them), and are read 16385 bytes at a
// time and assembled by the USB framing (AndroidUsbStreamReader), as the
// accessory session does. The peer: the same records through the Android
// Wi-Fi framing path (the video server's connection reader on loopback,
// which frames, checks and drops records sent before a handshake). Rounds
// alternate between the two; the medians are printed with their ratio.
//
// Usage: AndroidUsbReadLoopBench [MiB per round] [rounds]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "platform/usb/SimulatedUsbBus.h"
#include "platform/usb/UsbContext.h"
#include "receivers/androidwifi/OzraVideoTcpServer.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/framing/AndroidCastPacket.h"
#include "receivers/framing/AndroidUsbStream.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;
using namespace platform::usb;

constexpr std::uint8_t kIn = 0x81;

Bytes videoRecord(int payload) {
    receivers::AndroidCastPacketHeader header;
    header.type = 3;
    header.payloadLength = payload;
    Bytes record(16 + static_cast<std::size_t>(payload), 0x11);
    header.write(record.data());
    record[16] = 0x41;  // a P slice
    return record;
}

// An accessory-mode device whose bulk IN endpoint carries `repeat` copies of
// a record, in 16384-byte writes, once the host claims its interface.
class RecordSource : public SimulatedUsbDevice {
public:
    RecordSource(Bytes record, int repeat) : record_(std::move(record)), repeat_(repeat) {}
    ~RecordSource() override {
        stopQueueing();
        if (sender_.joinable()) {
            sender_.join();
        }
    }
    UsbDeviceInfo identity() const override {
        UsbDeviceInfo info;
        info.vendorId = 0x18D1;
        info.productId = 0x2D00;
        info.configurationCount = 1;
        return info;
    }
    std::vector<UsbConfigInfo> configurations() const override {
        UsbAltSetting alt;
        alt.interfaceClass = 0xFF;
        alt.endpoints = {{kIn, 0x02, 512}, {0x01, 0x02, 512}};
        UsbConfigInfo config;
        config.configurationValue = 1;
        config.interfaces = {{{alt}}};
        return {config};
    }
    UsbError onClaimInterface(int) override {
        sender_ = std::thread([this] {
            for (int i = 0; i < repeat_; ++i) {
                for (std::size_t at = 0; at < record_.size(); at += receivers::kUsbChunkBytes) {
                    const std::size_t size =
                        std::min(receivers::kUsbChunkBytes, record_.size() - at);
                    if (!queueIn(kIn, std::span(record_.data() + at, size), true)) {
                        return;
                    }
                }
            }
        });
        return UsbError::Ok;
    }

private:
    const Bytes record_;
    const int repeat_;
    std::thread sender_;
};

// Seconds for the accessory read loop to take `repeat` records.
double usbRound(const std::string& socketPath, const Bytes& record, int repeat) {
    auto bus = std::make_shared<SimulatedUsbBus>(socketPath);
    if (!bus->start()) {
        std::fprintf(stderr, "cannot serve %s\n", socketPath.c_str());
        std::exit(1);
    }
    auto device = std::make_shared<RecordSource>(record, repeat);
    bus->attach(device);
    auto context = connectSimulatedBus(socketPath);
    auto handle = context->openFirst(0x18D1, 0x2D00);
    const auto start = Clock::now();
    handle->claimInterface(0);
    receivers::AndroidUsbStreamReader reader;
    std::vector<std::uint8_t> buffer(receivers::kUsbReadBytes);
    int frames = 0;
    while (frames < repeat) {
        const UsbTransferResult r = handle->bulkIn(kIn, buffer, std::chrono::milliseconds(200));
        if (!r.ok() && !(r.error == UsbError::Timeout && r.transferred > 0)) {
            if (r.error == UsbError::Timeout) {
                continue;
            }
            std::fprintf(stderr, "read failed: %s\n", usbErrorText(r.error));
            std::exit(1);
        }
        const auto rec = reader.stream(std::span<const std::uint8_t>(buffer.data(), r.transferred));
        frames += rec.kind == receivers::AndroidUsbStreamReader::Kind::VideoFrame ? 1 : 0;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    handle.reset();
    context.reset();
    bus->detach(*device);
    bus->stop();
    return seconds;
}

void sendAll(quint16 port, const Bytes& bytes, int repeat) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return;
    }
    for (int i = 0; i < repeat; ++i) {
        std::size_t off = 0;
        while (off < bytes.size()) {
            const ssize_t n = send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
            if (n <= 0) {
                close(fd);
                return;
            }
            off += static_cast<std::size_t>(n);
        }
    }
    close(fd);
}

// Seconds for the Wi-Fi video connection's reader to take the same records.
double wifiRound(const Bytes& record, int repeat) {
    receivers::resetCastSource();
    receivers::OzraVideoTcpServer server(nullptr, 0);
    const auto start = Clock::now();
    std::thread sender([&] { sendAll(server.serverPort(), record, repeat); });
    bool seen = false;
    while (!(seen && server.connectionCount() == 0)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        seen = seen || server.connectionCount() > 0;
    }
    sender.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    server.closeServer();
    receivers::resetCastSource();
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int mib = argc > 1 ? std::max(1, std::atoi(argv[1])) : 128;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir dir;
    const std::string socketPath = (dir.path() + "/usb.sock").toStdString();
    std::printf("%-9s %10s %11s %10s %11s %9s\n", "payload", "USB MB/s", "USB fr/s", "Wi-Fi MB/s",
                "Wi-Fi fr/s", "USB/Wi-Fi");
    for (const int payload : {16368, 65536, 262144, 1048576}) {
        const Bytes record = videoRecord(payload);
        const int repeat =
            std::max(1, static_cast<int>((static_cast<long long>(mib) << 20) / record.size()));
        const double megabytes = static_cast<double>(record.size()) * repeat / 1e6;
        std::vector<double> usb;
        std::vector<double> wifi;
        for (int round = 0; round < rounds; ++round) {
            usb.push_back(usbRound(socketPath, record, repeat));
            wifi.push_back(wifiRound(record, repeat));
        }
        const double usbSeconds = median(usb);
        const double wifiSeconds = median(wifi);
        std::printf("%-9d %10.1f %11.0f %10.1f %11.0f %9.2f\n", payload, megabytes / usbSeconds,
                    repeat / usbSeconds, megabytes / wifiSeconds, repeat / wifiSeconds,
                    wifiSeconds / usbSeconds);
    }
    return 0;
}
