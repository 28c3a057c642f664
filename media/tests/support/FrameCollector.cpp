/*
 * Takes published pictures out of the frame exchange and turns them into records that a test can
 * query from another thread. A notice enters through the Qt slot or the sink call, and both lead
 * to the same swap and copy. Tests poll the records through waitFor(), which also runs the calling
 * thread's events; without that, calls queued to that thread would not arrive while it waits.
 */
#include "media/tests/support/FrameCollector.h"

#include <cstring>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "media/frames/FrameExchange.h"
#include "media/tests/support/FrameIndexPattern.h"

namespace media::testing {

FrameCollector::FrameCollector(bool keepBytes) : keepBytes_(keepBytes) {
}

void FrameCollector::applyDecoderGeometry(const SourceGeometry& geometry, bool, bool) {
    std::lock_guard<std::mutex> lock(mutex_);
    geometry_ = geometry;
    geometryCount_.fetch_add(1);
}

void FrameCollector::requestWindowSize(int, int) {
}

void FrameCollector::onAppleFrame(int, int) {
    takePublishedFrame();
}

void FrameCollector::takePublishedFrame() {
    CollectedFrame frame;
    {
        // The guard covers only this block, so the exchange is already released when mutex_ is
        // taken and the two locks are not nested.
        FrameDataGuard guard;
        Nv12FrameExchange& exchange = frameExchange();
        const int w = exchange.frameWidth;
        const int h = exchange.frameHeight;
        std::swap(exchange.pendingBuffer, exchange.displayedBuffer);
        const std::uint8_t* data = exchange.displayedBuffer;
        if (data != nullptr && w > 0 && h > 0) {
            frame.width = w;
            frame.height = h;
            frame.index = readFrameIndex(data, w, h, w);
            if (keepBytes_) {
                frame.nv12.assign(data, data + static_cast<std::size_t>(w) * h * 3 / 2);
            }
        }
        exchange.displayReady = true;
    }
    // The width is still 0 when the exchange held no usable picture, and nothing is recorded. A
    // picture with an unreadable index is recorded, with index -1.
    if (frame.width > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        frames_.push_back(std::move(frame));
    }
}

std::vector<CollectedFrame> FrameCollector::frames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
}

std::size_t FrameCollector::frameCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_.size();
}

int FrameCollector::lastIndex() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_.empty() ? -1 : frames_.back().index;
}

SourceGeometry FrameCollector::lastGeometry() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return geometry_;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            // Asks once more, since the condition may have come true after the loop last tested
            // it.
            return done();
        }
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        std::this_thread::yield();
    }
    return true;
}

}  // namespace media::testing
