// Cost of reading one iPhone sample buffer, in microseconds per buffer,
// against a plain memcpy of the same bytes (the least any receiver that
// copies its input pays). Rounds of the two alternate; each figure is the
// median over the rounds.
//
// Buffers: a picture with its format descriptor and avcC (the first of a
// cast), P pictures of several sizes with a few NAL units each, and audio
// buffers of 1024 frames.
//
// Usage: QtCaptureParseBench [rounds]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "receivers/qtcapture/SampleBuffer.h"
#include "receivers/qtcapture/testing/DeviceMessages.h"

namespace {

using namespace receivers::qtcapture;
namespace device = receivers::qtcapture::device;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// Touches what the parser delivers, so nothing can be skipped.
class TouchingSink : public NullSampleBufferSink {
public:
    void onVideoNalUnit(std::span<const std::uint8_t> unit) override {
        checksum += unit.front() + unit.back() + unit.size();
    }
    bool onAudioSamples(std::span<const std::uint8_t> pcm, const MediaTime& t) override {
        checksum += pcm.front() + pcm.size() + static_cast<std::uint64_t>(t.value);
        return true;
    }
    std::uint64_t checksum = 0;
};

Bytes body(const Bytes& packet) {
    return Bytes(packet.begin() + 4, packet.end());
}

Bytes unit(std::size_t size, std::uint8_t header) {
    Bytes u(size);
    for (std::size_t i = 0; i < size; ++i) {
        u[i] = static_cast<std::uint8_t>(i * 31 + 7);
    }
    u[0] = header;
    return u;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    const Bytes sps = {0x67, 0x64, 0x00, 0x28, 0xAC, 0xD1, 0x00, 0x78, 0x02, 0x27, 0xE5, 0x84};
    const Bytes pps = {0x68, 0xEB, 0xE3, 0xCB, 0x22, 0xC0};
    const MediaTime videoTime{1000000, 1000000000, 1, 0};
    struct Kind {
        std::string name;
        std::uint32_t kind;
        Bytes bytes;
    };
    std::vector<Kind> kinds;
    kinds.push_back({"first picture 200 KB", tag::kFeed,
                     body(device::asynPacket(
                         1, tag::kFeed,
                         device::sampleBuffer(
                             {device::videoFormatDescriptor(1170, 2532, device::avcC(sps, pps)),
                              device::sampleCountRecord(1), device::optsRecord(videoTime),
                              device::videoSampleData({unit(40, 0x06), unit(200000, 0x65)})})))});
    for (const std::size_t size : {2000u, 20000u, 100000u}) {
        kinds.push_back({"picture " + std::to_string(size / 1000) + " KB", tag::kFeed,
                         body(device::asynPacket(
                             1, tag::kFeed,
                             device::sampleBuffer(
                                 {device::sampleCountRecord(1), device::optsRecord(videoTime),
                                  device::record(tag::kStia, Bytes(72, 0)),
                                  device::videoSampleData({unit(12, 0x06), unit(size / 2, 0x41),
                                                           unit(size / 2, 0x41)})})))});
    }
    kinds.push_back({"sound 1024 frames", tag::kEat,
                     body(device::asynPacket(
                         1, tag::kEat,
                         device::sampleBuffer({device::optsRecord(MediaTime{4800, 48000, 1, 0}),
                                               device::audioSampleData(unit(4096, 0))})))});

    std::printf("%-22s %10s %14s %14s %8s\n", "buffer", "bytes", "parse us/buf", "memcpy us/buf",
                "ratio");
    TouchingSink sink;
    std::uint64_t copied = 0;
    for (const Kind& k : kinds) {
        // About 64 MB per timed run, at least 200 buffers.
        const int repeat = std::max(200, static_cast<int>(64000000 / k.bytes.size()));
        Bytes target(k.bytes.size());
        std::vector<double> parse;
        std::vector<double> copy;
        for (int r = 0; r < rounds; ++r) {
            auto start = Clock::now();
            for (int i = 0; i < repeat; ++i) {
                parseSampleBuffer(k.bytes, 16, k.kind, sink);
            }
            parse.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count() / repeat);
            start = Clock::now();
            for (int i = 0; i < repeat; ++i) {
                std::memcpy(target.data(), k.bytes.data(), k.bytes.size());
                copied += target[static_cast<std::size_t>(i) % target.size()];
            }
            copy.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                           repeat);
        }
        const double p = median(parse);
        const double c = median(copy);
        std::printf("%-22s %10zu %14.3f %14.3f %8.2f\n", k.name.c_str(), k.bytes.size(), p, c,
                    p / c);
    }
    // Keeps the work observable.
    std::fprintf(stderr, "checksum %llu %llu\n", static_cast<unsigned long long>(sink.checksum),
                 static_cast<unsigned long long>(copied));
    return 0;
}
