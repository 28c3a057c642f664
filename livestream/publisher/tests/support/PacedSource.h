#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "livestream/encoders/common/EncodedPacketSignal.h"

// The queue side of a stand-in live-stream encoder: a pacing thread makes
// records on a real-time schedule and queues them with consecutive
// sequence numbers (at most 300; the oldest go), and the publisher reads
// them with the encoders' waitForPacket() contract, and like the encoders it
// rings the shared EncodedPacketSignal on every record and on stop. Used by
// the publisher's tests and benchmarks.
//
// Threads: start() and stop() on the owner's thread; the queries and waits
// on any thread; owns the pacing thread.
namespace livestream::testing {

template <typename Record>
class PacedSource {
public:
    // Fills the record for step `index` and says when it is due, counted
    // from start(); false ends the source's output (it keeps running).
    using Maker =
        std::function<bool(std::int64_t index, Record& record, std::chrono::microseconds* due)>;

    ~PacedSource() { stop(); }

    void start(Maker make) {
        stop();
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = true;
        quit_ = false;
        finished_ = false;
        nextSequence_ = 1;
        queue_.clear();
        thread_ = std::thread([this, make = std::move(make)] { run(make); });
    }
    // Halts: isRunning() false from now on.
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            running_ = false;
            quit_ = true;
        }
        ready_.notify_all();
        EncodedPacketSignal::instance().notify();
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    // Waits until the maker has ended the output (or the source halted).
    void waitFinished() {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return finished_ || quit_; });
    }

    bool isRunning() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return running_;
    }
    std::uint64_t lastPacketSequence() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return nextSequence_ - 1;
    }
    // The next record's sequence jumps by `count`.
    void skipSequences(std::uint64_t count) {
        std::lock_guard<std::mutex> lock(mutex_);
        nextSequence_ += count;
    }
    bool waitForPacket(std::uint64_t afterSequence, std::shared_ptr<Record>* out,
                       std::int64_t timeoutMs) {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto found = [&]() -> std::shared_ptr<Record> {
            for (const auto& record : queue_) {
                if (record->sequence > afterSequence) {
                    return record;
                }
            }
            return nullptr;
        };
        // As the encoders' queues: a time-out of 0 or less is one look.
        if (timeoutMs > 0) {
            ready_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return !running_ || found() != nullptr; });
        }
        if (auto record = found()) {
            *out = record;
            return true;
        }
        return false;
    }

private:
    void run(const Maker& make) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> lock(mutex_);
        for (std::int64_t index = 0;; ++index) {
            auto record = std::make_shared<Record>();
            std::chrono::microseconds due{0};
            lock.unlock();
            const bool more = make(index, *record, &due);
            lock.lock();
            if (!more) {
                break;
            }
            if (ready_.wait_until(lock, start + due, [this] { return quit_; })) {
                return;
            }
            record->sequence = nextSequence_++;
            queue_.push_back(std::move(record));
            if (queue_.size() > 300) {
                queue_.erase(queue_.begin());
            }
            ready_.notify_all();
            EncodedPacketSignal::instance().notify();
        }
        finished_ = true;
        ready_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::thread thread_;
    // Guarded by mutex_:
    bool running_ = false;
    bool quit_ = false;
    bool finished_ = false;
    std::uint64_t nextSequence_ = 1;
    std::vector<std::shared_ptr<Record>> queue_;
};

}  // namespace livestream::testing
