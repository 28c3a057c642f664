#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include <QObject>

#include "media/frames/CastViewSink.h"

// A stand-in for the cast view in tests: takes published frames from the
// frame exchange with the consumer protocol (swap pending and displayed,
// copy, set display-ready) and records the painted frame index of each.
//
// Threads: takePublishedFrame() runs on whatever thread delivers the notice
// (queued to the collector's thread, or directly on a render thread);
// the records are guarded by mutex_.
namespace media::testing {

struct CollectedFrame {
    int index = -1;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> nv12;  // kept only when keepBytes is set
};

class FrameCollector : public QObject, public CastViewSink {
    Q_OBJECT

public:
    explicit FrameCollector(bool keepBytes = false);

    void applyDecoderGeometry(const SourceGeometry& geometry, bool horizontal,
                              bool notifyWindow) override;
    void takePublishedFrame() override;
    void requestWindowSize(int width, int height) override;

    std::vector<CollectedFrame> frames() const;
    std::size_t frameCount() const;
    int lastIndex() const;
    int geometryCount() const { return geometryCount_.load(); }
    SourceGeometry lastGeometry() const;

public slots:
    void onAppleFrame(int width, int height);

private:
    const bool keepBytes_;
    mutable std::mutex mutex_;
    std::vector<CollectedFrame> frames_;  // guarded by mutex_
    SourceGeometry geometry_;             // guarded by mutex_
    std::atomic<int> geometryCount_{0};
};

// Waits, processing the calling thread's events, until `done` returns true
// or `timeoutMs` passes. Returns `done()`.
bool waitFor(const std::function<bool()>& done, int timeoutMs);

}  // namespace media::testing
