#pragma once

#include <string>

namespace platform {

enum class InstanceLockResult {
    Failed = 0,  // the lock file cannot be created or locked
    Acquired,
    AlreadyHeld,  // another holder (any process of this user) owns the name
};

// A named per-user single-instance lock: an exclusive flock on
// <private pipe folder>/<name>.lock. Released when the object is destroyed or
// when its process ends in any way, so a crashed holder leaves nothing behind.
// The lock file itself stays (an unlocked file means "free").
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    InstanceLock(InstanceLock&&) = delete;
    InstanceLock& operator=(InstanceLock&&) = delete;

    InstanceLockResult tryAcquire(const std::string& name);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace platform
