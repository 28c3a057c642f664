/*
 * Keeps a playback position running without a timer: a set stores the position minus the monotonic
 * time, and a read adds the present time back. The read first compares the serial stored by the
 * set with the queue's present one and answers NaN when they differ.
 */
#include "localmedia/player/LocalMediaClock.h"

#include <cmath>
#include <limits>

extern "C" {
#include <libavutil/time.h>
}

namespace localmedia {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

double nowSeconds() {
    return static_cast<double>(av_gettime_relative()) / 1000000.0;
}

std::int64_t nowMicroseconds() {
    return av_gettime_relative();
}

void LocalMediaClock::init(const std::atomic<int>* queueSerial) {
    paused_.store(false);
    std::lock_guard<std::mutex> lock(mutex_);
    queueSerial_ = queueSerial;
    pts_ = kNaN;
    lastUpdated_ = nowSeconds();
    ptsDrift_ = kNaN;
    // Queue serials count up from 0, so -1 matches none and the clock reads NaN until the first
    // set.
    serial_ = -1;
}

double LocalMediaClock::get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queueSerial_ == nullptr || serial_ != queueSerial_->load()) {
        return kNaN;
    }
    // A paused clock repeats the position last set, not the one reached when the pause began.
    if (paused_.load()) {
        return pts_;
    }
    // The speed is always 1.0: the position is the drift plus now.
    return ptsDrift_ + nowSeconds();
}

void LocalMediaClock::setAt(double pts, int serial, double time) {
    std::lock_guard<std::mutex> lock(mutex_);
    pts_ = pts;
    lastUpdated_ = time;
    // Position 10.0 set at time 100.0 gives a drift of -90.0; a read at 102.5 then returns 12.5.
    ptsDrift_ = pts - time;
    serial_ = serial;
}

void LocalMediaClock::set(double pts, int serial) {
    setAt(pts, serial, nowSeconds());
}

int LocalMediaClock::serial() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return serial_;
}

double LocalMediaClock::lastUpdated() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastUpdated_;
}

}  // namespace localmedia
