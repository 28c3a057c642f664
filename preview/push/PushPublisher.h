#pragma once

#include <cstdint>
#include <functional>
#include <string>

// What the preview window's push control needs of the RTMP publisher: the
// one publisher of the process, shared by the five sources, its start per
// source, its stop and its last failure. The state callback is called for
// every state change (0 Idle, 1 Connecting, 2 Publishing, 3 Reconnecting,
// 4 Stopping, 5 Failed) with an English detail, from the publisher's
// thread and, inside start and stop, from the caller's.
//
// The program installs the adapter of its publisher at start-up; until one
// is installed every start fails with "RTMP publisher is not available".
//
// Threads: start, stop and lastError on the GUI thread.
namespace preview {

class PushPublisher {
public:
    using StateCallback = std::function<void(int state, const std::string& detail)>;

    virtual ~PushPublisher() = default;
    virtual bool startLocalMedia(const std::string& serverUrl, const std::string& streamKey,
                                 StateCallback callback) = 0;
    // `castSource` 0 Android Wi-Fi, 1 Android cable, 2 Apple Wi-Fi, 3 Apple
    // cable; `requestId` is not 0.
    virtual bool startDevice(int castSource, const std::string& serverUrl,
                             const std::string& streamKey, std::uint64_t requestId,
                             StateCallback callback) = 0;
    // Ends a run (reporting Stopping) and wipes the stored address and key;
    // returns at once when nothing runs.
    virtual void stop() = 0;
    virtual std::string lastError() const = 0;
};

// The installed publisher, else the stand-in that refuses every start.
PushPublisher& pushPublisher();
// Installs `publisher` for the process (the caller keeps it alive); null
// restores the stand-in. GUI thread.
void installPushPublisher(PushPublisher* publisher);

}  // namespace preview
