// vcam_bench [iterations]
//
// 1. SendFrameNV12 of a 1080 x 1920 frame at the output size and scaled
//    from 1280 x 720, against a plain memcpy of the bytes it publishes
//    (both slots).
// 2. FillBuffer CPU time per sample (NV12 and YUY2 output, with and
//    without a rotation), against libyuv's own NV12 copy / NV12->YUY2.
// 3. Publish-to-sample latency across processes: a child process
//    publishes frames stamped with the monotonic clock, this process
//    fills samples and reads the stamps back (p50 / p99).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <libyuv/convert.h>
#include <libyuv/convert_from.h>
#include <libyuv/planar_functions.h>

#include "platform/dshow/MemoryAllocator.h"
#include "vcam/CameraSections.h"
#include "vcam/CameraWriter.h"
#include "vcam/VCam.h"
#include "vcam/VCamStream.h"

namespace {

namespace com = platform::com;
namespace dshow = platform::dshow;
using com::ComPtr;

double nowNs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

template <typename Body>
double perCallUs(int iterations, clockid_t clock, Body body) {
    body();  // warm-up: buffers grow once
    const double start = nowNs(clock);
    for (int i = 0; i < iterations; ++i) {
        body();
    }
    return (nowNs(clock) - start) / iterations / 1000.0;
}

void report(const char* name, double ours, const char* referenceName, double reference) {
    std::printf("%-44s %9.1f us   %-28s %9.1f us   ratio %6.2f\n", name, ours, referenceName,
                reference, reference > 0 ? ours / reference : 0.0);
}

void benchPublish(int iterations) {
    std::vector<std::uint8_t> frame(1080 * 1920 * 3 / 2, 90);
    std::vector<std::uint8_t> small(1280 * 720 * 3 / 2, 90);
    std::vector<std::uint8_t> slots(frame.size() * 2);
    vcam::setOutputFormat(1080, 1920, 1);
    const double memcpyUs = perCallUs(iterations, CLOCK_MONOTONIC, [&] {
        std::memcpy(slots.data(), frame.data(), frame.size());
        std::memcpy(slots.data() + frame.size(), frame.data(), frame.size());
    });
    const double same = perCallUs(iterations, CLOCK_MONOTONIC,
                                  [&] { vcam::sendFrameNv12(frame.data(), 1080, 1920, 1080); });
    const double scaled = perCallUs(iterations, CLOCK_MONOTONIC,
                                    [&] { vcam::sendFrameNv12(small.data(), 1280, 720, 1280); });
    report("SendFrameNV12 1080x1920 same size", same, "memcpy 2 x 3110400 B", memcpyUs);
    report("SendFrameNV12 1280x720 -> 1080x1920", scaled, "memcpy 2 x 3110400 B", memcpyUs);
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

void benchFill(int iterations) {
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
    std::vector<std::uint8_t> out(1080 * 1920 * 2);
    std::vector<std::uint8_t> i420(frame.size());
    const double copyUs = perCallUs(iterations, CLOCK_THREAD_CPUTIME_ID, [&] {
        libyuv::NV12Copy(frame.data(), 1080, frame.data() + 1080 * 1920, 1080, out.data(), 1080,
                         out.data() + 1080 * 1920, 1080, 1080, 1920);
    });
    const double yuy2Us = perCallUs(iterations, CLOCK_THREAD_CPUTIME_ID, [&] {
        libyuv::NV12ToI420(frame.data(), 1080, frame.data() + 1080 * 1920, 1080, i420.data(), 1080,
                           i420.data() + 1080 * 1920, 540, i420.data() + 1080 * 1920 * 5 / 4, 540,
                           1080, 1920);
        libyuv::I420ToYUY2(i420.data(), 1080, i420.data() + 1080 * 1920, 540,
                           i420.data() + 1080 * 1920 * 5 / 4, 540, out.data(), 2160, 1080, 1920);
    });
    for (const Case& c : cases) {
        if (c.turns != 0) {
            // A square-free turn letterboxes the 1920 x 1080 picture.
            memory.store(vcam::CameraHeaderField::RotationQuarterTurns, c.turns);
        }
        const auto type = vcam::VCamStream::buildMediaType(1080, 1920, 10000, c.yuy2, false);
        pin.stream->setMediaType(&type);
        ComPtr<dshow::MemoryAllocator> allocator(dshow::MemoryAllocator::create());
        dshow::AllocatorProperties actual;
        allocator->setProperties({1, static_cast<std::int32_t>(type.lSampleSize), 1, 0}, &actual);
        allocator->commit();
        ComPtr<dshow::IMediaSample> sample;
        allocator->getBuffer(sample.put());
        const double ours = perCallUs(iterations, CLOCK_THREAD_CPUTIME_ID, [&] {
            // A new frame every sample, as with a live writer.
            memory.increment(vcam::CameraHeaderField::FrameSequence);
            pin.stream->fillBuffer(sample.get());
        });
        report(c.name, ours, c.yuy2 ? "libyuv NV12->I420->YUY2" : "libyuv NV12Copy",
               c.yuy2 ? yuy2Us : copyUs);
    }
    memory.store(vcam::CameraHeaderField::RotationQuarterTurns, 0);
}

void benchLatency(int samplesWanted) {
    constexpr int kW = 640;
    constexpr int kH = 480;
    vcam::closeWriter();
    const pid_t child = fork();
    if (child == 0) {
        std::vector<std::uint8_t> frame(kW * kH * 3 / 2, 128);
        vcam::setOutputFormat(kW, kH, 1);
        for (;;) {
            const double stamp = nowNs(CLOCK_MONOTONIC);
            std::memcpy(frame.data(), &stamp, sizeof stamp);
            vcam::sendFrameNv12(frame.data(), kW, kH, kW);
            usleep(16000);
        }
    }
    Pin pin = createPin();
    const auto type = vcam::VCamStream::buildMediaType(kW, kH, 10000, false, false);
    pin.stream->setMediaType(&type);
    pin.stream->onThreadCreate();
    ComPtr<dshow::MemoryAllocator> allocator(dshow::MemoryAllocator::create());
    dshow::AllocatorProperties actual;
    allocator->setProperties({1, static_cast<std::int32_t>(type.lSampleSize), 1, 0}, &actual);
    allocator->commit();
    ComPtr<dshow::IMediaSample> sample;
    allocator->getBuffer(sample.put());
    std::vector<double> latenciesUs;
    double lastStamp = 0;
    const double deadline = nowNs(CLOCK_MONOTONIC) + 30e9;
    while (static_cast<int>(latenciesUs.size()) < samplesWanted &&
           nowNs(CLOCK_MONOTONIC) < deadline) {
        pin.stream->fillBuffer(sample.get());
        const double now = nowNs(CLOCK_MONOTONIC);
        std::uint8_t* data = nullptr;
        sample->getPointer(&data);
        double stamp = 0;
        std::memcpy(&stamp, data, sizeof stamp);
        if (stamp > lastStamp && stamp < now) {
            latenciesUs.push_back((now - stamp) / 1000.0);
            lastStamp = stamp;
        }
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (latenciesUs.empty()) {
        std::printf("publish-to-sample latency: no samples\n");
        return;
    }
    std::sort(latenciesUs.begin(), latenciesUs.end());
    const auto at = [&](double q) {
        return latenciesUs[std::min(
            latenciesUs.size() - 1,
            static_cast<std::size_t>(q * static_cast<double>(latenciesUs.size())))];
    };
    std::printf(
        "publish-to-sample latency across processes (%zu frames, 640x480): p50 %.0f us, "
        "p99 %.0f us\n",
        latenciesUs.size(), at(0.5), at(0.99));
}

}  // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const std::string ns = "vcambench" + std::to_string(getpid());
    setenv("OZRA_IPC_NAMESPACE", ns.c_str(), 1);
    char dir[] = "/tmp/ozra-vcambench-XXXXXX";
    if (mkdtemp(dir) != nullptr) {
        setenv("OZRA_REGISTRY_DIR", dir, 1);
    }
    benchPublish(iterations);
    benchFill(iterations);
    benchLatency(200);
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
