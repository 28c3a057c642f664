#pragma once

#include <functional>
#include <string>
#include <thread>

// A kernel system thread (PsCreateSystemThread): runs at PASSIVE level with
// a name; join() waits for it to end (ZwWaitForSingleObject on its handle).
//
// Threads: owns the one thread it starts; start(), join() and the destructor
// (which joins) belong to the owner's thread, never to the started one.
namespace platform::portdriver {

class SystemThread {
public:
    SystemThread() = default;
    ~SystemThread();  // joins
    SystemThread(const SystemThread&) = delete;
    SystemThread& operator=(const SystemThread&) = delete;

    // Name at most 15 characters. False when a thread already runs.
    bool start(const std::string& name, std::function<void()> body);
    bool running() const { return thread_.joinable(); }
    void join();

private:
    std::thread thread_;
};

}  // namespace platform::portdriver
