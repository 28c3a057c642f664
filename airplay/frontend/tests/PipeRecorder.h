/*
 * Listens on the pipe kDnssdPipeName from a background thread and keeps what each client
 * connection sent as one string. A test constructs the recorder, calls start, lets clients connect
 * and collects the strings with take. The constructor points XDG_RUNTIME_DIR at a fresh directory,
 * so it has to run before the tested code looks that variable up.
 */
#pragma once

// A stand-in responder on the registration pipe that records every line, in
// a runtime folder private to the test process (set as XDG_RUNTIME_DIR).

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "airplay/frontend/DnssdRegistration.h"
#include "platform/pipe/PipeServer.h"

namespace airplay::testing {

class PipeRecorder {
public:
    PipeRecorder() {
        char dir[] = "/tmp/regtest-XXXXXX";
        if (mkdtemp(dir) != nullptr) {
            dir_ = dir;
            setenv("XDG_RUNTIME_DIR", dir, 1);
        }
    }
    ~PipeRecorder() {
        stop();
        std::filesystem::remove_all(dir_);
    }
    bool start() {
        if (server_.listen(kDnssdPipeName) != platform::PipeServerError::None) {
            return false;
        }
        thread_ = std::thread([this] {
            while (!stopping_) {
                platform::PipeConnection c = server_.accept();
                if (!c.isOpen()) {
                    continue;
                }
                std::string bytes;
                char buf[4096];
                long n;
                while ((n = c.readSome(buf, sizeof(buf))) > 0) {
                    bytes.append(buf, static_cast<std::size_t>(n));
                }
                std::lock_guard lock(mutex_);
                received_.push_back(bytes);
            }
        });
        return true;
    }
    // The flag is set before wake, so an accept that returns with a closed connection leads back
    // to a loop test that fails. The server is closed after the join because the thread uses it
    // until then.
    void stop() {
        stopping_ = true;
        server_.wake();
        if (thread_.joinable()) {
            thread_.join();
        }
        server_.close();
    }
    // Waits until `count` connections were read.
    std::vector<std::string> take(std::size_t count) {
        // Polls 500 times at 10 ms, about 5 seconds. Success empties received_ and may return more
        // than count; after a time-out the caller gets a copy and the entries stay for the next
        // call.
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard lock(mutex_);
                if (received_.size() >= count) {
                    std::vector<std::string> out;
                    out.swap(received_);
                    return out;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    std::string dir_;
    platform::PipeServer server_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<std::string> received_;
};

}  // namespace airplay::testing
