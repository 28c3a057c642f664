#include "platform/portdriver/SystemThread.h"

#include <pthread.h>

#include "platform/thread/ThreadPriority.h"

namespace platform::portdriver {

SystemThread::~SystemThread() {
    join();
}

bool SystemThread::start(const std::string& name, std::function<void()> body) {
    if (thread_.joinable()) {
        return false;
    }
    thread_ = std::thread([name, body = std::move(body)] {
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        // The driver's threads move sound against a real-time consumer:
        // this platform's audio level where the system allows it.
        platform::thread::setCurrentThreadPriority(platform::thread::ThreadPriority::AudioCritical,
                                                   "driver system thread");
        body();
    });
    return true;
}

void SystemThread::join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        thread_.join();
    }
}

}  // namespace platform::portdriver
