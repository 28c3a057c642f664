// cameranode_bench [rounds] [fill|latency]
//
// The camera node's frame path against plain peers, in interleaved rounds
// (median of the rounds), printed as ratios, with a private PipeWire
// session and a real client (gst-launch-1.0 pipewiresrc):
// 1. Camera section -> PipeWire buffer per 1080 x 1920 NV12 frame: the
//    filter's FillBuffer into a sample that is the node's buffer, through
//    the node's allocator, handed to the client (thread CPU time), against
//    one memcpy of the frame paced like FillBuffer.
// 2. Section write -> client buffer latency (p50 / p99): a child process
//    publishes 640 x 480 frames stamped with the monotonic clock every
//    16 ms through the camera library; the camera node host (its own
//    process) reads the camera and a gst-launch-1.0 client writes each
//    buffer to a pipe this process reads the stamps from (the time taken
//    when the first bytes of a frame come: the client then has the
//    buffer; what the pipe takes for the rest is not the camera's). The
//    peer is the
//    smallest hand-over between two processes: a shared mapping and an
//    eventfd. The goal is a p50 under one frame interval at 60 fps.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "bench/support/Interleaved.h"
#include "bench/support/Pacing.h"
#include "platform/dshow/MemoryAllocator.h"
#include "platform/pipewire/PipeWireConnection.h"
#include "platform/pipewire/VideoSourceNode.h"
#include "platform/pipewire/tests/PipeWireFixture.h"
#include "vcam/CameraSections.h"
#include "vcam/CameraWriter.h"
#include "vcam/VCam.h"
#include "vcam/VCamStream.h"
#include "vcam/nodehost/NodeAllocator.h"

namespace {

namespace com = platform::com;
namespace dshow = platform::dshow;
namespace pw = platform::pipewire;
using com::ComPtr;
using platform::testing::PipeWireSession;

constexpr int kCallsPerRound = 20;

double nowNs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

std::string binFolder() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return ".";
    }
    path[n] = '\0';
    return std::filesystem::path(path).parent_path().string();
}

// A client process reading a node; its standard output when `toPipe`.
struct Client {
    pid_t pid = 0;
    int out = -1;
};

