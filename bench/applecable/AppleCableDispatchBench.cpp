// Throughput of the iPhone cable session's receive path through the
// simulated USB bus: the reader thread (16384-byte bulk reads), the byte
// queue and the dispatcher (framing, protocol, one "need" written back per
// picture), in packets/s and MB/s; against a raw reader of the same stream
// on the same bus (bulk reads of the same size, bytes discarded). Rounds of
// the two alternate; each figure is the median over the rounds.
//
// The phone streams "feed" packets of one P slice of the given size, as
// fast as the host takes them.
//
// Usage: AppleCableDispatchBench [rounds] [MiB per run]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/usb/SimulatedUsbBus.h"
#include "platform/usb/UsbContext.h"
#include "receivers/applecable/CableByteQueue.h"
#include "receivers/applecable/ios_revdata_worker.h"
#include "receivers/applecable/ios_senddata_worker.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/qtcapture/AppleCableProtocol.h"
#include "receivers/qtcapture/testing/DeviceMessages.h"

namespace {

using namespace platform::usb;
namespace device = receivers::qtcapture::device;
namespace tag = receivers::qtcapture::tag;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kIn = 0x86;
constexpr std::uint8_t kOut = 0x05;

// A phone that, once its interface is claimed, queues `count` copies of
// one packet as fast as the host reads them, and takes whatever the host
// writes.
class StreamingPhone : public SimulatedUsbDevice {
public:
    Bytes packet;
    int count = 0;
    std::atomic<std::uint64_t> written{0};

    ~StreamingPhone() override {
        stopQueueing();
        if (streamer_.joinable()) {
            streamer_.join();
        }
    }
    UsbDeviceInfo identity() const override {
        UsbDeviceInfo info;
        info.vendorId = 0x05AC;
        info.productId = 0x12A8;
        return info;
    }
    std::vector<UsbConfigInfo> configurations() const override {
        UsbAltSetting alt;
        alt.interfaceClass = 0xFF;
        alt.interfaceSubClass = 0x2A;
        alt.endpoints = {{kIn, 0x02, 512}, {kOut, 0x02, 512}};
        UsbConfigInfo config;
        config.configurationValue = 1;
        config.interfaces = {UsbInterfaceInfo{{alt}}};
        return {config};
    }
    UsbError onClaimInterface(int number) override {
        if (streamer_.joinable()) {
            streamer_.join();
        }
        streamer_ = std::thread([this] {
            for (int i = 0; i < count; ++i) {
                if (!queueIn(kIn, packet)) {
                    return;
                }
            }
        });
        return SimulatedUsbDevice::onClaimInterface(number);
    }
    UsbError onBulkOut(std::uint8_t, std::span<const std::uint8_t> bytes) override {
        written.fetch_add(bytes.size());
        return UsbError::Ok;
    }

private:
    std::thread streamer_;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Run {
    std::shared_ptr<SimulatedUsbBus> bus;
    std::shared_ptr<StreamingPhone> phone;
    std::unique_ptr<UsbContext> context;
    std::unique_ptr<UsbDeviceHandle> handle;
};

Run plugIn(const std::string& path, const Bytes& packet, int count) {
    Run run;
    run.bus = std::make_shared<SimulatedUsbBus>(path);
    std::string error;
    if (!run.bus->start(&error)) {
        std::fprintf(stderr, "bus: %s\n", error.c_str());
        std::exit(1);
    }
    run.phone = std::make_shared<StreamingPhone>();
    run.phone->packet = packet;
    run.phone->count = count;
    run.bus->attach(run.phone);
    run.context = connectSimulatedBus(path);
    run.handle = run.context->openFirst(0x05AC, 0x12A8);
    run.handle->setConfiguration(1);
    run.handle->claimInterface(0);
    return run;
}

// The session's reader and dispatcher; seconds until every packet was
// dispatched.
double dispatch(const std::string& path, const Bytes& packet, int count) {
    Run run = plugIn(path, packet, count);
    receivers::castStopRequested.store(false);
    receivers::CableByteQueue queue(1024);
    UsbDeviceHandle* handle = run.handle.get();
    receivers::qtcapture::AppleCableProtocol protocol(
        [handle](std::span<const std::uint8_t> bytes) {
            return handle->bulkOut(kOut, bytes, std::chrono::milliseconds(1000)).ok();
        });
    receivers::qtcapture::NullSampleBufferSink sink;
    receivers::ios_revdata_worker reader(handle, kIn);
    receivers::ios_senddata_worker dispatcher(&protocol, &sink);
    const auto start = Clock::now();
    std::thread readerThread([&] { reader.run(queue); });
    std::thread dispatcherThread([&] { dispatcher.run(queue); });
    while (dispatcher.packetsHandled() < static_cast<std::uint64_t>(count)) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    receivers::castStopRequested.store(true);
    handle->cancelTransfers();
    readerThread.join();
    dispatcherThread.join();
    run.handle.reset();
    run.bus->stop();
    return seconds;
}

// Bulk reads of the same size, bytes thrown away.
double rawRead(const std::string& path, const Bytes& packet, int count) {
    Run run = plugIn(path, packet, count);
    const std::uint64_t total = static_cast<std::uint64_t>(packet.size()) * count;
    std::vector<std::uint8_t> buffer(receivers::ios_revdata_worker::kReadSize);
    std::uint64_t got = 0;
    const auto start = Clock::now();
    while (got < total) {
        got += run.handle->bulkIn(kIn, buffer, std::chrono::milliseconds(1000)).transferred;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.handle.reset();
    run.bus->stop();
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
    const int mib = argc > 2 ? std::max(1, std::atoi(argv[2])) : 64;
    const std::string path = "/tmp/ozra-acable-bench-" + std::to_string(::getpid()) + ".sock";
    std::printf("%-10s %12s %12s %12s %12s %8s\n", "packet", "packets/s", "MB/s", "raw pkt/s",
                "raw MB/s", "ratio");
    for (const std::size_t slice : {1024u, 16384u, 262144u}) {
        Bytes nal(slice, 0x5A);
        nal[0] = 0x41;
        const Bytes packet = device::asynPacket(
            1, tag::kFeed,
            device::sampleBuffer({device::sampleCountRecord(1), device::videoSampleData({nal})}));
        const int count = std::max(
            100, static_cast<int>((static_cast<std::uint64_t>(mib) << 20) / packet.size()));
        std::vector<double> ours;
        std::vector<double> raw;
        for (int r = 0; r < rounds; ++r) {
            ours.push_back(dispatch(path, packet, count));
            raw.push_back(rawRead(path, packet, count));
        }
        const double megabytes = static_cast<double>(packet.size()) * count / 1e6;
        const double s = median(ours);
        const double rs = median(raw);
        std::printf("%-10zu %12.0f %12.1f %12.0f %12.1f %8.2f\n", packet.size(), count / s,
                    megabytes / s, count / rs, megabytes / rs, rs / s);
    }
    return 0;
}
