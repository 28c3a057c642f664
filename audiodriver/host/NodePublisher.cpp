/*
 * Keeps a virtual microphone and speaker listed in PipeWire and feeds the microphone from the
 * host's capture stream. run() starts a capture thread and a registry watcher, then loops on the
 * calling thread: connect, publish both nodes, wait for a stop, a lost connection or a registry
 * change. Two locks tie the threads together: mutex_ guards the flags behind changed_, and a mutex
 * local to run() guards the pointer to the live microphone node. A lost connection drops both
 * nodes and starts the next round, while the capture goes on across rounds.
 */
#include "audiodriver/host/NodePublisher.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "audiodriver/host/EndpointRegistry.h"
#include "platform/pipewire/AudioSinkNode.h"
#include "platform/pipewire/AudioSourceNode.h"
#include "platform/pipewire/PipeWireConnection.h"
#include "platform/registry/RegistryWatch.h"
#include "platform/thread/ThreadPriority.h"

namespace audiodriver::host {

namespace pw = platform::pipewire;

namespace {

constexpr const char* kMicrophoneNode = "morvane_microphone";
constexpr const char* kSpeakerNode = "morvane_speaker";
// Sound kept ahead of the graph at first (the graph takes 20 ms per
// cycle; the capture stream delivers 10 ms packets); the node adds to it
// after a gap, when the machine held the capture stream or the graph up
// for longer.
constexpr int kLatencyMs = 60;
// The capture stream's cyclic buffer: 200 ms, so a capture thread that a
// loaded machine holds up for a while loses nothing.
constexpr std::uint32_t kCapturePackets = 20;

void say(const std::string& line) {
    std::fprintf(stderr, "morvane_audio_host: %s\n", line.c_str());
    std::fflush(stderr);
}

// The name the system shows for the virtual audio device.
std::string deviceName() {
    // Read from the registry on every call, so that run() sees a new name after a change.
    const std::string name =
        EndpointRegistry(platform::RegistryStore::fromEnvironment()).deviceName();
    return name.empty() ? std::string("Teskar Audio Driver") : name;
}

}  // namespace

// stop_ is set before mutex_ is taken. A waiter that still saw it false under the lock is asleep
// by the time the lock is free, so the notify reaches it.
void NodePublisher::requestStop() {
    stop_ = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (watch_ != nullptr) {
            static_cast<platform::RegistryWatch*>(watch_)->wake();
        }
    }
    changed_.notify_all();
}

