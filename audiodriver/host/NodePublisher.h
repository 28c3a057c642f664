#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "audiodriver/host/AudioHost.h"

// The virtual audio device in the system's sound device list: the
// microphone endpoint as a PipeWire "Audio/Source" node fed from the
// microphone's capture stream, and the speaker endpoint as an "Audio/Sink"
// node that renders into nothing, both described by the device's name
// (followed when it is renamed). The nodes come back by themselves when the
// PipeWire daemon restarts.
//
// Threads: run() on the calling thread until requestStop() (from any
// thread, e.g. a signal thread); the capture and the registry watch on
// threads of their own.
namespace audiodriver::host {

class NodePublisher {
public:
    explicit NodePublisher(AudioHost& host) : host_(host) {}

    // 0 when stopped, 2 when the capture stream could not be opened.
    int run();
    void requestStop();

private:
    AudioHost& host_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_:
    bool lost_ = false;
    bool renamed_ = false;
    void* watch_ = nullptr;  // the registry watch while run() runs
};

}  // namespace audiodriver::host
