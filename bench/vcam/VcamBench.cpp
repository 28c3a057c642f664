// vcam_bench [rounds] [publish|fill|latency]
//
// The camera's frame path against plain peers, in interleaved rounds
// (median of the rounds), printed as ratios:
// 1. SendFrameNV12 of a 1080 x 1920 frame at the output size, against two
//    memcpys of the frame into two separate buffers (the two slot copies
//    the layout needs); and scaled from 1280 x 720, against libyuv scaling
//    the frame into one buffer (the chroma split into two planes, each
//    scaled like the luma, as ours does) plus one memcpy into a second.
// 2. FillBuffer CPU time per sample (NV12 and YUY2 output, with and
//    without a rotation), against a libyuv chain writing the same sample,
//    paced the same way (FillBuffer sleeps to its frame step, 1 ms here,
//    before every sample; the peer sleeps to the same step with one
//    nanosleep, so both start every sample from the same cold caches):
//    NV12Copy; SplitUVPlane + I420ToYUY2 (the shortest NV12 -> YUY2 road);
//    for the quarter turn (the 1920 x 1080 turned picture letterboxed to
//    1080 x 608 in the 1080 x 1920 sample) ScalePlane of the luma and of
//    the split chroma planes to the fitted size, RotatePlane of each,
//    MergeUVPlane into the picture area and the black bands (the same
//    bytes as ours).
// 3. Publish-to-sample latency across processes (p50 / p99): a child
//    process publishes 640 x 480 frames stamped with the monotonic clock
//    every 16 ms, this process fills samples and reads the stamps back;
//    the peer is the smallest hand-over between two processes: the child
//    copies the stamped frame into a shared mapping and wakes the reader
//    through an eventfd, the reader copies it out.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <libyuv/convert.h>
#include <libyuv/convert_from.h>
#include <libyuv/planar_functions.h>
#include <libyuv/rotate.h>
#include <libyuv/scale.h>
#include <libyuv/scale_uv.h>

#include "bench/support/Interleaved.h"
#include "bench/support/Pacing.h"
#include "platform/dshow/MemoryAllocator.h"
#include "vcam/CameraSections.h"
#include "vcam/CameraWriter.h"
#include "vcam/VCam.h"
#include "vcam/VCamStream.h"