int NodePublisher::run() {
    StreamFormat format;
    parseFormat("48k16", &format);
    const pw::AudioFormat nodeFormat{format.sampleRate, 2};

    // The microphone node of the moment (none while reconnecting); the
    // capture thread writes into it.
    std::mutex nodeMutex;
    // Points into the current round's source node, which the round owns. Use it only under
    // nodeMutex, or the node could be destroyed during a write.
    pw::AudioSourceNode* microphone = nullptr;
    std::uint64_t silentFrames = 0;  // of nodes gone before, under nodeMutex
    std::atomic<std::uint64_t> capturedFrames{0};
    const auto started = std::chrono::steady_clock::now();
    std::string captureError;
    std::atomic<bool> captureFailed{false};
    std::thread capture([&] {
        // Sound is lost when this thread comes late: it runs as an audio
        // thread where the system allows it.
        platform::thread::setCurrentThreadPriority(platform::thread::ThreadPriority::AudioCritical,
                                                   "mic-capture");
        const bool opened = host_.capture(
            format,
            [&](const std::uint8_t* bytes, std::uint32_t count) {
                // A frame is 4 bytes, two 16-bit samples: a 10 ms packet of 1920 bytes counts as
                // 480 frames. Packets that arrive while no node exists are counted too, then
                // dropped.
                capturedFrames += count / 4;
                std::lock_guard<std::mutex> lock(nodeMutex);
                if (microphone != nullptr) {
                    microphone->write(reinterpret_cast<const std::int16_t*>(bytes), count / 4);
                }
                return true;
            },
            stop_, &captureError, {}, kCapturePackets);
        // Without a capture stream the nodes have no purpose, so the main loop is ended as well.
        // captureError is read only after the join and needs no lock.
        if (!opened) {
            captureFailed = true;
            requestStop();
        }
    });

    platform::RegistryWatch watch(platform::RegistryStore::fromEnvironment());
    {
        std::lock_guard<std::mutex> lock(mutex_);
        watch_ = &watch;
    }
    // A stop requested before watch_ was set had nothing to wake, and the watcher could then sleep
    // for up to an hour.
    if (stop_) {
        watch.wake();
    }
    std::thread watcher([&] {
        while (!stop_) {
            if (watch.wait(std::chrono::hours(1))) {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    // Set for whatever change the watch reports; the main loop compares names to
                    // find out whether it was a rename.
                    renamed_ = true;
                }
                changed_.notify_all();
            }
        }
    });

    bool announcedWait = false;
    while (!stop_) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Cleared before the connection opens: clearing it later could wipe out a loss
            // reported while the nodes are being published.
            lost_ = false;
        }
        int error = 0;
        auto connection = pw::Connection::open(
            "morvane_audio_host",
            [this] {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    lost_ = true;
                }
                changed_.notify_all();
            },
            &error);
        if (!connection) {
            if (!announcedWait) {
                say("waiting for the PipeWire daemon");
                announcedWait = true;
            }
            std::unique_lock<std::mutex> lock(mutex_);
            // Tries again every 200 ms; a stop ends the pause early.
            changed_.wait_for(lock, std::chrono::milliseconds(200), [&] { return stop_.load(); });
            continue;
        }
        announcedWait = false;
        std::string name = deviceName();
        auto source = pw::AudioSourceNode::publish(*connection, kMicrophoneNode, name, nodeFormat,
                                                   kLatencyMs, &error);
        std::unique_ptr<pw::AudioSinkNode> sink;
        if (source) {
            sink = pw::AudioSinkNode::publish(*connection, kSpeakerNode, name, nodeFormat, &error);
        }
        // Both nodes or none: continue destroys a source published without its sink, along with
        // the connection, and the next round starts afresh.
        if (!source || !sink) {
            say("the sound nodes were refused: error " + std::to_string(error));
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait_for(lock, std::chrono::seconds(1), [&] { return stop_.load() || lost_; });
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(nodeMutex);
            microphone = source.get();
        }
        say("sound nodes \"" + name + "\" published");
        for (;;) {
            bool renamed = false;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [&] { return stop_.load() || lost_ || renamed_; });
                if (stop_ || lost_) {
                    break;
                }
                // Takes and clears the flag under the lock, so a change that arrives during the
                // rename below sets it again and causes another pass.
                std::swap(renamed, renamed_);
            }
            const std::string now = deviceName();
            if (!renamed || now == name) {
                continue;
            }
            int result = source->rename(now);
            if (result == 0) {
                result = sink->rename(now);
                if (result != 0) {
                    // The two keep one name.
                    source->rename(name);
                }
            }
            if (result == 0) {
                say("sound nodes renamed \"" + now + "\"");
                // Updated only when both nodes took the name. After a refusal the names still
                // differ, so the next registry change tries again.
                name = now;
            } else {
                say("sound nodes rename to \"" + now + "\" refused (" + std::strerror(result) +
                    "); still listed as \"" + name + "\"");
            }
        }
        {
            std::lock_guard<std::mutex> lock(nodeMutex);
            // Must come before the source is destroyed at the end of this round. Once the lock is
            // released, the capture thread can no longer reach the node.
            microphone = nullptr;
            silentFrames += source->silentFrames();
        }
        if (connection->lost()) {
            say("the PipeWire daemon went away");
        }
    }
    watch.wake();
    // Both threads use locals of run(), so they are joined before those go out of scope. watch_ is
    // cleared only afterwards, under the lock, so that a late requestStop() finds null and not a
    // destroyed watch.
    watcher.join();
    capture.join();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        watch_ = nullptr;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Frames over sample rate give seconds: 480000 frames at 48 kHz print as 10.00 s.
    char summary[160];
    std::snprintf(summary, sizeof summary,
                  "microphone: %.2f s of sound captured in %.2f s, %.2f s of silence given",
                  static_cast<double>(capturedFrames.load()) / format.sampleRate, seconds,
                  static_cast<double>(silentFrames) / format.sampleRate);
    say(summary);
    if (captureFailed) {
        say(captureError);
        return 2;
    }
    return 0;
}

}  // namespace audiodriver::host