Client startClient(const std::string& target, bool toPipe) {
    int fds[2] = {-1, -1};
    if (toPipe && pipe(fds) != 0) {
        return {};
    }
    if (toPipe) {
        // Room for a whole frame: the client writes it in one go.
        fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    }
    const pid_t pid = fork();
    if (pid == 0) {
        if (toPipe) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
        }
        const std::string sink = toPipe ? "fdsink fd=1 sync=false" : "fakesink sync=false";
        execlp("sh", "sh", "-c",
               ("exec gst-launch-1.0 -q pipewiresrc target-object=" + target +
                " ! video/x-raw,format=NV12 ! " + sink + " 2>/dev/null")
                   .c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    if (toPipe) {
        close(fds[1]);
    }
    return {pid, toPipe ? fds[0] : -1};
}

void stopProcess(pid_t pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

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

void benchFill(int rounds) {
    constexpr int kW = 1080;
    constexpr int kH = 1920;
    std::vector<std::uint8_t> frame(kW * kH * 3 / 2, 90);
    vcam::setOutputFormat(kW, kH, 1);
    vcam::sendFrameNv12(frame.data(), kW, kH, kW);

    int error = 0;
    auto connection = pw::Connection::open("cameranode_bench", {}, &error);
    if (!connection) {
        std::printf("section -> PipeWire buffer: no connection (error %d)\n", error);
        return;
    }
    std::atomic<bool> streaming{false};
    auto node = pw::VideoSourceNode::publish(
        *connection, "bench_camera", "Bench Camera",
        pw::VideoOffer{{pw::PixelFormat::Nv12}, kW, kH, 30},
        [&](bool on, const pw::VideoFormat&) { streaming = on; }, &error);
    if (!node) {
        std::printf("section -> PipeWire buffer: node refused (error %d)\n", error);
        return;
    }
    const Client client = startClient("bench_camera", false);
    for (int i = 0; i < 1000 && !streaming; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!streaming) {
        std::printf("section -> PipeWire buffer: the client did not stream\n");
        stopProcess(client.pid);
        return;
    }

    com::HResult hr = com::kOk;
    ComPtr<dshow::IBaseFilter> filter(
        static_cast<dshow::IBaseFilter*>(vcam::VCam::createInstance(nullptr, &hr)));
    ComPtr<dshow::IPin> pinObject;
    filter->pinAt(0, pinObject.put());
    auto* stream = dynamic_cast<vcam::VCamStream*>(pinObject.get());
    const auto type = vcam::VCamStream::buildMediaType(kW, kH, 10000, false, false);
    stream->setMediaType(&type);
    ComPtr<vcam::nodehost::NodeAllocator> allocator(vcam::nodehost::NodeAllocator::create(*node));
    dshow::AllocatorProperties actual;
    allocator->setProperties({1, static_cast<std::int32_t>(type.lSampleSize), 1, 0}, &actual);
    allocator->commit();
    const vcam::CameraSharedMemory memory = *vcam::CameraSections::writerSide().memory();
    std::vector<std::uint8_t> out(frame.size());
    // The node's buffers in the order ours filled them.
    std::vector<std::uint8_t*> filled;

    bench::Contender ours{"section -> PipeWire buffer",
                          [&] {
                              return roundUs(CLOCK_THREAD_CPUTIME_ID, [&] {
                                  memory.increment(vcam::CameraHeaderField::FrameSequence);
                                  ComPtr<dshow::IMediaSample> sample;
                                  if (com::failed(allocator->getBuffer(sample.put()))) {
                                      return;
                                  }
                                  stream->fillBuffer(sample.get());
                                  std::uint8_t* data = nullptr;
                                  sample->getPointer(&data);
                                  allocator->deliver(data, sample->getActualDataLength());
                                  filled.push_back(data);
                              });
                          },
                          {}};
    // Paced like FillBuffer (its 1 ms step here), so the copy starts from
    // the same caches as ours after its sleep.
    bench::Pacing peerPacing(1);
    bench::Contender peer{"1 memcpy of the frame",
                          [&] {
                              return roundUs(CLOCK_THREAD_CPUTIME_ID, [&] {
                                  peerPacing.wait();
                                  std::memcpy(out.data(), frame.data(), frame.size());
                              });
                          },
                          {}};
    // The same copy from the section into the node's buffers, in the order
    // ours filled them (it writes the bytes ours wrote there): a stream
    // hands out a buffer other than the last one (a client gives one back
    // at the next cycle), so the picture goes to memory the last frame did
    // not warm.
    std::size_t nextFilled = 0;
    bench::Pacing poolPacing(1);
    bench::Contender poolCopy{"1 memcpy of the frame into the node's buffers",
                              [&] {
                                  return roundUs(CLOCK_THREAD_CPUTIME_ID, [&] {
                                      poolPacing.wait();
                                      if (filled.empty()) {
                                          return;
                                      }
                                      std::uint8_t* to = filled[nextFilled++ % filled.size()];
                                      std::memcpy(to, memory.slotA(), frame.size());
                                  });
                              },
                              {}};
    // The same filling into a sample of plain memory: what the PipeWire
    // side adds to the filter's own work.
    ComPtr<dshow::MemoryAllocator> plain(dshow::MemoryAllocator::create());
    plain->setProperties({1, static_cast<std::int32_t>(type.lSampleSize), 1, 0}, &actual);
    plain->commit();
    ComPtr<dshow::IMediaSample> plainSample;
    plain->getBuffer(plainSample.put());
    bench::Contender plainFill{"FillBuffer into plain memory",
                               [&] {
                                   return roundUs(CLOCK_THREAD_CPUTIME_ID, [&] {
                                       memory.increment(vcam::CameraHeaderField::FrameSequence);
                                       stream->fillBuffer(plainSample.get());
                                   });
                               },
                               {}};
    // Ours first: the node's buffers are known after its first round.
    ours.figures.push_back(ours.round());
    bench::runInterleaved({&ours, &peer, &poolCopy, &plainFill}, rounds);
    bench::printRatio("camera section -> PipeWire buffer, NV12 1080x1920 (CPU)", ours.median(),
                      peer.name, peer.median(), "us");
    bench::printRatio("camera section -> PipeWire buffer, NV12 1080x1920 (CPU)", ours.median(),
                      poolCopy.name, poolCopy.median(), "us");
    bench::printRatio("camera section -> PipeWire buffer, NV12 1080x1920 (CPU)", ours.median(),
                      plainFill.name, plainFill.median(), "us");
    allocator->decommit();
    stopProcess(client.pid);
    node.reset();
}

constexpr int kLatencyW = 640;
constexpr int kLatencyH = 480;
constexpr int kSamplesPerRound = 40;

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

// Records the time from the stamp in `data` to `arrived` (monotonic ns).
void latencyOf(const std::uint8_t* data, double arrived, double* lastStamp,
               std::vector<double>& out) {
    double stamp = 0;
    std::memcpy(&stamp, data, sizeof stamp);
    if (stamp > *lastStamp && stamp < arrived) {
        out.push_back((arrived - stamp) / 1000.0);
        *lastStamp = stamp;
    }
}

void latencyOf(const std::uint8_t* data, double* lastStamp, std::vector<double>& out) {
    latencyOf(data, nowNs(CLOCK_MONOTONIC), lastStamp, out);
}

// Reads one frame of `count` bytes; *firstBytes is when its first bytes
// came (the client had the buffer in hand then; the rest is the pipe).
bool readFrame(int fd, std::uint8_t* into, std::size_t count, int timeoutMs, double* firstBytes) {
    std::size_t got = 0;
    while (got < count) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) {
            return false;
        }
        const ssize_t n = read(fd, into + got, count - got);
        if (n <= 0) {
            return false;
        }
        if (got == 0) {
            *firstBytes = nowNs(CLOCK_MONOTONIC);
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

void benchLatency(int rounds) {
    // The camera filter registered for the node host, at 60 fps.
    const std::string bin = binFolder();
    if (std::system((bin + "/regsvr32 /s " + bin + "/libMorvane.so").c_str()) != 0) {
        std::printf("section write -> client buffer latency: registration failed\n");
        return;
    }
    vcam::setOutputFormat(kLatencyW, kLatencyH, 1);
    vcam::CameraSections::writerSide().memory()->store(vcam::CameraHeaderField::OutputFps, 60);
    // The section (and the size and rate just set) lasts while this process
    // holds a view of it: the host and the publishers open it after the
    // writer side here has closed.
    vcam::CameraSections::readerSide().openReader();
    vcam::closeWriter();
    const pid_t host = fork();
    if (host == 0) {
        execl((bin + "/morvane_camera_node").c_str(), "morvane_camera_node",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    if (!PipeWireSession::waitForOutput("pw-cli ls Node", "morvane_camera", 10000)) {
        std::printf("section write -> client buffer latency: no camera node\n");
        stopProcess(host);
        return;
    }
    const std::size_t frameBytes = kLatencyW * kLatencyH * 3 / 2;
    std::vector<std::uint8_t> received(frameBytes);
    std::vector<double> ourLatencies;
    std::vector<double> peerLatencies;
    bench::Contender ours{
        "camera node",
        [&] {
            const Client client = startClient("morvane_camera", true);
            const double roundStart = nowNs(CLOCK_MONOTONIC);
            const pid_t child = startPublisher([](const std::vector<std::uint8_t>& frame) {
                vcam::sendFrameNv12(frame.data(), kLatencyW, kLatencyH, kLatencyW);
            });
            std::vector<double> round;
            double lastStamp = roundStart;
            const double deadline = nowNs(CLOCK_MONOTONIC) + 20e9;
            double arrived = 0;
            while (static_cast<int>(round.size()) < kSamplesPerRound &&
                   nowNs(CLOCK_MONOTONIC) < deadline &&
                   readFrame(client.out, received.data(), frameBytes, 5000, &arrived)) {
                latencyOf(received.data(), arrived, &lastStamp, round);
            }
            stopProcess(child);
            stopProcess(client.pid);
            close(client.out);
            ourLatencies.insert(ourLatencies.end(), round.begin(), round.end());
            return bench::median(round);
        },
        {}};
    void* mapping =
        mmap(nullptr, frameBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    const int wake = eventfd(0, EFD_CLOEXEC);
    if (mapping == MAP_FAILED || wake < 0) {
        std::printf("section write -> client buffer latency: no shared mapping or eventfd\n");
        stopProcess(host);
        return;
    }
    auto* shared = static_cast<std::uint8_t*>(mapping);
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
                              stopProcess(child);
                              peerLatencies.insert(peerLatencies.end(), round.begin(), round.end());
                              return bench::median(round);
                          },
                          {}};
    bench::runInterleaved({&ours, &peer}, rounds);
    munmap(mapping, frameBytes);
    close(wake);
    stopProcess(host);
    if (ourLatencies.empty()) {
        std::printf(
            "section write -> client buffer latency: no stamped frame reached the "
            "client\n");
        return;
    }
    const double p50 = bench::percentile(ourLatencies, 0.5);
    bench::printRatio("section write -> client buffer latency, 640x480, p50", p50, peer.name,
                      bench::percentile(peerLatencies, 0.5), "us");
    bench::printRatio("section write -> client buffer latency, 640x480, p99",
                      bench::percentile(ourLatencies, 0.99), peer.name,
                      bench::percentile(peerLatencies, 0.99), "us");
    std::printf("p50 against one frame interval at 60 fps (16667 us): %s\n",
                p50 < 16667 ? "under" : "over");
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string ns = "cameranodebench" + std::to_string(getpid());
    setenv("OZRA_IPC_NAMESPACE", ns.c_str(), 1);
    char dir[] = "/tmp/ozra-cameranodebench-XXXXXX";
    if (mkdtemp(dir) != nullptr) {
        setenv("OZRA_REGISTRY_DIR", dir, 1);
    }
    {
        PipeWireSession session;
        if (!session.start()) {
            std::printf("cameranode_bench: no PipeWire session: %s\n", session.why().c_str());
            return 1;
        }
        std::printf("cameranode_bench: median of %d interleaved rounds\n", rounds);
        const std::string only = argc > 2 ? argv[2] : "";
        if (only.empty() || only == "fill") {
            benchFill(rounds);
        }
        if (only.empty() || only == "latency") {
            benchLatency(rounds);
        }
        vcam::closeWriter();
        vcam::CameraSections::readerSide().close();
    }
    std::filesystem::remove_all(dir);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ec)) {
        if (entry.path().filename().string().find(ns) != std::string::npos) {
            std::filesystem::remove(entry.path(), ec);
        }
    }
    return 0;
}