namespace {

namespace com = platform::com;
namespace dshow = platform::dshow;
using com::ComPtr;

constexpr int kCallsPerRound = 20;

double nowNs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

// Median microseconds of one call over a round.
template <typename Body>
double roundUs(clockid_t clock, Body body) {
    std::vector<double> times;
    for (int i = 0; i < kCallsPerRound; ++i) {
        const double start = nowNs(clock);
        body();
        times.push_back((nowNs(clock) - start) / 1000.0);
    }
    return bench::median(times);
}

void benchPublish(int rounds) {
    constexpr int kW = 1080;
    constexpr int kH = 1920;
    std::vector<std::uint8_t> frame(kW * kH * 3 / 2, 90);
    std::vector<std::uint8_t> small(1280 * 720 * 3 / 2, 90);
    std::vector<std::uint8_t> bufferA(frame.size());
    std::vector<std::uint8_t> bufferB(frame.size());
    std::vector<std::uint8_t> smallU(640 * 360);
    std::vector<std::uint8_t> smallV(640 * 360);
    std::vector<std::uint8_t> scaledU(kW / 2 * kH / 2);
    std::vector<std::uint8_t> scaledV(kW / 2 * kH / 2);
    vcam::setOutputFormat(kW, kH, 1);
    vcam::sendFrameNv12(frame.data(), kW, kH, kW);  // warm-up: the section is mapped
    bench::Contender same{
        "SendFrameNV12",
        [&] {
            return roundUs(CLOCK_MONOTONIC, [&] { vcam::sendFrameNv12(frame.data(), kW, kH, kW); });
        },
        {}};
    bench::Contender twoCopies{"2 memcpys into 2 buffers",
                               [&] {
                                   return roundUs(CLOCK_MONOTONIC, [&] {
                                       std::memcpy(bufferA.data(), frame.data(), frame.size());
                                       std::memcpy(bufferB.data(), frame.data(), frame.size());
                                   });
                               },
                               {}};
    bench::Contender scaled{"SendFrameNV12",
                            [&] {
                                return roundUs(CLOCK_MONOTONIC, [&] {
                                    vcam::sendFrameNv12(small.data(), 1280, 720, 1280);
                                });
                            },
                            {}};
    bench::Contender scaleAndCopy{
        "libyuv scale (chroma split) into 1 buffer + 1 memcpy",
        [&] {
            return roundUs(CLOCK_MONOTONIC, [&] {
                libyuv::ScalePlane(small.data(), 1280, 1280, 720, bufferA.data(), kW, kW, kH,
                                   libyuv::kFilterBilinear);
                // The chroma as two planes, each scaled like the luma (the
                // interleaved UVScale darkens enlarged chroma).
                libyuv::SplitUVPlane(small.data() + 1280 * 720, 1280, smallU.data(), 640,
                                     smallV.data(), 640, 640, 360);
                libyuv::ScalePlane(smallU.data(), 640, 640, 360, scaledU.data(), kW / 2, kW / 2,
                                   kH / 2, libyuv::kFilterBilinear);
                libyuv::ScalePlane(smallV.data(), 640, 640, 360, scaledV.data(), kW / 2, kW / 2,
                                   kH / 2, libyuv::kFilterBilinear);
                libyuv::MergeUVPlane(scaledU.data(), kW / 2, scaledV.data(), kW / 2,
                                     bufferA.data() + kW * kH, kW, kW / 2, kH / 2);
                std::memcpy(bufferB.data(), bufferA.data(), frame.size());
            });
        },
        {}};
    bench::runInterleaved({&same, &twoCopies}, rounds);
    bench::runInterleaved({&scaled, &scaleAndCopy}, rounds);
    bench::printRatio("SendFrameNV12 1080x1920 same size", same.median(), twoCopies.name,
                      twoCopies.median(), "us");
    bench::printRatio("SendFrameNV12 1280x720 -> 1080x1920", scaled.median(), scaleAndCopy.name,
                      scaleAndCopy.median(), "us");
}

struct Pin {
    ComPtr<dshow::IBaseFilter> filter;
    vcam::VCamStream* stream = nullptr;
};

Pin createPin() {
    Pin pin;
    com::HResult hr = com::kOk;
    pin.filter = ComPtr<dshow::IBaseFilter>(
        static_cast<dshow::IBaseFilter*>(vcam::VCam::createInstance(nullptr, &hr)));
    ComPtr<dshow::IPin> p;
    pin.filter->pinAt(0, p.put());
    pin.stream = dynamic_cast<vcam::VCamStream*>(p.get());
    return pin;
}

void benchFill(int rounds) {
    std::vector<std::uint8_t> frame(1080 * 1920 * 3 / 2, 90);
    vcam::setOutputFormat(1080, 1920, 1);
    vcam::sendFrameNv12(frame.data(), 1080, 1920, 1080);
    Pin pin = createPin();
    struct Case {
        const char* name;
        bool yuy2;
        int turns;
    } cases[] = {{"FillBuffer NV12 1080x1920 (CPU)", false, 0},
                 {"FillBuffer YUY2 1080x1920 (CPU)", true, 0},
                 {"FillBuffer NV12 1080x1920 rotated (CPU)", false, 1}};
    const vcam::CameraSharedMemory memory = *vcam::CameraSections::writerSide().memory();
    std::vector<std::uint8_t> scaledY(1080 * 1920);
    std::vector<std::uint8_t> splitU(1080 * 1920 / 4);
    std::vector<std::uint8_t> splitV(1080 * 1920 / 4);
    std::vector<std::uint8_t> scaledU(1080 * 1920 / 4);
    std::vector<std::uint8_t> scaledV(1080 * 1920 / 4);
    std::vector<std::uint8_t> planeU(1080 * 1920 / 4);
    std::vector<std::uint8_t> planeV(1080 * 1920 / 4);
    for (const Case& c : cases) {
        memory.store(vcam::CameraHeaderField::RotationQuarterTurns, c.turns);
        const auto type = vcam::VCamStream::buildMediaType(1080, 1920, 10000, c.yuy2, false);
        pin.stream->setMediaType(&type);
        ComPtr<dshow::MemoryAllocator> allocator(dshow::MemoryAllocator::create());
        dshow::AllocatorProperties actual;
        allocator->setProperties({1, static_cast<std::int32_t>(type.lSampleSize), 1, 0}, &actual);
        allocator->commit();
        ComPtr<dshow::IMediaSample> sample;
        allocator->getBuffer(sample.put());
        bench::Contender ours{"FillBuffer",
                              [&] {
                                  return roundUs(CLOCK_THREAD_CPUTIME_ID, [&] {
                                      // A new frame every sample, as with a live writer.
                                      memory.increment(vcam::CameraHeaderField::FrameSequence);
                                      pin.stream->fillBuffer(sample.get());
                                  });
                              },
                              {}};
        // Paced like FillBuffer: samples at least its step (1 ms here)
        // apart, so both sides start each sample after the same sleep.
        bench::Pacing peerPacing(1);
        const char* peerName = c.turns != 0 ? "libyuv scale, rotate, merge, bands"
                               : c.yuy2     ? "libyuv SplitUVPlane + I420ToYUY2"
                                            : "libyuv NV12Copy";
        bench::Contender peer{
            peerName,
            [&] {
                return roundUs(CLOCK_THREAD_CPUTIME_ID, [&] {
                    peerPacing.wait();
                    constexpr int kW = 1080;
                    constexpr int kH = 1920;
                    // The same sample buffer ours writes (and the same
                    // shared-memory picture it reads).
                    std::uint8_t* outY = nullptr;
                    sample->getPointer(&outY);
                    const std::uint8_t* source = memory.slotA();
                    const std::uint8_t* uv = source + kW * kH;
                    std::uint8_t* outUv = outY + kW * kH;
                    if (c.turns != 0) {
                        // The 1920 x 1080 turned picture fits as 1080 x 608
                        // at row 656: scaled to 608 x 1080 before the turn.
                        constexpr int kFitW = 1080;
                        constexpr int kFitH = 608;
                        constexpr int kTop = 656;
                        libyuv::ScalePlane(source, kW, kW, kH, scaledY.data(), kFitH, kFitH, kFitW,
                                           libyuv::kFilterBilinear);
                        // The chroma split, each plane scaled and turned.
                        libyuv::SplitUVPlane(uv, kW, splitU.data(), kW / 2, splitV.data(), kW / 2,
                                             kW / 2, kH / 2);
                        libyuv::ScalePlane(splitU.data(), kW / 2, kW / 2, kH / 2, scaledU.data(),
                                           kFitH / 2, kFitH / 2, kFitW / 2,
                                           libyuv::kFilterBilinear);
                        libyuv::ScalePlane(splitV.data(), kW / 2, kW / 2, kH / 2, scaledV.data(),
                                           kFitH / 2, kFitH / 2, kFitW / 2,
                                           libyuv::kFilterBilinear);
                        std::memset(outY, 16, static_cast<std::size_t>(kW) * kTop);
                        std::memset(outY + static_cast<std::size_t>(kW) * (kTop + kFitH), 16,
                                    static_cast<std::size_t>(kW) * (kH - kTop - kFitH));
                        std::memset(outUv, 128, static_cast<std::size_t>(kW) * kTop / 2);
                        std::memset(outUv + static_cast<std::size_t>(kW) * (kTop + kFitH) / 2, 128,
                                    static_cast<std::size_t>(kW) * (kH - kTop - kFitH) / 2);
                        libyuv::RotatePlane(scaledY.data(), kFitH, outY + kW * kTop, kW, kFitH,
                                            kFitW, libyuv::kRotate90);
                        libyuv::RotatePlane(scaledU.data(), kFitH / 2, planeU.data(), kFitW / 2,
                                            kFitH / 2, kFitW / 2, libyuv::kRotate90);
                        libyuv::RotatePlane(scaledV.data(), kFitH / 2, planeV.data(), kFitW / 2,
                                            kFitH / 2, kFitW / 2, libyuv::kRotate90);
                        libyuv::MergeUVPlane(planeU.data(), kFitW / 2, planeV.data(), kFitW / 2,
                                             outUv + kW * kTop / 2, kW, kFitW / 2, kFitH / 2);
                        return;
                    }
                    if (!c.yuy2) {
                        libyuv::NV12Copy(source, kW, uv, kW, outY, kW, outUv, kW, kW, kH);
                        return;
                    }
                    libyuv::SplitUVPlane(uv, kW, planeU.data(), kW / 2, planeV.data(), kW / 2,
                                         kW / 2, kH / 2);
                    libyuv::I420ToYUY2(source, kW, planeU.data(), kW / 2, planeV.data(), kW / 2,
                                       outY, kW * 2, kW, kH);
                });
            },
            {}};
        bench::runInterleaved({&ours, &peer}, rounds);
        bench::printRatio(c.name, ours.median(), peer.name, peer.median(), "us");
    }
    memory.store(vcam::CameraHeaderField::RotationQuarterTurns, 0);
}

constexpr int kLatencyW = 640;
constexpr int kLatencyH = 480;
constexpr int kSamplesPerRound = 40;

// Stamps a frame with the monotonic clock every 16 ms until killed.
template <typename Publish>
pid_t startPublisher(Publish publish) {
    const pid_t child = fork();
    if (child == 0) {
        std::vector<std::uint8_t> frame(kLatencyW * kLatencyH * 3 / 2, 128);
        for (;;) {
            const double stamp = nowNs(CLOCK_MONOTONIC);
            std::memcpy(frame.data(), &stamp, sizeof stamp);
            publish(frame);
            usleep(16000);
        }
    }
    return child;
}

void stopPublisher(pid_t child) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// Microseconds from each stamp to the moment its frame was in hand. Only
// stamps of this round count (`*lastStamp` starts at the round's start): a
// black or placeholder picture holds no stamp.
double latencyOf(const std::uint8_t* data, double* lastStamp, std::vector<double>& out) {
    const double now = nowNs(CLOCK_MONOTONIC);
    double stamp = 0;
    std::memcpy(&stamp, data, sizeof stamp);
    if (stamp > *lastStamp && stamp < now) {
        out.push_back((now - stamp) / 1000.0);
        *lastStamp = stamp;
    }
    return stamp;
}

void benchLatency(int rounds) {
    // The publishers only send frames; the output size is set once here.
    vcam::setOutputFormat(kLatencyW, kLatencyH, 1);
    vcam::closeWriter();
    Pin pin = createPin();
    const auto type = vcam::VCamStream::buildMediaType(kLatencyW, kLatencyH, 10000, false, false);
    pin.stream->setMediaType(&type);
    pin.stream->onThreadCreate();
    ComPtr<dshow::MemoryAllocator> allocator(dshow::MemoryAllocator::create());
    dshow::AllocatorProperties actual;
    allocator->setProperties({1, static_cast<std::int32_t>(type.lSampleSize), 1, 0}, &actual);
    allocator->commit();
    ComPtr<dshow::IMediaSample> sample;
    allocator->getBuffer(sample.put());

    std::vector<double> ourLatencies;
    std::vector<double> peerLatencies;
    bench::Contender ours{
        "camera",
        [&] {
            const double roundStart = nowNs(CLOCK_MONOTONIC);
            const pid_t child = startPublisher([](const std::vector<std::uint8_t>& frame) {
                vcam::sendFrameNv12(frame.data(), kLatencyW, kLatencyH, kLatencyW);
            });
            std::vector<double> round;
            double lastStamp = roundStart;
            const double deadline = nowNs(CLOCK_MONOTONIC) + 10e9;
            while (static_cast<int>(round.size()) < kSamplesPerRound &&
                   nowNs(CLOCK_MONOTONIC) < deadline) {
                pin.stream->fillBuffer(sample.get());
                std::uint8_t* data = nullptr;
                sample->getPointer(&data);
                latencyOf(data, &lastStamp, round);
            }
            stopPublisher(child);
            ourLatencies.insert(ourLatencies.end(), round.begin(), round.end());
            return bench::median(round);
        },
        {}};

    const std::size_t frameBytes = kLatencyW * kLatencyH * 3 / 2;
    void* mapping =
        mmap(nullptr, frameBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    const int wake = eventfd(0, EFD_CLOEXEC);
    if (mapping == MAP_FAILED || wake < 0) {
        std::printf("publish-to-sample latency: no shared mapping or eventfd\n");
        return;
    }
    auto* shared = static_cast<std::uint8_t*>(mapping);
    std::vector<std::uint8_t> received(frameBytes);
    bench::Contender peer{"shared mapping + eventfd",
                          [&] {
                              const double roundStart = nowNs(CLOCK_MONOTONIC);
                              const pid_t child =
                                  startPublisher([&](const std::vector<std::uint8_t>& frame) {
                                      std::memcpy(shared, frame.data(), frame.size());
                                      const std::uint64_t one = 1;
                                      (void)!write(wake, &one, sizeof one);
                                  });
                              std::vector<double> round;
                              double lastStamp = roundStart;
                              const double deadline = nowNs(CLOCK_MONOTONIC) + 10e9;
                              while (static_cast<int>(round.size()) < kSamplesPerRound &&
                                     nowNs(CLOCK_MONOTONIC) < deadline) {
                                  pollfd p{wake, POLLIN, 0};
                                  if (poll(&p, 1, 100) <= 0) {
                                      continue;
                                  }
                                  std::uint64_t count = 0;
                                  (void)!read(wake, &count, sizeof count);
                                  std::memcpy(received.data(), shared, frameBytes);
                                  latencyOf(received.data(), &lastStamp, round);
                              }
                              stopPublisher(child);
                              peerLatencies.insert(peerLatencies.end(), round.begin(), round.end());
                              return bench::median(round);
                          },
                          {}};
    bench::runInterleaved({&ours, &peer}, rounds);
    munmap(mapping, frameBytes);
    close(wake);
    bench::printRatio("publish-to-sample latency across processes, 640x480, p50",
                      bench::percentile(ourLatencies, 0.5), peer.name,
                      bench::percentile(peerLatencies, 0.5), "us");
    bench::printRatio("publish-to-sample latency across processes, 640x480, p99",
                      bench::percentile(ourLatencies, 0.99), peer.name,
                      bench::percentile(peerLatencies, 0.99), "us");
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::string ns = "vcambench" + std::to_string(getpid());
    setenv("OZRA_IPC_NAMESPACE", ns.c_str(), 1);
    char dir[] = "/tmp/ozra-vcambench-XXXXXX";
    if (mkdtemp(dir) != nullptr) {
        setenv("OZRA_REGISTRY_DIR", dir, 1);
    }
    std::printf("vcam_bench: median of %d interleaved rounds\n", rounds);
    const std::string only = argc > 2 ? argv[2] : "";
    if (only.empty() || only == "publish") {
        benchPublish(rounds);
    }
    if (only.empty() || only == "fill") {
        benchFill(rounds);
    }
    if (only.empty() || only == "latency") {
        benchLatency(rounds);
    }
    vcam::closeWriter();
    vcam::CameraSections::readerSide().close();
    std::filesystem::remove_all(dir);
    // Lock files of this run's shared objects.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ec)) {
        if (entry.path().filename().string().find(ns) != std::string::npos) {
            std::filesystem::remove(entry.path(), ec);
        }
    }
    return 0;
}
